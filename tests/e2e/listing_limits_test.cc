// The real program on a board on disk, its screen read from a pipe: the
// listings USE refuses (with the row that names the line and column, and
// FILES.RA and FILES.RDX unchanged), the values a listing carries exactly,
// MAKE's rows for lines USE would refuse, and why a board file is not there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "support/board.h"
#include "support/host_files.h"
#include "support/run_binary.h"

namespace keldrix::testing {
namespace {

namespace fs = std::filesystem;
using ::keldrix::test_support::RunOptions;
using ::keldrix::test_support::RunResult;

// "■ " as the transcript writes it, in UTF-8.
const std::string kMark = "\xE2\x96\xA0 ";
// Not a real index but a marker text: as long as FILES.RDX still reads back as this, USE has not
// rewritten it.
const std::string kOldIndex = "old index of the board";

// Overwrites in place, with `column` counted from 1 as in the program's messages: column 61 with
// "65536" replaces indices 60 to 64. The line keeps its length unless the text runs past its end.
// Then the line grows, as it does when a 16-character path is put over the 15-character one at
// column 186.
std::string Replaced(std::string line, size_t column, std::string_view text) {
  line.replace(column - 1, text.size(), text);
  return line;
}

// Gives each test its own board in a fresh temporary directory. The directory c below root_ plays
// the DOS drive C:, and root_ itself is the working directory of the program under test. Tests
// write the listing, call Run, then read the board's files back from disk.
class ListingOnDisk : public ::testing::Test {
 public:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/keldrix-limits-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* kind : {"HDR", "IDX", "TXT"}) fs::create_directories(Ra() / "FDB" / kind);
    // FILES exists but UPLOADS and TOOLS below it do not, so a USE that succeeds has to create
    // them, and a refused one can be caught if it wrote too early.
    fs::create_directories(root_ / "c" / "FILES");
    WriteBoard(BoardConfig(), {Area(1, "Uploads", "C:\\FILES\\UPLOADS\\"),
                               Area(2, "Tools", "C:\\FILES\\TOOLS\\")});
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Ra() const { return root_ / "c" / "RA"; }
  // The runs start in root_, so this is the file the program finds when USE or MAKE is given no
  // listing name.
  fs::path Listing() const { return root_ / "KELDRIX.LST"; }

  void WriteBoard(const BoardConfig& config, const std::vector<AreaRecord>& records) {
    // Kept because Line builds area lines with the archivers of the board last written. A test
    // that wants another configuration has to call WriteBoard before it calls Line.
    config_ = config;
    WriteHostFile(Ra() / "CONFIG.RA", ConfigRaBytes(config));
    WriteHostFile(Ra() / "FILES.RA", FilesRaBytes(records));
    WriteHostFile(Ra() / "FILES.RDX", kOldIndex);
  }
  std::string Line(const AreaRecord& record) const {
    return BuildAreaLine(record, config_.archivers, false);
  }
  // The listing of the default board's two areas, line 2 changed.
  std::string ListingWithSecond(const std::string& second) const {
    return CrlfText(
        {ListingHeaderLine(), Line(Area(1, "Uploads", "C:\\FILES\\UPLOADS\\")), second});
  }

  // `env` is added to the fixed entries and replaces none of them. Passing an empty list therefore
  // leaves RA unset while drive C: stays mapped, which the UnavailableBoard cases depend on.
  RunResult Run(const std::vector<std::string>& args,
                const std::vector<std::string>& env = {"RA=C:\\RA"}) const {
    RunOptions options;
    options.args = args;
    // The environment is given in full here, with the host directory that stands for drive C:. No
    // other drive is mapped, so a path on D: or E: has nowhere to go.
    options.env = {"PATH=/usr/bin:/bin", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.cwd = root_.string();
    return test_support::RunOnPipe(KELDRIX_BINARY, options);
  }
  // Parses the file anew at each call, so it shows what the last run left on disk and not what the
  // test wrote in memory.
  std::vector<AreaRecord> Areas() const { return ParseFilesRa(ReadHostFile(Ra() / "FILES.RA")); }

  fs::path root_;
  BoardConfig config_;
};

// One listing and the two rows USE must end with. The listing is a function and not a string
// because the parameters are built before a fixture exists, while the lines come from the
// fixture's board.
struct Refusal {
  // Also becomes the last part of the test's name, so it has to be unique within the list and hold
  // only letters, digits and underscores.
  const char* name;
  // The listing's bytes, made from the board's own lines.
  std::function<std::string(const ListingOnDisk&)> listing;
  // The error row without the mark and the word "Error: ", which the test puts in front.
  std::string message;
  // The row below the error, without its two leading blanks.
  std::string detail;
};

// googletest finds this by argument lookup and prints the case by its name. Without it a failure
// would show the raw bytes of the struct.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class RefusedListing : public ListingOnDisk, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedListing, NamesTheFaultAndLeavesFilesRaAndFilesRdxAsTheyWere) {
  const Refusal& c = GetParam();
  WriteHostFile(Listing(), c.listing(*this));
  // Taken before the run, so that the comparison at the end is with the bytes USE found.
  const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");

  RunResult use = Run({"USE"});

  EXPECT_EQ(use.exit_code, 1) << use.output;
  std::vector<std::string> rows = test_support::OutputRows(use.output);
  // Refused before anything is written: the FDB files the line before
  // lacks are not made.
  for (const char* kind : {"HDR", "IDX", "TXT"}) {
    EXPECT_TRUE(fs::is_empty(Ra() / "FDB" / kind)) << kind;
  }
  // An ASSERT and not an EXPECT: with fewer than two rows the index below would wrap around, since
  // size() is unsigned.
  ASSERT_GE(rows.size(), 2u) << use.output;
  // The error row may begin behind the progress text.
  const std::string& error = rows[rows.size() - 2];
  EXPECT_EQ(error.substr(error.find(kMark)), kMark + "Error: " + c.message) << use.output;
  EXPECT_EQ(rows.back(), "  " + c.detail) << use.output;
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RDX"), kOldIndex);
  EXPECT_FALSE(fs::exists(Ra() / "files.tmp"));
}

const std::string kIncorrect = "the supplied file is incorrect and unusable!";
// Names area 2, so it suits only cases whose fault lies in the second area's line.
const std::string kCfgd = "Area 2 is not correctly cfg'd!";
const std::string kNoNumber = "KELDRIX.LST has a line without an area number!";

// The second area's line with `text` from `column` on.
std::function<std::string(const ListingOnDisk&)> SecondWith(size_t column, std::string text) {
  // Both values are captured by copy, because the function is called in the test body, long after
  // SecondWith has returned.
  return [column, text](const ListingOnDisk& b) {
    return b.ListingWithSecond(
        Replaced(b.Line(Area(2, "Tools", "C:\\FILES\\TOOLS\\")), column, text));
  };
}

std::vector<Refusal> Refusals() {
  // For listings that need nothing from the board: the bytes are fixed and the fixture is ignored.
  auto text = [](std::string bytes) { return [bytes](const ListingOnDisk&) { return bytes; }; };
  // Any number but 1 gives the Tools area. The lambda captures nothing, so the cases can hold
  // copies of it after this function has returned.
  auto board_line = [](const ListingOnDisk& b, uint16_t number) {
    return b.Line(Area(number, number == 1 ? "Uploads" : "Tools",
                       number == 1 ? "C:\\FILES\\UPLOADS\\" : "C:\\FILES\\TOOLS\\"));
  };
  return {
      // Listings that would have emptied FILES.RA, or lost their first area.
      {"EmptyListing", text(""), "KELDRIX.LST holds no area line!", "the file is empty"},
      {"HeaderOnly", text(CrlfText({ListingHeaderLine()})), "KELDRIX.LST holds no area line!",
       "line 1 is taken for the header and no line follows it"},
      {"OneLineTextFile", text("remember to renumber\n"), "KELDRIX.LST holds no area line!",
       "line 1 is taken for the header and no line follows it"},
      {"HeaderDeleted",
       [board_line](const ListingOnDisk& b) {
         return CrlfText({board_line(b, 1), board_line(b, 2)});
       },
       "KELDRIX.LST lacks its header line!",
       "line 1: the line of area 1 stands where the header belongs"},
      // The range of each kind of field.
      {"WordBeyond65535", SecondWith(61, "65536"), kIncorrect,
       "line 3, DLsec (columns 61-65): 65536 is more than 65535"},
      {"WordOf99999", SecondWith(73, "99999"), kIncorrect,
       "line 3, ULsec (columns 73-77): 99999 is more than 65535"},
      {"NegativeWord", SecondWith(175, "  -1"), kIncorrect,
       "line 3, Upld (columns 175-178): -1 is less than 0"},
      {"FlagBeyond255", SecondWith(80, "256"), kIncorrect,
       "line 3, D-A (columns 80-82): 256 is more than 255"},
      {"NegativeFlag", SecondWith(126, " -1"), kIncorrect,
       "line 3, U-D (columns 126-128): -1 is less than 0"},
      {"AgeOf300", SecondWith(158, "300"), kIncorrect,
       "line 3, Age (columns 158-160): 300 is more than 255"},
      // Each kind of refusal names line and column.
      {"NoNumber", SecondWith(48, "x "), kIncorrect,
       "line 3, G# (columns 48-49): 'x ' is no number"},
      {"SeparatorHoldsAPipe", SecondWith(46, "|"), kCfgd,
       "line 3, column 46: a '|' where a blank belongs"},
      // A name typed a character off moves every column after it.
      {"NameTwoCharactersTooLong",
       [board_line](const ListingOnDisk& b) {
         // Index 10 is column 11, right behind "Tools" in columns 6 to 10. The name becomes
         // "Toolsxx" and what follows moves two columns right, so the separator of column 46 lands
         // in column 48.
         return b.ListingWithSecond(board_line(b, 2).insert(10, "xx"));
       },
       kCfgd,
       "line 3: from column 46 on, the columns stand 2 to the right: AreaName is 2 characters "
       "too long?"},
      {"NameOneCharacterTooShort",
       [board_line](const ListingOnDisk& b) {
         // Index 30 is column 31, one of the blanks that pad the name. "Tools" itself is
         // untouched; the line just loses one character of padding, and the later columns move one
         // to the left.
         return b.ListingWithSecond(board_line(b, 2).erase(30, 1));
       },
       kCfgd,
       "line 3: from column 46 on, the columns stand 1 to the left: AreaName is 1 character "
       "too short?"},
      // A no-break space (0xFF) looks like a blank and is named.
      {"SeparatorHoldsANoBreakSpace", SecondWith(46, "\xFF"), kCfgd,
       "line 3, column 46: a no-break space (U+00A0) where a blank belongs"},
      {"NumberHoldsANoBreakSpace", SecondWith(61, "\xFF  20"), kIncorrect,
       "line 3, DLsec (columns 61-65): a no-break space (U+00A0) at column 61"},
      {"NoBreakSpaceAfterTheFilePath", SecondWith(186, "C:\\FILES\\TOOLS\xFF"),
       "Area 2 has a FilePath DOS cannot open!",
       "line 3, FilePath (columns 195-200): a no-break space (U+00A0) in the path"},
      // An editor that saves eight blanks of the name columns as one tab.
      {"TabForBlanks",
       [board_line](const ListingOnDisk& b) {
         // Indices 29 to 36 are columns 30 to 37, still inside the name's padding. Eight
         // characters become one, so the later columns also move by seven, yet the row has to name
         // the tab and not the shift.
         return b.ListingWithSecond(board_line(b, 2).replace(29, 8, "\t"));
       },
       kCfgd, "line 3: a tab (0x09) at column 30"},
      // Two listings joined by COPY A+B, the first one's Ctrl-Z between them.
      {"CtrlZBeforeALine",
       [board_line](const ListingOnDisk& b) {
         // The line of area 1 ends at column 202, as its 17-character path begins at 186. The
         // Ctrl-Z is then column 203, and area 2 follows it on the same line.
         return CrlfText({ListingHeaderLine(), board_line(b, 1) + "\x1A" + board_line(b, 2)});
       },
       kIncorrect, "line 2: a Ctrl-Z (0x1A) at column 203 ends the listing, area lines follow it"},
      // "Müsik" appended from a UTF-8 terminal to a listing of code page 437.
      {"NameTypedInUtf8", SecondWith(6, "M\xC3\xBCsik"), "Area 2 has an AreaName typed in UTF-8!",
       "line 3, AreaName (columns 7-8): \xE2\x94\x9C\xE2\x95\x9D is \xC3\xBC in UTF-8, the listing "
       "is code page 437: type \xC3\xBC as code page 437, or save all of the listing as UTF-8"},
      {"ShortLine",
       [board_line](const ListingOnDisk& b) {
         // Cuts the line in the flag and number columns, well before FilePath at 186. A line may
         // be shorter than 225 columns, but it has to reach the column before the path.
         return b.ListingWithSecond(board_line(b, 2).substr(0, 150));
       },
       kCfgd, "line 3: the line ends at column 150, an area line reaches at least column 185"},
      {"LineTooLong",
       [board_line](const ListingOnDisk& b) {
         // 200 columns and 30 more make 230, five beyond the last column of FilePath.
         return b.ListingWithSecond(board_line(b, 2) + std::string(30, 'X'));
       },
       "Path-length exceeded! (RA-limit)",
       "line 3, FilePath (columns 186-225): the line goes on to column 230"},
      {"UnknownArchiver", SecondWith(171, "UC2"), "Area 2 contains a invalid Archive-Type!",
       "line 3, Arc (columns 171-173): 'UC2' names no archiver of CONFIG.RA"},
      {"NumbersNotAscending",
       [board_line](const ListingOnDisk& b) {
         return CrlfText({ListingHeaderLine(), board_line(b, 2), board_line(b, 1)});
       },
       "please keep the areanumbers ascending!",
       "line 3, A# (columns 1-4): 1 is not above 2, the number of the line before"},
      // Only RENUM numbers a blank A#; USE says which number is free.
      {"BlankAreaNumberAtTheEnd", SecondWith(1, "    "), kNoNumber,
       "line 3, A# (columns 1-4): blank; USE needs the area's number (2 is free here), or run "
       "RENUM, which numbers blank lines by their place"},
      {"BlankAreaNumberBetweenTwo",
       [board_line](const ListingOnDisk& b) {
         // Numbers 2 to 6 would all fit between 1 and 7; the row offers the lowest.
         return CrlfText({ListingHeaderLine(), board_line(b, 1),
                          Replaced(board_line(b, 2), 1, "    "),
                          Replaced(board_line(b, 2), 1, "7   ")});
       },
       kNoNumber,
       "line 3, A# (columns 1-4): blank; USE needs the area's number (2 is free here), or run "
       "RENUM, which numbers blank lines by their place"},
      {"BlankAreaNumberWithNoneFree",
       [board_line](const ListingOnDisk& b) {
         // The neighbours are 1 and 2, so nothing fits between them and the row has to say so
         // instead of offering a number.
         return CrlfText({ListingHeaderLine(), board_line(b, 1),
                          Replaced(board_line(b, 2), 1, "    "), board_line(b, 2)});
       },
       kNoNumber,
       "line 3, A# (columns 1-4): blank; USE needs the area's number (no number is free "
       "between 1 and 2), or run RENUM, which numbers blank lines by their place"},
      {"AreaNumberZero", SecondWith(1, "0   "), "Area 0 is out of range! (1-52999)",
       "line 3, A# (columns 1-4): 0 is outside 1-52999"},
      {"DirectoryWithoutParent", SecondWith(186, "C:\\NOWHERE\\TOOLS"),
       "Error while creating C:\\NOWHERE\\TOOLS",
       "line 3, FilePath (columns 186-225): the directory C:\\NOWHERE\\ does not exist"},
      {"DirectoryOnAnUnmappedDrive", SecondWith(186, "E:\\FILES\\TOOLS\\"),
       "Error while creating E:\\FILES\\TOOLS",
       "line 3, FilePath (columns 186-225): drive E: not mapped, set KELDRIX_DRIVE_E"},
  };
}

INSTANTIATE_TEST_SUITE_P(OnDisk, RefusedListing, ::testing::ValuesIn(Refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

// A value typed into the listing and the place in FILES.RA where it must arrive. `text` fills the
// whole width of its field, with leading blanks where needed, so that no digit of the old value is
// left beside it.
struct Fitting {
  const char* name;
  size_t column;
  std::string text;
  // Offset within the area's record. Fields inside a security block are given as the block's start
  // plus the offset in the block.
  size_t offset;
  // Chooses how the record is read back. A byte field read as a word would take in its neighbour
  // as well.
  bool is_byte;
  int value;
};

void PrintTo(const Fitting& c, std::ostream* os) { *os << c.name; }

class FittingValue : public ListingOnDisk, public ::testing::WithParamInterface<Fitting> {};

TEST_P(FittingValue, ComesBackWhole) {
  const Fitting& c = GetParam();
  WriteHostFile(Listing(), ListingWithSecond(Replaced(Line(Area(2, "Tools", "C:\\FILES\\TOOLS\\")),
                                                      c.column, c.text)));

  RunResult use = Run({"USE"});

  ASSERT_EQ(use.exit_code, 0) << use.output;
  std::vector<AreaRecord> areas = Areas();
  // Has to hold before areas[1] is read below.
  ASSERT_EQ(areas.size(), 2u);
  int value = c.is_byte ? areas[1].Byte(c.offset) : areas[1].Word(c.offset);
  EXPECT_EQ(value, c.value);
}

// The cases sit at the edges of each kind of field, the counterpart of the refusals one step
// further: 65535 fits where 65536 is refused, and 255 where 256 is. A leading $ marks hexadecimal,
// so $FFF is 15*256 + 15*16 + 15 = 4095 and $FF is 255.
INSTANTIATE_TEST_SUITE_P(
    OnDisk, FittingValue,
    ::testing::Values(
        Fitting{"Word65535", 61, "65535", area::kDownloadSec + area::kLevel, false, 65535},
        Fitting{"WordInHexadecimal", 175, "$FFF", area::kUploadArea, false, 4095},
        Fitting{"WordWithPlus", 180, "  +9", area::kMoveArea, false, 9},
        Fitting{"Byte255", 122, "255", area::kUploadSec + area::kFlags + 2, true, 255},
        Fitting{"ByteInHexadecimal", 154, "$FF", area::kDevice, true, 255},
        Fitting{"ByteZero", 158, "  0", area::kMinAge, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListingOnDisk, TrailingBlanksOfAPathMakeNoDirectoryNamedWithBlanks) {
  std::string padded = Line(Area(2, "Tools", "C:\\FILES\\TOOLS\\"));
  // Fills the line to column 225, the end of FilePath: 200 columns and 25 blanks. The subtraction
  // is unsigned, so the line must not be longer than 225 to begin with.
  padded += std::string(225 - padded.size(), ' ');
  WriteHostFile(Listing(), ListingWithSecond(padded));

  RunResult use = Run({"USE"});

  ASSERT_EQ(use.exit_code, 0) << use.output;
  EXPECT_EQ(Areas()[1].String(area::kFilePath), "C:\\FILES\\TOOLS\\");
  EXPECT_TRUE(fs::is_directory(root_ / "c" / "FILES" / "TOOLS"));
  // Walks the whole drive, because blanks taken as part of the path could show up as a directory
  // inside TOOLS, which the check above would not notice.
  for (const auto& entry : fs::recursive_directory_iterator(root_ / "c")) {
    std::string name = entry.path().filename().string();
    EXPECT_NE(name.back(), ' ') << entry.path();
  }
}

TEST_F(ListingOnDisk, AllGroupsZeroToThreeSurviveAndColumnNineSetsOnlyBitZero) {
  std::vector<AreaRecord> records;
  for (uint16_t k = 1; k <= 4; ++k) {
    AreaRecord r = Area(k, "Area " + std::to_string(k), "C:\\FILES\\");
    // Areas 1 to 4 get the values 0 to 3, which are the four combinations of the two lowest bits.
    r.SetByte(area::kAllGroups, static_cast<uint8_t>(k - 1));
    records.push_back(r);
  }
  WriteBoard(BoardConfig(), records);
  ASSERT_EQ(Run({"MAKE"}).exit_code, 0);
  std::string listing = ReadHostFile(Listing());
  std::vector<std::string> lines = test_support::OutputRows(listing);
  ASSERT_EQ(lines.size(), 5u);
  std::string column9;
  // Index 146 is column 147. The loop starts at 1 to pass over the header.
  for (size_t i = 1; i < lines.size(); ++i) column9 += lines[i][146];
  // The column shows bit 0 alone: 0 and 2 give N, 1 and 3 give Y.
  EXPECT_EQ(column9, "NYNY");

  ASSERT_EQ(Run({"USE"}).exit_code, 0);
  // The listing shows 2 like 0 and 3 like 1, so the higher bit can only have come from the old
  // FILES.RA. USE has to keep it and not write a plain 0 or 1.
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), FilesRaBytes(records));

  // Area 3 (AllGroups 2) is put into all groups, area 4 (3) taken out.
  lines[3][146] = 'Y';
  lines[4][146] = 'N';
  // OutputRows leaves the CR on each row of the listing, and CrlfText adds a line end of its own.
  // Without this each line would carry two.
  for (std::string& line : lines) line.pop_back();  // the CR
  WriteHostFile(Listing(), CrlfText(lines));
  ASSERT_EQ(Run({"USE"}).exit_code, 0);
  std::vector<AreaRecord> areas = Areas();
  ASSERT_EQ(areas.size(), 4u);
  // Bit 0 is set in 2, which gives 3; in area 4 it is cleared from 3, which gives 2. Bit 1 stays
  // in both.
  EXPECT_EQ(areas[2].Byte(area::kAllGroups), 3);
  EXPECT_EQ(areas[3].Byte(area::kAllGroups), 2);
}

TEST_F(ListingOnDisk, ArchiverNoneAndArchiverHaComeBackAsTheyWere) {
  BoardConfig config;
  // ArcType counts this list from 1, with 0 for no archiver. HA is the ninth entry, hence the 9
  // below.
  config.archivers = {"ZIP", "ARJ", "LZH", "RAR", "ARC", "PAK", "ZOO", "SQZ", "HA", "UC2"};
  AreaRecord none = Area(1, "No archiver", "C:\\FILES\\");
  none.SetByte(area::kArcType, 0);
  AreaRecord ha = Area(2, "HA archives", "C:\\FILES\\");
  ha.SetByte(area::kArcType, 9);
  WriteBoard(config, {none, ha});

  RunResult make = Run({"MAKE"});
  ASSERT_EQ(make.exit_code, 0) << make.output;
  std::vector<std::string> lines = test_support::OutputRows(ReadHostFile(Listing()));
  ASSERT_EQ(lines.size(), 3u);
  // Index 170 is column 171, the start of the three Arc columns. Three blanks stand for type 0,
  // and the two letters of HA are padded with one blank; USE has to turn both back into the same
  // numbers.
  EXPECT_EQ(lines[1].substr(170, 3), "   ");
  EXPECT_EQ(lines[2].substr(170, 3), "HA ");
  RunResult use = Run({"USE"});

  ASSERT_EQ(use.exit_code, 0) << use.output;
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), FilesRaBytes({none, ha}));
}

// MAKE writes the listing even when a value does not fit, ends with exit code 0 and warns with one
// row for each area concerned. The run of USE afterwards shows that the warnings were due.
TEST_F(ListingOnDisk, MakeNamesEveryLineUseWouldRefuseAndUseRefusesIt) {
  AreaRecord wide = Area(1, "Wide", "C:\\FILES\\");
  wide.SetWord(area::kGroup, 100);
  // A second value too wide in the same area. It gets no row of its own but is counted as "and 1
  // more" behind the first.
  wide.SetWord(area::kDefaultCost, 1000);
  AreaRecord days = Area(2, "Days", "C:\\FILES\\");
  // Four digits for the three columns 162 to 164.
  days.SetWord(area::kKeepDaysDL, 3650);
  // An area without a fault between two faulty ones; the exact comparison of the last four rows
  // shows that it gets no row.
  AreaRecord fine = Area(3, "Fine", "C:\\FILES\\");
  // The name begins at column 6, so B, r and o take columns 6 to 8 and the byte 0x1A stands at
  // column 9.
  AreaRecord broken = Area(4, std::string("Bro\x1Aken"), "C:\\FILES\\");
  WriteBoard(BoardConfig(), {wide, days, fine, broken});
  const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");

  RunResult make = Run({"MAKE"});

  EXPECT_EQ(make.exit_code, 0) << make.output;
  std::vector<std::string> rows = test_support::OutputRows(make.output);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(rows.end() - 4, rows.end()),
            (std::vector<std::string>{
                "KELDRIX.LST has been created.. 4 areas processed..",
                kMark + "Area 1, G# (columns 48-49): 100 is too wide for its column, and 1 more",
                kMark + "Area 2, DL! (columns 162-164): 3650 is too wide for its column",
                kMark + "Area 4, AreaName (columns 6-45): the byte 0x1A at column 9 breaks the "
                        "line"}))
      << make.output;

  RunResult use = Run({"USE"});
  EXPECT_EQ(use.exit_code, 1) << use.output;
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RDX"), kOldIndex);
}

TEST_F(ListingOnDisk, UneditedRoundTripOfABoardWhoseValuesFitChangesNoByte) {
  std::vector<AreaRecord> records;
  for (uint16_t k = 1; k <= 6; ++k) {
    // The second argument differs for each area and stays within a byte: 41 for the first, 41 * 6
    // = 246 for the last.
    AreaRecord r = PatternArea(k, static_cast<uint8_t>(41 * k));
    r.SetByte(area::kArcType, static_cast<uint8_t>(k + 3));  // RAR to HA
    r.SetByte(area::kDevice, 0);
    records.push_back(r);
  }
  WriteBoard(BoardConfig(), records);
  const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");

  RunResult make = Run({"MAKE"});
  ASSERT_EQ(make.exit_code, 0) << make.output;
  // No warning row may appear. The round trip is promised for values that fit their columns, so a
  // warning would mean that the board itself is unsuitable for this test.
  EXPECT_EQ(make.output.find(kMark + "Area"), std::string::npos) << make.output;
  RunResult use = Run({"USE"});

  ASSERT_EQ(use.exit_code, 0) << use.output;
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
}

// A name and a path of FILES.RA whose bytes read as UTF-8 are what the
// board holds: an unedited listing brings them back.
TEST_F(ListingOnDisk, ANameAndAPathThatReadAsUtf8ComeBackUnedited) {
  // The same name is refused in the NameTypedInUtf8 case, where FILES.RA holds "Tools". Here the
  // bytes already stand in FILES.RA, so finding them in the listing is no sign of an editor at
  // work.
  WriteBoard(BoardConfig(), {Area(1, "Uploads", "C:\\FILES\\UPLOADS\\"),
                             Area(2, "M\xC3\xBCsik", "C:\\FILES\\M\xC3\x9CSIK\\")});
  fs::create_directories(root_ / "c" / "FILES" / "UPLOADS");
  fs::create_directories(root_ / "c" / "FILES" / "M\xC3\x9CSIK");
  const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");

  ASSERT_EQ(Run({"MAKE"}).exit_code, 0);
  RunResult use = Run({"USE"});

  ASSERT_EQ(use.exit_code, 0) << use.output;
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
}

// An environment that hides the board, and the two rows MAKE must end with.
struct Unavailable {
  const char* name;
  // Takes the place of the default RA entry in Run; an empty list means that RA is not set at all.
  std::vector<std::string> env;
  std::string message;
  std::string reason;
};

void PrintTo(const Unavailable& c, std::ostream* os) { *os << c.name; }

class UnavailableBoard : public ListingOnDisk, public ::testing::WithParamInterface<Unavailable> {};

// The fixture's board is complete on disk in each case, so the environment alone is what makes
// FILES.RA unavailable.
TEST_P(UnavailableBoard, SaysWhyOnTheRowBelow) {
  const Unavailable& c = GetParam();
  RunResult make = Run({"MAKE"}, c.env);
  EXPECT_EQ(make.exit_code, 1) << make.output;
  std::vector<std::string> rows = test_support::OutputRows(make.output);
  ASSERT_GE(rows.size(), 2u);
  // Compared from the start of the row, unlike in RefusedListing: no progress text may stand
  // before the error here.
  EXPECT_EQ(rows[rows.size() - 2], kMark + "Error: " + c.message);
  EXPECT_EQ(rows.back(), "  " + c.reason);
  EXPECT_FALSE(fs::exists(Listing()));
}

// The three ways a path can fail, from the outside in: no RA at all, which leaves the name as a
// bare \FILES.RA; a drive without a mapping; and a mapped drive that lacks the directory.
INSTANTIATE_TEST_SUITE_P(
    OnDisk, UnavailableBoard,
    ::testing::Values(
        Unavailable{"RaNotSet",
                    {},
                    "\\FILES.RA is not available!",
                    "RA is not set: set it to the RemoteAccess system directory, e.g. RA=C:\\RA"},
        Unavailable{"DriveNotMapped",
                    {"RA=D:\\RA"},
                    "D:\\RA\\FILES.RA is not available!",
                    "drive D: not mapped, set KELDRIX_DRIVE_D"},
        Unavailable{"DirectoryMissing",
                    {"RA=C:\\BBS\\RA"},
                    "C:\\BBS\\RA\\FILES.RA is not available!",
                    "the directory C:\\BBS\\RA\\ does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldrix::testing
