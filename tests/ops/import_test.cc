// USE as the sysop sees it: which bytes land in each record of the new
// FILES.RA, the FDB files and directories made on the way, and every message
// that stops an import, against an in-memory board.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/area_fields.h"
#include "support/board.h"
#include "support/faulty_file_system.h"
#include "util/file_ops.h"

namespace keldrix::testing {
namespace {

// Runs whole commands against a board held in memory and compares the store, the files and the
// screen they leave with expectations put together here. A Fields value feeds both sides: Text
// turns it into a listing line, and Over lays the same fields on the old record to give the
// expected one, while GapOf gives the expected record of a number that has no area line. The old
// records hold byte patterns, so a byte wrongly written, cleared or taken from another record
// shows up. Configuration, store and listing have to be in place before Run, which reads them; the
// parameterised suites repeat one such sequence over a table of inputs.
constexpr std::string_view kUnusedName = "---------------[ UNUSED ]---------------";
const std::string kHeader = "A#   header line, not looked at by the import";

// Builds a whole line as wide as an area line: the number in columns 1-4, a blank, then the 40
// characters of the name in columns 6-45, then columns of zeros, letters and a path. The resize
// cuts as well as pads, so a number of five digits would lose its last one; the callers pass one
// digit.
std::string UnusedLine(uint16_t number) {
  std::string typed = std::to_string(number);
  typed.resize(4, ' ');
  return typed + " " + std::string(kUnusedName) +
         "   0  0  0  0      0     0     0    0   0   0   0    0   0   0   0    0   0   0   0 "
         " Y Y N N Y N N Y N    0   0   0   0   0  ZIP    0    0  C:\\RA\\         ";
}

// Returns an empty string for equal records, which is what ExpectRecords compares with. Otherwise
// it names each differing byte by its offset, as in " [12]=0 not 50", so a failure points at the
// field instead of dumping two whole records.
std::string Differences(const AreaRecord& actual, const AreaRecord& expected) {
  std::string diff;
  for (size_t i = 0; i < AreaRecord::kSize; ++i) {
    if (actual.bytes[i] != expected.bytes[i]) {
      diff += " [" + std::to_string(i) + "]=" + std::to_string(actual.bytes[i]) + " not " +
              std::to_string(expected.bytes[i]);
    }
  }
  return diff;
}

// The ASSERT on the sizes keeps the loop from indexing past the shorter vector, but it leaves this
// helper and not the test that called it. A test that goes on to index the records must therefore
// assert their size itself.
void ExpectRecords(const std::vector<AreaRecord>& actual, const std::vector<AreaRecord>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(Differences(actual[i], expected[i]), "") << "record " << i + 1;
  }
}

// The bytes no listing column carries outside the two strings.
std::string UncarriedRanges(const AreaRecord& r) {
  // The bounds are inclusive: 2 + 16 + 13 = 31 bytes, the length of the zero strings the tests
  // compare with. A change to one range changes that number too.
  std::string bytes;
  for (auto [from, to] : {std::pair{2, 3}, {91, 106}, {155, 167}}) {
    for (int i = from; i <= to; ++i) bytes += static_cast<char>(r.bytes[i]);
  }
  return bytes;
}

// FILES.RA records k numbered k, each with its own byte pattern.
std::vector<AreaRecord> PatternStore(uint16_t count) {
  std::vector<AreaRecord> records;
  // The seed is cut to a byte: records 1 to 5 get 50 to 250, record 6 gets 300 - 256 = 44 and
  // record 7 gets 94. They stay distinct for the store sizes used here, so a record merged with
  // the wrong neighbour cannot pass.
  for (uint16_t k = 1; k <= count; ++k)
    records.push_back(PatternArea(k, static_cast<uint8_t>(50 * k)));
  return records;
}

std::vector<std::string> Listing(std::vector<std::string> lines) {
  lines.insert(lines.begin(), kHeader);
  return lines;
}

// Takes the fields by value, so a caller's own Fields stays as it was and the defaults serve for
// whatever a test does not set.
Fields Numbered(uint16_t number, Fields f = {}) {
  f.number = number;
  return f;
}

TEST(ImportListing, ListingWithLines1Unused2And4And7GivesSevenRecords) {
  Board board;
  std::vector<AreaRecord> old = PatternStore(5);
  board.WriteAreas(old);
  Fields one = Numbered(1);
  Fields four = Numbered(4);
  four.name = "Programmers' tools and sources";
  four.dl_flags = {40, 41, 42, 43};
  Fields seven = Numbered(7);
  seven.name = "CD";
  board.WriteListing(Listing({Text(one), UnusedLine(2), Text(four), Text(seven)}));

  // A refused run would make the record comparison meaningless, so the test ends here and prints
  // the screen, where the reason stands.
  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  // Every record lies over the FILES.RA record of its own area, a gap and
  // an UNUSED line included; what FILES.RA does not hold starts from zero bytes.
  AreaRecord none;
  // The old store holds five records and the listing names 1, 2, 4 and 7. Numbers 3, 5 and 6 are
  // gaps the import fills by itself; 5 still has an old record to lie over, 6 and 7 do not.
  ExpectRecords(board.Areas(),
                {Over(old[0], one), GapOf(old[1], 2), GapOf(old[2], 3), Over(old[3], four),
                 GapOf(old[4], 5), GapOf(none, 6), Over(none, seven)});
}

TEST(ImportListing, FirstLineNumbered3OverFiveRecords) {
  Board board;
  std::vector<AreaRecord> old = PatternStore(5);
  board.WriteAreas(old);
  Fields three = Numbered(3);
  board.WriteListing(Listing({Text(three)}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  // The new store ends at the last number of the listing, so records 4 and 5 are dropped, while
  // the two numbers before the first line become gaps instead of moving area 3 to the front.
  ExpectRecords(board.Areas(), {GapOf(old[0], 1), GapOf(old[1], 2), Over(old[2], three)});
}

TEST(ImportListing, EmptyFilesRaLeavesEveryByteNoColumnWritesZero) {
  Board board;
  Fields one = Numbered(1);
  // A long name and path on the first line and short ones on the third make leftovers visible: a
  // record buffer reused without clearing would carry the tail of area 1 into area 3.
  one.name = "A long name that leaves its characters";
  one.path = "C:\\FILES\\A\\LONG\\PATH\\TOO\\";
  one.device = 1;
  Fields three = Numbered(3);
  three.name = "Short";
  three.path = "C:\\FILES\\";
  board.WriteListing(Listing({Text(one), Text(three), UnusedLine(4), Text(Numbered(5))}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  AreaRecord none;
  ExpectRecords(board.Areas(), {Over(none, one), GapOf(none, 2), Over(none, three), GapOf(none, 4),
                                Over(none, Numbered(5))});
  std::vector<AreaRecord> records = board.Areas();
  // The size check inside ExpectRecords does not end this test, so it is repeated before
  // records[4] is touched.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(UncarriedRanges(records[4]), std::string(2 + 16 + 13, '\0'));
  // The field starts with its length byte, so "Short" takes the bytes kAreaName to kAreaName + 5,
  // and the eight bytes compared next begin right behind it.
  EXPECT_EQ(records[2].String(area::kAreaName), "Short");
  // Behind "Short" stand zero bytes, not what the first line left.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&records[2].bytes[area::kAreaName + 6]), 8),
            std::string(8, '\0'));
}

TEST(ImportListing, LinesBeyondTheEndOfFilesRaStartFromZeroBytes) {
  Board board;
  std::vector<AreaRecord> old = PatternStore(2);
  board.WriteAreas(old);
  Fields one = Numbered(1), four = Numbered(4), six = Numbered(6);
  four.name = "Four";
  six.name = "Six";
  board.WriteListing(Listing({Text(one), Text(four), UnusedLine(5), Text(six)}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  AreaRecord none;
  ExpectRecords(board.Areas(), {Over(old[0], one), GapOf(old[1], 2), GapOf(none, 3),
                                Over(none, four), GapOf(none, 5), Over(none, six)});
  std::vector<AreaRecord> records = board.Areas();
  ASSERT_EQ(records.size(), 6u);
  // Indexes 2 to 5 are areas 3 to 6: two gaps and two area lines, none of which had an old record.
  // The uncarried bytes have to be zero for both kinds.
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(UncarriedRanges(records[i]), std::string(31, '\0'));
}

TEST(ImportListing, GapsBehindTheEndOfFilesRaHoldZeroBytes) {
  Board board;
  std::vector<AreaRecord> old = PatternStore(1);
  board.WriteAreas(old);
  Fields one = Numbered(1), five = Numbered(5);
  board.WriteListing(Listing({Text(one), Text(five)}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  AreaRecord none;
  ExpectRecords(board.Areas(), {Over(old[0], one), GapOf(none, 2), GapOf(none, 3), GapOf(none, 4),
                                Over(none, five)});
}

// An unused record keeps what an earlier configuration left in it: its
// UNUSED line, and a gap over it, carry none of it, so an unedited listing
// changes no byte of FILES.RA.
TEST(ImportListing, UnusedRecordsWithLeftoverFieldsComeBackByteForByte) {
  for (bool de_flag : {false, true}) {
    Board board;
    std::vector<AreaRecord> old = {Area(1, "Uploads"), PatternArea(2, 7), Area(3, "Games"),
                                   PatternArea(4, 9)};
    // A length byte of 0 empties the name and makes the record an unused one, while the pattern
    // stays in its other bytes. A record that still has its name is treated differently: an UNUSED
    // line clears its level and flags, as GapsAndUnusedLinesKeepTheFlagHalfNoColumnCarries shows.
    old[1].SetByte(area::kAreaName, 0);
    old[3].SetByte(area::kAreaName, 0);
    board.WriteAreas(old);
    // Taken before MAKE, so a change by either command would show in the comparison at the end.
    std::string before = board.File("C:\\RA\\FILES.RA");
    std::vector<std::string> flags;
    if (de_flag) flags.push_back("/D");
    std::vector<std::string> make = {"MAKE"}, use = {"USE"};
    // Both commands get the same option, because the option decides which half of the flags the
    // columns stand for. A listing made one way and read the other is refused.
    make.insert(make.end(), flags.begin(), flags.end());
    use.insert(use.end(), flags.begin(), flags.end());
    ASSERT_EQ(board.Run(make), 0) << board.Screen();
    ASSERT_EQ(board.Run(use), 0) << board.Screen();
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), before) << "with /D: " << de_flag;
  }
}

TEST(ImportListing, MergesWithARecordNumberedBelowItsPosition) {
  Board board;
  std::vector<AreaRecord> old = PatternStore(3);
  old[1].SetWord(area::kAreaNum, 0);
  old[1].SetByte(area::kAreaName, 0);
  board.WriteAreas(old);
  Fields one = Numbered(1), two = Numbered(2), three = Numbered(3);
  board.WriteListing(Listing({Text(one), Text(two), Text(three)}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  ExpectRecords(board.Areas(), {Over(old[0], one), Over(old[1], two), Over(old[2], three)});
}

TEST(ImportListing, EmptyListingAndHeaderOnlyAreRefusedAndChangeNothing) {
  // Four ways to have no area line: no bytes at all, a header with and without a line end, and a
  // header followed by 0x1A, which ends the text so that " junk" does not count as a line.
  for (std::string text : {std::string(), kHeader + "\r\n", kHeader, kHeader + "\r\n\x1A junk"}) {
    Board board;
    board.WriteAreas(PatternStore(3));
    board.fs.AddFile("C:\\RA\\FILES.RDX", "old index");
    std::string files_ra = board.File("C:\\RA\\FILES.RA");
    // Written straight to the file system, because Listing and WriteListing would put lines
    // together and these texts must reach the import byte for byte.
    board.fs.AddFile("KELDRIX.LST", text);

    ASSERT_EQ(board.Run({"USE"}), 1) << board.Screen();

    // An import that took such a file as a list of zero areas would empty the store, so the test
    // wants the error as well as the unchanged files.
    EXPECT_NE(board.Screen().find("Error: KELDRIX.LST holds no area line!"), std::string::npos)
        << board.Screen();
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra) << text;
    EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), "old index") << text;
    EXPECT_FALSE(board.Exists("C:\\RA\\files.tmp"));
  }
}

TEST(ImportListing, ReadsListingsWithEveryKindOfLineEnd) {
  for (std::string end : {"\r\n", "\r", "\n"}) {
    Board board;
    std::vector<AreaRecord> old = PatternStore(2);
    board.WriteAreas(old);
    // The 0x1A follows a line end and must close the text without counting as a last line. An
    // empty last line is refused, as the case EmptyLastLine below shows, so a wrong reading would
    // fail this run.
    board.fs.AddFile("KELDRIX.LST",
                     kHeader + end + Text(Numbered(1)) + end + Text(Numbered(2)) + end + "\x1A");

    ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

    ExpectRecords(board.Areas(), {Over(old[0], Numbered(1)), Over(old[1], Numbered(2))});
  }
}

struct UnusedCase {
  const char* name;
  std::string line;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in a
// failure; without it the parameter would appear as raw bytes.
void PrintTo(const UnusedCase& c, std::ostream* os) { *os << c.name; }

class UnusedLineImport : public ::testing::TestWithParam<UnusedCase> {};

TEST_P(UnusedLineImport, GetsOneGapRecordAndNoFdbFilesWhateverItsLayout) {
  Board board;
  std::vector<AreaRecord> old = PatternStore(3);
  board.WriteAreas(old);
  Fields one = Numbered(1), three = Numbered(3);
  // Ordinary lines stand on both sides, so an unused line that was counted twice, or swallowed its
  // neighbour, would move or lose area 3.
  board.WriteListing(Listing({Text(one), GetParam().line, Text(three)}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  AreaRecord r2 = GapOf(old[1], 2);
  ExpectRecords(board.Areas(), {Over(old[0], one), r2, Over(old[2], three)});
  // Area 3 is the counterpart: its files are made in the same run, so the missing files of area 2
  // come from its line being unused and not from a run that makes none.
  for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
    EXPECT_FALSE(board.Exists(FdbFile(kind, 2))) << kind;
    EXPECT_TRUE(board.Exists(FdbFile(kind, 3))) << kind;
  }
}

// An unused line is told by its number and its name columns. "Longer" runs past column 225 and
// "JunkInSeparators" has an x in column 5, and either would stop the import on an ordinary area
// line.
INSTANTIATE_TEST_SUITE_P(
    Import, UnusedLineImport,
    ::testing::Values(UnusedCase{"AsExported", UnusedLine(2)},
                      UnusedCase{"NameColumnsOnly", "2    " + std::string(kUnusedName)},
                      UnusedCase{"Longer", UnusedLine(2) + std::string(60, 'x')},
                      UnusedCase{"JunkInSeparators", "2   x" + std::string(kUnusedName) + "xx"},
                      UnusedCase{"NumberRightAligned", "   2 " + std::string(kUnusedName)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImportListing, UnusedLineBeyondTheEndOfFilesRaGetsOneGap) {
  Board board;
  std::vector<AreaRecord> old = PatternStore(1);
  board.WriteAreas(old);
  board.WriteListing(Listing({Text(Numbered(1)), UnusedLine(2), UnusedLine(4)}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  // Behind the end of FILES.RA every record starts from zero bytes.
  AreaRecord none;
  ExpectRecords(board.Areas(),
                {Over(old[0], Numbered(1)), GapOf(none, 2), GapOf(none, 3), GapOf(none, 4)});
}

struct FdbCase {
  const char* name;
  // The kinds that area 7 already has before the run; those left out are the ones the import has
  // to create.
  std::vector<std::string_view> present;
  // Follows the IDX file alone: a missing HDR or TXT is created without a word on the screen.
  bool index_reported;
};

void PrintTo(const FdbCase& c, std::ostream* os) { *os << c.name; }

class FdbFilesImport : public ::testing::TestWithParam<FdbCase> {};

TEST_P(FdbFilesImport, CreatesTheMissingFilesEmptyAndReportsOnlyAMissingIdx) {
  Board board;
  board.WriteAreas(PatternStore(7));
  // Areas 1 to 6 are complete, so area 7 is the sole candidate for the report and for new files.
  for (uint16_t k = 1; k <= 6; ++k) board.AddFdbFiles(k);
  for (std::string_view kind : GetParam().present) {
    // The content differs by kind, so a file that was emptied, or overwritten with that of another
    // kind, is caught below.
    board.fs.AddFile(FdbFile(kind, 7), "kept " + std::string(kind));
  }
  board.WriteListing(Listing({Text(Numbered(1)), Text(Numbered(7))}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
    bool was_present = std::find(GetParam().present.begin(), GetParam().present.end(), kind) !=
                       GetParam().present.end();
    // A created file has to exist with no content. An absent file has no content value at all and
    // so does not compare equal to the empty string.
    EXPECT_EQ(board.fs.Content(FdbFile(kind, 7)),
              was_present ? "kept " + std::string(kind) : std::string())
        << kind;
    EXPECT_EQ(board.File(FdbFile(kind, 1)), FdbText(kind, 1));
  }
  std::string screen = board.Screen();
  // The heading must be followed directly by 7 on a row of its own, so a list that began with
  // another area would not match.
  EXPECT_EQ(
      screen.find("Index-files have been made for the following area's:\n7\n") != std::string::npos,
      GetParam().index_reported)
      << screen;
  // The exact search above is also false for a report that names other areas. Looking for the
  // heading alone makes sure that a case without a report shows no report of any kind.
  EXPECT_EQ(screen.find("Index-files") != std::string::npos, GetParam().index_reported);
}

INSTANTIATE_TEST_SUITE_P(Import, FdbFilesImport,
                         ::testing::Values(FdbCase{"AllMissing", {}, true},
                                           FdbCase{"OnlyIdxMissing", {"HDR", "TXT"}, true},
                                           FdbCase{"OnlyHdrMissing", {"IDX", "TXT"}, false},
                                           FdbCase{"OnlyTxtMissing", {"HDR", "IDX"}, false},
                                           FdbCase{"NoneMissing", {"HDR", "IDX", "TXT"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImportListing, NamesFdbFilesWithoutLeadingZerosOrBlanks) {
  Board board;
  // Replaces the four number columns, so the 7 stands right-aligned behind three blanks. The file
  // name is made from the number read, not from the typed columns: FDB7.HDR, with no blanks or
  // zeros in it.
  board.WriteListing(Listing({"   7" + Text(Numbered(7)).substr(4)}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  EXPECT_EQ(board.File(FdbFile("HDR", 7)), "");
  EXPECT_TRUE(board.Exists(FdbFile("IDX", 7)));
  EXPECT_TRUE(board.Exists(FdbFile("TXT", 7)));
}

// FILES.RA and FILES.RDX as a failing import finds and must leave them.
struct FailureCase {
  const char* name;
  // If this is empty the test writes no listing, and the file is then either absent or made by
  // setup.
  std::vector<std::string> lines;  // behind the header
  // Empty when the run is refused before it writes a record. The test also takes from it where the
  // error begins on its row and when the leftover rdx.tmp is erased.
  std::string progress;            // the last progress text before the error
  std::string message;
  // The row below the message: where the fault is and what was found.
  std::string detail = "";
  // The members below are filled by position, so a case that sets a later one has to spell this
  // one out too, even when it stays USE.
  std::vector<std::string> args = {"USE"};
  // Runs before the listing is written and before the file system is wrapped, so whatever it adds
  // is on the board when the import starts.
  std::function<void(Board&)> setup = nullptr;
  // The making of this directory fails, as on a disk with no room left.
  const char* directory_fails = nullptr;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Keeps a table entry in one expression: the change is applied to a fresh Fields value, and the
// other fields keep their defaults.
Fields Changed(uint16_t number, const std::function<void(Fields&)>& change) {
  Fields f = Numbered(number);
  change(f);
  return f;
}

// Columns count from 1, as in the messages. The text replaces as many characters as it has, so
// WithColumn(line, 61, "65536") fills columns 61-65 and moves nothing behind them; a text that
// reaches past the end of the line makes it longer.
std::string WithColumn(std::string line, size_t column, std::string_view text) {
  line.replace(column - 1, text.size(), text);
  return line;
}

// The cases also fix the order of the tests: LowerNumberWithABadLayout breaks two rules and is
// refused for its layout, not its number. Several stand one step beyond a limit: a path of 9 + 32
// = 41 characters from column 186 ends at 226, one past the field. The setup lambdas capture lines
// by copy, because they run after this function has returned.
std::vector<FailureCase> FailureCases() {
  const std::string one = Text(Numbered(1));
  const std::string seven = Text(Numbered(7));
  const std::string incorrect = "the supplied file is incorrect and unusable!";
  const std::string ascending = "please keep the areanumbers ascending!";
  const std::string cfgd = "Area 7 is not correctly cfg'd!";
  const std::string invalid_arc = "Area 7 contains a invalid Archive-Type!";
  const std::string path_too_long = "Path-length exceeded! (RA-limit)";
  return {
      {"ListingMissing",
       {},
       "",
       "either nothere.lst disappeared, or you made a typo!",
       "",
       {"USE", "nothere.lst"}},
      {"AreaNumberNoNumber",
       {one, WithColumn(seven, 1, "x7  ")},
       "",
       incorrect,
       "line 3, A# (columns 1-4): 'x7  ' is no number"},
      {"LeftAlignedNegativeNumber",
       {one, WithColumn(seven, 1, "-7  ")},
       "",
       incorrect,
       "line 3, A# (columns 1-4): '-7  ' is no number"},
      {"EmptyLastLine",
       {one, Text(Numbered(2)), ""},
       "",
       incorrect,
       "line 4, A# (columns 1-4): the line is empty"},
      {"EmptyLineBetween",
       {one, "", seven},
       "",
       incorrect,
       "line 3, A# (columns 1-4): the line is empty"},
      {"LevelNoNumber",
       {one, WithColumn(seven, 61, "  1 2")},
       "",
       incorrect,
       "line 3, DLsec (columns 61-65): '  1 2' is no number"},
      {"LevelBeyondAWord",
       {one, WithColumn(seven, 61, "65536")},
       "",
       incorrect,
       "line 3, DLsec (columns 61-65): 65536 is more than 65535"},
      {"FlagBeyondAByte",
       {one, WithColumn(seven, 118, "256")},
       "",
       incorrect,
       "line 3, U-B (columns 118-120): 256 is more than 255"},
      {"NegativeAge",
       {one, WithColumn(seven, 158, " -1")},
       "",
       incorrect,
       "line 3, Age (columns 158-160): -1 is less than 0"},
      {"FlagOfBlanksOnBothSides",
       {one, WithColumn(seven, 114, " 7 ")},
       "",
       incorrect,
       "line 3, U-A (columns 114-116): ' 7 ' is no number, blanks on both sides of 7"},
      {"AreaNumberTypedAfterABlank",
       {one, WithColumn(seven, 1, " 7  ")},
       "",
       incorrect,
       "line 3, A# (columns 1-4): ' 7  ' is no number, blanks on both sides of 7"},
      {"SeparatorHoldsACharacter",
       {one, WithColumn(seven, 96, "x")},
       "",
       cfgd,
       "line 3, column 96: a 'x' where a blank belongs"},
      {"SeparatorHoldsATab",
       {one, WithColumn(seven, 5, "\t")},
       "",
       cfgd,
       "line 3: a tab (0x09) at column 5"},
      // A tab where no number or separator stands would be stored, or name a directory.
      {"TabInTheName",
       {one, WithColumn(seven, 30, "\t")},
       "",
       cfgd,
       "line 3: a tab (0x09) at column 30"},
      {"TabInTheFilePath",
       {one, WithColumn(seven, 190, "\t")},
       "",
       cfgd,
       "line 3: a tab (0x09) at column 190"},
      {"TabBehindTheFilePath",
       {one, WithColumn(seven, 186, "C:\\X\\\t")},
       "",
       cfgd,
       "line 3: a tab (0x09) at column 191"},
      {"LineShorterThan185",
       {one, seven.substr(0, 184)},
       "",
       cfgd,
       "line 3: the line ends at column 184, an area line reaches at least column 185"},
      {"LineOf226Characters",
       {one, Text(Changed(7, [](Fields& f) { f.path = "C:\\FILES\\" + std::string(32, 'P'); }))},
       "",
       path_too_long,
       "line 3, FilePath (columns 186-225): the line goes on to column 226"},
      {"LineLongerThan255",
       {one, Text(Changed(7, [](Fields& f) { f.path = std::string(80, 'P'); }))},
       "",
       path_too_long,
       // The line as the file holds it, not the 255 characters read of it.
       "line 3, FilePath (columns 186-225): the line goes on to column 265"},
      {"TwoLinesJoined",
       {one, seven + Text(Numbered(8))},
       "",
       path_too_long,
       "line 3, FilePath (columns 186-225): the line goes on to column " +
           std::to_string(seven.size() + Text(Numbered(8)).size())},
      {"LowerNumber",
       {one, Text(Numbered(5)), Text(Numbered(3))},
       "",
       ascending,
       "line 4, A# (columns 1-4): 3 is not above 5, the number of the line before"},
      {"NumberOneLower",
       {one, Text(Numbered(5)), Text(Numbered(4))},
       "",
       ascending,
       "line 4, A# (columns 1-4): 4 is not above 5, the number of the line before"},
      {"RepeatedNumber",
       {one, Text(Numbered(5)), Text(Numbered(5))},
       "",
       ascending,
       "line 4, A# (columns 1-4): 5 is not above 5, the number of the line before"},
      {"RepeatedNumberAtTheEndOfFilesRa",
       {one, seven, Text(Numbered(7))},
       "",
       ascending,
       "line 4, A# (columns 1-4): 7 is not above 7, the number of the line before"},
      {"LowerNumberWithABadLayout",
       {one, Text(Numbered(5)), WithColumn(Text(Numbered(3)), 50, "x")},
       "",
       "Area 3 is not correctly cfg'd!",
       "line 4, column 50: a 'x' where a blank belongs"},
      {"UnknownArchiver",
       {one, Text(Changed(7, [](Fields& f) { f.arc = "XYZ"; }))},
       "",
       invalid_arc,
       "line 3, Arc (columns 171-173): 'XYZ' names no archiver of CONFIG.RA"},
      // Met only once the records before it are written.
      {"AreaDirectoryNotMadeForWantOfRoom",
       {one, Text(Changed(7, [](Fields& f) { f.path = "c:\\files\\new\\"; }))},
       "building area #6",
       "Error while creating C:\\FILES\\NEW",
       "line 3, FilePath (columns 186-225): DOS error 101",
       {"USE"},
       nullptr,
       "C:\\FILES\\NEW"},
      // Refused before the first record is written.
      {"ParentOfTheAreaDirectoryMissing",
       {one, Text(Changed(7, [](Fields& f) { f.path = "c:\\data\\new\\"; }))},
       "",
       "Error while creating C:\\DATA\\NEW",
       "line 3, FilePath (columns 186-225): the directory C:\\DATA\\ does not exist"},
      // The line that makes the parent comes too late.
      {"ParentOfTheAreaDirectoryMadeByALaterLine",
       {Text(Changed(1, [](Fields& f) { f.path = "c:\\files\\new\\sub\\"; })),
        Text(Changed(7, [](Fields& f) { f.path = "c:\\files\\new\\"; }))},
       "",
       "Error while creating C:\\FILES\\NEW\\SUB",
       "line 2, FilePath (columns 186-225): the directory C:\\FILES\\NEW\\ does not exist"},
      {"AreaDirectoryOnAnUnmappedDrive",
       {one, Text(Changed(7, [](Fields& f) { f.path = "e:\\files\\new\\"; }))},
       "",
       "Error while creating E:\\FILES\\NEW",
       "line 3, FilePath (columns 186-225): drive E: not mapped, set KELDRIX_DRIVE_E"},
      {"FileInThePlaceOfTheAreaDirectory",
       {one, Text(Changed(7, [](Fields& f) { f.path = "c:\\files\\new\\"; }))},
       "",
       "Error while creating C:\\FILES\\NEW",
       "line 3, FilePath (columns 186-225): a file holds the name C:\\FILES\\NEW",
       {"USE"},
       [](Board& board) { board.fs.AddFile("C:\\FILES\\NEW", "a file"); }},
      {"AreaNumberZero",
       {WithColumn(one, 1, "0   ")},
       "",
       "Area 0 is out of range! (1-52999)",
       "line 2, A# (columns 1-4): 0 is outside 1-52999"},
      {"NegativeAreaNumber",
       {one, WithColumn(seven, 1, "  -1")},
       "",
       "Area -1 is out of range! (1-52999)",
       "line 3, A# (columns 1-4): -1 is outside 1-52999"},
      // The header line deleted: the first area would be skipped as the header.
      {"HeaderMissing",
       {},
       "",
       "KELDRIX.LST lacks its header line!",
       "line 1: the line of area 1 stands where the header belongs",
       {"USE"},
       [one, seven](Board& board) {
         board.WriteListing({one, seven});
       }},
      {"HeaderMissingBeforeAnUnusedLine",
       {},
       "",
       "KELDRIX.LST lacks its header line!",
       "line 1: the line of area 3 stands where the header belongs",
       {"USE"},
       [seven](Board& board) {
         // An UNUSED line in the first row has to be recognised as well, not just an ordinary area
         // line.
         board.WriteListing({UnusedLine(3), seven});
       }},
      {"HeaderOnly",
       {},
       "",
       "KELDRIX.LST holds no area line!",
       "line 1 is taken for the header and no line follows it",
       {"USE"},
       [](Board& board) { board.WriteListing({kHeader}); }},
      {"EmptyFile",
       {},
       "",
       "KELDRIX.LST holds no area line!",
       "the file is empty",
       {"USE"},
       [](Board& board) { board.fs.AddFile("KELDRIX.LST", ""); }},
      {"OneLineOfText",
       {},
       "",
       "KELDRIX.LST holds no area line!",
       "line 1 is taken for the header and no line follows it",
       {"USE"},
       [](Board& board) { board.WriteListing({"a note to myself"}); }},
  };
}

class ImportFailure : public ::testing::TestWithParam<FailureCase> {};

// One body serves early and late failures. They differ in whether writing had begun, which moves
// the error down a row and behind the progress text, and decides whether the leftover is erased
// before or after the error.
TEST_P(ImportFailure, StopsWithItsMessageLeavingFilesRaAndFilesRdxUnchanged) {
  const FailureCase& c = GetParam();
  Board board;
  std::string files_ra = FilesRaBytes(PatternStore(7));
  std::string files_rdx = "old index of seven";
  // Bytes are stored directly and compared with the same strings afterwards, so no reading or
  // writing of records stands between the two.
  board.fs.AddFile("C:\\RA\\FILES.RA", files_ra);
  board.fs.AddFile("C:\\RA\\FILES.RDX", files_rdx);
  // A leftover from before shows that even a run that fails cleans up; the erasing is checked both
  // on the board and on the screen.
  board.fs.AddFile("C:\\RA\\rdx.tmp", "left over by an earlier run");
  // Before the listing, because the cases that build their own listing here leave lines empty.
  if (c.setup) c.setup(board);
  if (!c.lines.empty()) board.WriteListing(Listing(c.lines));
  FaultyFileSystem faulty(board.fs);
  if (c.directory_fails != nullptr) {
    // Making this directory gives the write error, shown as DOS error 101 in the expected detail.
    // The wrapper works on board.fs, so the checks below still read the board itself.
    faulty.FailMakeDirectoryOf(c.directory_fails, kDosDiskWriteError);
  }

  EXPECT_EQ(board.Run(faulty, c.args), 1);

  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra);
  EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), files_rdx);
  EXPECT_FALSE(board.Exists("C:\\RA\\files.tmp"));
  EXPECT_FALSE(board.Exists("C:\\RA\\rdx.tmp"));
  std::vector<std::string> rows = board.ScreenRows();
  // A run that began to write the new store erased the leftover first, and said so.
  size_t at = 3;
  // Late failure: the erasing was reported before the progress text, so it takes the row at index
  // 3 and the error moves to index 4.
  if (!c.progress.empty()) {
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[at++], "- C:\\RA\\rdx.tmp has been erased");
  }
  // Covers the error row and the detail row below it, both of which are indexed next.
  ASSERT_GE(rows.size(), at + 2);
  // The error line begins right behind the last progress text, on its row.
  EXPECT_EQ(rows[at], c.progress + "\xFE Error: " + c.message) << board.Screen();
  size_t after = at + 1;
  if (!c.detail.empty()) {
    EXPECT_EQ(rows[after++], "  " + c.detail) << board.Screen();
  }
  // A run refused before it wrote erases the leftover below its error, and says so.
  if (c.progress.empty()) {
    // The search begins behind the error and its detail, so a notice printed above the error would
    // not satisfy it.
    EXPECT_NE(std::find(rows.begin() + static_cast<ptrdiff_t>(after), rows.end(),
                        "- C:\\RA\\rdx.tmp has been erased"),
              rows.end())
        << board.Screen();
  }
  // Cells count from 1 and rows from 0. For the progress text "building area #6", 16 characters
  // long, the error begins at row 5, column 17; without progress it begins at row 4, column 1.
  int error_row = static_cast<int>(at) + 1;
  int error_column = static_cast<int>(c.progress.size()) + 1;
  // The mark 0xFE and the text have attributes that differ in the top bit alone. The second cell
  // is two columns on because the mark and a blank come before the E of "Error".
  EXPECT_EQ(board.screen().Cell(error_row, error_column).attribute, 0x8C);
  EXPECT_EQ(board.screen().Cell(error_row, error_column + 2).attribute, 0x0C);
  // The error belongs on the screen; nothing of it may go to standard output as well.
  EXPECT_TRUE(board.screen().stdout_lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Import, ImportFailure, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The lines before a refused line are tested first, as one by one: a link
// that leads nowhere on line 2 is the refusal, not the field on line 3.
TEST(ImportListing, TheLinesBeforeARefusedLineAreTestedFirst) {
  Board board;
  board.WriteAreas(PatternStore(7));
  std::string files_ra = board.File("C:\\RA\\FILES.RA");
  board.fs.AddLink("C:\\RA\\FDB\\HDR\\FDB1.HDR", "C:\\GONE");
  board.WriteListing(Listing({Text(Numbered(1)), WithColumn(Text(Numbered(7)), 61, "  1 2")}));

  ASSERT_EQ(board.Run({"USE"}), 1);

  EXPECT_NE(board.Screen().find("\xFE Error: C:\\RA\\FDB\\HDR\\FDB1.HDR is a link to C:\\GONE"),
            std::string::npos)
      << board.Screen();
  EXPECT_EQ(board.Screen().find("is no number"), std::string::npos) << board.Screen();
  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra);
}

struct LaterRefusalCase {
  const char* name;
  std::string refused_line;  // the third line, behind areas 1 and 5
};

void PrintTo(const LaterRefusalCase& c, std::ostream* os) { *os << c.name; }

class LaterLineRefusal : public ::testing::TestWithParam<LaterRefusalCase> {};

// The lines before the refused one name new directories and areas without
// FDB files: none of them is made.
TEST_P(LaterLineRefusal, MakesNoDirectoryAndNoFdbFileForTheLinesBeforeIt) {
  const LaterRefusalCase& c = GetParam();
  Board board;
  board.WriteAreas(PatternStore(5));
  std::string files_ra = board.File("C:\\RA\\FILES.RA");
  Fields one = Changed(1, [](Fields& f) { f.path = "c:\\new\\one\\"; });
  board.WriteListing(Listing({Text(one), Text(Numbered(5)), c.refused_line}));

  ASSERT_EQ(board.Run({"USE"}), 1) << board.Screen();

  EXPECT_FALSE(board.Exists("C:\\NEW")) << board.Screen();
  for (uint16_t area : {1, 3, 5}) {
    for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
      EXPECT_FALSE(board.Exists(FdbFile(kind, area))) << kind << " " << area;
    }
  }
  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra);
}

// These lines fail on their text alone: 3 behind 5, the number 0, a level of 65536, and an x in
// the separator column 96.
INSTANTIATE_TEST_SUITE_P(
    Import, LaterLineRefusal,
    ::testing::Values(
        LaterRefusalCase{"NumberNotAscending", Text(Numbered(3))},
        LaterRefusalCase{"NumberOutOfRange", WithColumn(Text(Numbered(7)), 1, "0   ")},
        LaterRefusalCase{"FieldOutOfRange", WithColumn(Text(Numbered(7)), 61, "65536")},
        LaterRefusalCase{"BrokenLayout", WithColumn(Text(Numbered(7)), 96, "x")}),
    [](const auto& info) { return std::string(info.param.name); });

// A line refused only while it is imported (its directory cannot be made,
// the disk has no room left) comes after lines whose directories and FDB
// files were made: the run takes them back, so the board holds nothing the
// old FILES.RA does not know.
TEST(ImportListing, ARefusalWhileImportingTakesBackWhatTheLinesBeforeItMade) {
  Board board;
  board.WriteAreas(PatternStore(5));
  std::string files_ra = board.File("C:\\RA\\FILES.RA");
  // A file inside makes C:\FILES\KEPT exist before the run. Taking back must tell it from the
  // directories the run made itself, or the sysop's files would go with them.
  board.fs.AddFile("C:\\FILES\\KEPT\\README.TXT", "the sysop's own");
  // With the parent present the early test of the paths passes, and the failure comes only when
  // the directory is to be made. Without it the line would be refused before anything was written,
  // and there would be nothing to take back.
  board.fs.AddDirectory("C:\\DATA");
  Fields one = Changed(1, [](Fields& f) { f.path = "c:\\files\\one\\"; });
  Fields two = Changed(2, [](Fields& f) { f.path = "c:\\files\\two\\"; });
  Fields kept = Changed(3, [](Fields& f) { f.path = "c:\\files\\kept\\"; });
  Fields refused = Changed(7, [](Fields& f) { f.path = "c:\\data\\new\\"; });
  board.WriteListing(Listing({Text(one), Text(two), Text(kept), Text(refused)}));
  FaultyFileSystem faulty(board.fs);
  faulty.FailMakeDirectoryOf("C:\\DATA\\NEW", kDosDiskWriteError);

  ASSERT_EQ(board.Run(faulty, {"USE"}), 1) << board.Screen();

  EXPECT_NE(board.Screen().find("Error while creating C:\\DATA\\NEW"), std::string::npos)
      << board.Screen();
  // Both directories were made for lines before the failing one, so more than the latest step has
  // to be undone.
  EXPECT_FALSE(board.Exists("C:\\FILES\\ONE")) << board.Screen();
  EXPECT_FALSE(board.Exists("C:\\FILES\\TWO")) << board.Screen();
  EXPECT_EQ(board.File("C:\\FILES\\KEPT\\README.TXT"), "the sysop's own");
  // Area 3 is in the list although its directory stays: its FDB files were made by this run and go
  // all the same.
  for (uint16_t area : {1, 2, 3, 7}) {
    for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
      EXPECT_FALSE(board.Exists(FdbFile(kind, area))) << kind << " " << area;
    }
  }
  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra);
  EXPECT_FALSE(board.Exists("C:\\RA\\files.tmp"));
}

// An area directory whose parent is not there yet is made where a line
// before it makes that parent, by USE and by RENUM; the preview names both.
TEST(ImportListing, AnAreaDirectoryInOneALineBeforeMakesIsMadeToo) {
  // Each command gets a board of its own, since a directory made by the first would hide a failure
  // in the next.
  const std::vector<std::vector<std::string>> commands = {{"USE"}, {"USE", "/P"}, {"RENUM"}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args.back());
    Board board;
    Fields parent = Changed(2, [](Fields& f) { f.path = "c:\\files\\new\\"; });
    // "New" is spelled differently from the parent's line on purpose: the match between the two
    // has to ignore case, as DOS names do.
    Fields child = Changed(3, [](Fields& f) { f.path = "c:\\files\\New\\sub\\"; });
    parent.move = child.move = 0;
    board.WriteListing(Listing({Text(parent), Text(child)}));

    ASSERT_EQ(board.Run(args), 0) << board.Screen();

    bool preview = args.back() == "/P";
    // The one comparison covers both sides: USE and RENUM have to leave the directory, the preview
    // must leave none.
    EXPECT_EQ(DirExists(board.fs, "C:\\FILES\\NEW\\SUB"), !preview) << board.Screen();
    if (preview) {
      // The parent is named first, in the order in which the directories would have to be made.
      EXPECT_NE(board.Screen().find("directory C:\\FILES\\NEW to make\n"
                                    "directory C:\\FILES\\NEW\\SUB to make\n"),
                std::string::npos)
          << board.Screen();
    }
  }
}

// A drive whose variable maps it to what is no directory (a board moved, a
// typo in the path) is named with its mapping, as at start-up, not as a
// drive no variable maps.
TEST(ImportListing, AnAreaDirectoryOnADriveMappedToNoDirectoryIsNamedWithItsMapping) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"USE"}, {"USE", "/P"}}) {
    SCOPED_TRACE(args.back());
    Board board;
    // The variable is set, so advice to set it would mislead; the message has to show the value
    // instead.
    board.env["KELDRIX_DRIVE_E"] = "/srv/moved";
    board.WriteListing(Listing({Text(Changed(1, [](Fields& f) { f.path = "e:\\new\\"; }))}));

    EXPECT_EQ(board.Run(args), 1);

    // The detail is longer than a screen row, so the search goes through the text with the row
    // breaks taken out.
    EXPECT_NE(board.UnwrappedScreen().find(
                  "Error while creating E:\\NEW\n  line 2, FilePath (columns 186-225): drive E: "
                  "stands for /srv/moved (KELDRIX_DRIVE_E), which is no directory\n"),
              std::string::npos)
        << board.Screen();
  }
}

TEST(ImportListing, TwoRecordsOfOneAreaStopTheRunBeforeAnythingIsWritten) {
  Board board;
  std::vector<AreaRecord> old = PatternStore(5);
  // Record 2 counts as area 2 by its position; record 5 claims 2 as well.
  old[1].SetWord(area::kAreaNum, 0);
  // The duplicate is one number found by position and one written in the record. A check of the
  // stored numbers alone would see 0 and 2 and miss it.
  old[4].SetWord(area::kAreaNum, 2);
  board.WriteAreas(old);
  board.WriteListing(Listing({Text(Numbered(1))}));

  EXPECT_EQ(board.Run({"USE"}), 1);

  std::vector<std::string> rows = board.ScreenRows();
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[3], "\xFE Error: FILES.RA holds two records of area 2!");
  EXPECT_EQ(rows[4], "  records 2 and 5 are both area 2");
  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), FilesRaBytes(old));
  EXPECT_FALSE(board.Exists("C:\\RA\\files.tmp"));
  // The listing names area 1, which has no FDB files yet, so these would be the first traces of an
  // import that started before the store was checked.
  for (std::string_view kind : {"HDR", "IDX", "TXT"}) EXPECT_FALSE(board.Exists(FdbFile(kind, 1)));
}

TEST(ImportListing, EachLineIsMergedWithItsAreasRecordWhereverItStands) {
  Board board;
  std::vector<AreaRecord> old = PatternStore(4);
  // The first record holds area 4, the second area 2, the third area 1 and the fourth area 3.
  // Merging by position would give area 1 the pattern of area 4.
  std::vector<AreaRecord> stored = {old[3], old[1], old[0], old[2]};
  board.WriteAreas(stored);
  Fields one = Numbered(1), three = Numbered(3), four = Numbered(4);
  board.WriteListing(Listing({Text(one), UnusedLine(2), Text(three), Text(four)}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  // The new store is in the order of the area numbers, whatever the order of the old one was.
  ExpectRecords(board.Areas(),
                {Over(old[0], one), GapOf(old[1], 2), Over(old[2], three), Over(old[3], four)});
}

TEST(ImportListing, AreaNumberOutOfRangeCreatesNoFdbFiles) {
  Board board;
  board.WriteListing(Listing({WithColumn(Text(Numbered(1)), 1, "0   ")}));

  ASSERT_EQ(board.Run({"USE"}), 1);

  // The number has to be refused before it is used in a file name, otherwise files named for area
  // 0 would stay behind.
  for (std::string_view kind : {"HDR", "IDX", "TXT"}) EXPECT_FALSE(board.Exists(FdbFile(kind, 0)));
}

struct PathCase {
  const char* name;
  std::string typed;
  uint8_t device;
  std::string stored;
  // The full names expected to be new, without a closing backslash; empty when the directory
  // exists or the device is not 0.
  std::vector<std::string> directories_made;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class FilePathImport : public ::testing::TestWithParam<PathCase> {};

TEST_P(FilePathImport, StoresThePathAndCreatesAMissingDirectoryOnlyForDevice0) {
  const PathCase& c = GetParam();
  Board board;
  // Taken before the listing is written, so the directories of the board itself do not count as
  // made.
  std::vector<std::string> before = board.fs.List();
  Fields f = Numbered(1);
  f.path = c.typed;
  f.device = c.device;
  board.WriteListing(Listing({Text(f)}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  std::vector<AreaRecord> records = board.Areas();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].String(area::kFilePath), c.stored);
  std::vector<std::string> made;
  for (const std::string& name : board.fs.List()) {
    // A name without content is a directory. The FDB files and the listing are new names too, but
    // they have content, if only an empty one, and are left out.
    bool is_directory = !board.fs.Content(name).has_value();
    if (is_directory && std::find(before.begin(), before.end(), name) == before.end()) {
      made.push_back(name);
    }
  }
  EXPECT_EQ(made, c.directories_made);
}

// With the nine characters of "C:\FILES\" this gives 40, the width of the path columns 186-225.
const std::string k31 = std::string(31, 'D');

// The last three cases surround the 40-character limit. A path of 39 gets its closing backslash
// and is then full, one of 40 that ends in a backslash stays as it is, and one of 40 without it is
// stored without, as there is no room. "OfSlashes" shows that a slash inside the path is kept and
// just the last one replaced.
INSTANTIATE_TEST_SUITE_P(
    Import, FilePathImport,
    ::testing::Values(
        PathCase{"MissingDirectoryDevice0",
                 "c:\\files\\new\\",
                 0,
                 "C:\\FILES\\NEW\\",
                 {"C:\\FILES\\NEW"}},
        PathCase{"MissingDirectoryDevice1", "c:\\files\\new\\", 1, "C:\\FILES\\NEW\\", {}},
        PathCase{"MissingDirectoryWithoutBackslash",
                 "C:\\FILES\\NEW",
                 0,
                 "C:\\FILES\\NEW\\",
                 {"C:\\FILES\\NEW"}},
        PathCase{"ExistingDirectory", "c:\\Files\\", 0, "C:\\FILES\\", {}},
        // "/" separates as "\\" does: the path ends in one separator, not "/\\".
        PathCase{"EndingInASlash", "C:\\FILES\\NEW/", 0, "C:\\FILES\\NEW\\", {"C:\\FILES\\NEW"}},
        PathCase{"OfSlashes", "c:/files/", 0, "C:/FILES\\", {}},
        PathCase{
            "FortyCharactersWithoutBackslash", "C:\\FILES\\" + k31, 1, "C:\\FILES\\" + k31, {}},
        PathCase{"FortyCharactersEndingInBackslash",
                 "C:\\FILES\\" + k31.substr(1) + "\\",
                 1,
                 "C:\\FILES\\" + k31.substr(1) + "\\",
                 {}},
        PathCase{"ThirtyNineCharactersGetABackslash",
                 "C:\\FILES\\" + k31.substr(1),
                 1,
                 "C:\\FILES\\" + k31.substr(1) + "\\",
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImportListing, LineOf225CharactersPassesTheLayoutCheck) {
  Board board;
  Fields f = Numbered(1);
  // Column 186 plus 40 characters ends at 225, the last column allowed; one character more is the
  // case LineOf226Characters.
  f.path = "C:\\FILES\\" + k31;
  // A device other than 0 keeps the import from making this directory, so the test is about the
  // layout alone.
  f.device = 1;
  std::string line = Text(f);
  ASSERT_EQ(line.size(), 225u);
  board.WriteListing(Listing({line}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  ExpectRecords(board.Areas(), {Over(AreaRecord(), f)});
}

struct NameCase {
  const char* name;
  // Goes into the configuration: the conversion hangs on this name, compared with regard to case.
  std::string sysop;
  std::string typed;
  std::string stored;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameImport : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameImport, StoresTheNameAsTypedOrConvertedForDuskOwlet) {
  const NameCase& c = GetParam();
  Board board;
  BoardConfig config;
  config.sysop_name = c.sysop;
  board.WriteConfig(config);
  Fields f = Numbered(1);
  f.name = c.typed;
  board.WriteListing(Listing({Text(f)}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  std::vector<AreaRecord> records = board.Areas();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].String(area::kAreaName), c.stored);
  // Both sides are truth values, so the notice has to appear for the one name and stay away for
  // the others.
  EXPECT_EQ(
      board.Screen().find("- DuskOwlet detected, conversion mode activated..") != std::string::npos,
      c.sysop == "DuskOwlet");
}

// In the converted names letters become capitals, except that i turns small, o becomes the digit 0
// and a becomes byte 0x92; digits and bytes such as 0x81 pass unchanged. Without conversion a name
// keeps its leading blanks and loses those at the end, so "  Info  " is stored as "  Info".
INSTANTIATE_TEST_SUITE_P(
    Import, NameImport,
    ::testing::Values(
        NameCase{"ConversionMode", "DuskOwlet", "Info and Tools", "iNF0 \x92ND T00LS"},
        NameCase{"ConversionModeKeepsOtherBytes", "DuskOwlet", "Spiele f\x81r 2 \x8E",
                 "SPiELE F\x81R 2 \x8E"},
        NameCase{"SysopDiffersInCase", "duskowlet", "Info and Tools", "Info and Tools"},
        NameCase{"OtherSysop", "Marta Kessler", "Info and Tools", "Info and Tools"},
        NameCase{"BlanksOnBothSides", "Marta Kessler", "  Info  ", "  Info"},
        NameCase{"BlankName", "Marta Kessler", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImportListing, ConversionModeAlsoAppliesAfterARenumberingWithoutTheNotice) {
  Board board;
  BoardConfig config;
  config.sysop_name = "DuskOwlet";
  board.WriteConfig(config);
  // Number 2 with nothing before it, so the renumbering has something to do.
  Fields f = Numbered(2);
  f.name = "Info";
  f.move = 0;
  board.WriteListing(Listing({Text(f)}));

  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();

  std::vector<AreaRecord> records = board.Areas();
  // One record and not two: the area has moved to number 1. USE would have put a gap in front of
  // it.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].String(area::kAreaName), "iNF0");
  EXPECT_EQ(board.Screen().find("conversion mode"), std::string::npos);
}

struct ArcCase {
  const char* name;
  std::string typed;
  // The place in the archiver list counted from 1; 0 stands for no archiver.
  uint8_t arc_type;
};

void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

class ArchiverImport : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArchiverImport, TakesTheFirstArchiverOfThatName) {
  Board board;
  BoardConfig config;
  // ZIP stands at places 1 and 4 and one entry is in small letters, so the cases can tell the
  // first match from a later one and show that neither side has to be in capitals. The empty entry
  // at place 5 must not be taken for a blank column.
  config.archivers = {"ZIP", "arj", "LZH", "ZIP", "", "PAK", "ZOO", "SQZ", "HA", ""};
  board.WriteConfig(config);
  Fields f = Numbered(1);
  f.arc = GetParam().typed;
  board.WriteListing(Listing({Text(f)}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  std::vector<AreaRecord> records = board.Areas();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Byte(area::kArcType), GetParam().arc_type);
}

INSTANTIATE_TEST_SUITE_P(Import, ArchiverImport,
                         ::testing::Values(ArcCase{"Capitals", "LZH", 3},
                                           ArcCase{"LowerCase", "zip", 1},
                                           ArcCase{"EntryInLowerCase", "ARJ", 2},
                                           // No archiver, whether or not one has no name.
                                           ArcCase{"Blank", "", 0},
                                           // A short name with the export's blanks after it.
                                           ArcCase{"TwoLetters", "HA", 9},
                                           ArcCase{"TwoLettersInLowerCase", "ha ", 9}),
                         [](const auto& info) { return std::string(info.param.name); });

class DeFlagImport : public ::testing::TestWithParam<bool> {};

TEST_P(DeFlagImport, WritesOneFlagGroupAndKeepsTheOther) {
  bool de_flag = GetParam();
  Board board;
  // The pattern fills both halves of the flags, so the half without a column has values that could
  // be lost.
  std::vector<AreaRecord> old = PatternStore(1);
  board.WriteAreas(old);
  Fields f = Numbered(1);
  board.WriteListing(Listing({Text(f)}));

  std::vector<std::string> args = {"USE"};
  if (de_flag) args.push_back("/D");
  ASSERT_EQ(board.Run(args), 0) << board.Screen();

  std::vector<AreaRecord> records = board.Areas();
  ASSERT_EQ(records.size(), 1u);
  const AreaRecord& r = records[0];
  // Offsets inside a security block. The download, list and upload blocks are laid out alike, so
  // one pair serves for all three.
  size_t written = de_flag ? area::kNotFlags : area::kFlags;
  size_t kept = de_flag ? area::kFlags : area::kNotFlags;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.Byte(area::kDownloadSec + written + i), f.dl_flags[i]);
    EXPECT_EQ(r.Byte(area::kListSec + written + i), f.ls_flags[i]);
    EXPECT_EQ(r.Byte(area::kUploadSec + written + i), f.ul_flags[i]);
    for (size_t block : {area::kDownloadSec, area::kListSec, area::kUploadSec}) {
      // Flags the listing does not show must come through from the old record; zeros here would
      // change access rights without the sysop having seen it.
      EXPECT_EQ(r.Byte(block + kept + i), old[0].Byte(block + kept + i));
    }
  }
  // The loops above name the flag that is wrong; this covers the remaining bytes of the record.
  ExpectRecords(records, {Over(old[0], f, de_flag)});
}

TEST_P(DeFlagImport, GapsAndUnusedLinesKeepTheFlagHalfNoColumnCarries) {
  bool de_flag = GetParam();
  Board board;
  std::vector<AreaRecord> old = PatternStore(4);
  board.WriteAreas(old);
  Fields one = Numbered(1), four = Numbered(4);
  // Area 2 made UNUSED, area 3 left out.
  board.WriteListing(Listing({Text(one), UnusedLine(2), Text(four)}));

  std::vector<std::string> args = {"USE"};
  if (de_flag) args.push_back("/D");
  ASSERT_EQ(board.Run(args), 0) << board.Screen();

  std::vector<AreaRecord> records = board.Areas();
  ASSERT_EQ(records.size(), 4u);
  // The half that has columns is cleared, because the listing no longer gives it a value. The
  // other half is kept, because the listing never showed it.
  size_t cleared = de_flag ? area::kNotFlags : area::kFlags;
  size_t kept = de_flag ? area::kFlags : area::kNotFlags;
  // Indexes from 0: 1 is the area made UNUSED and 2 the one left out, and both have to come out
  // alike.
  for (size_t k : {1, 2}) {
    for (size_t block : {area::kDownloadSec, area::kListSec, area::kUploadSec}) {
      // The level has a column with and without /D, so it is cleared either way.
      EXPECT_EQ(records[k].Word(block + area::kLevel), 0) << k << " " << block;
      for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[k].Byte(block + cleared + i), 0) << k << " " << block + cleared + i;
        EXPECT_EQ(records[k].Byte(block + kept + i), old[k].Byte(block + kept + i))
            << k << " " << block + kept + i;
      }
    }
  }
  ExpectRecords(records, {Over(old[0], one, de_flag), GapOf(old[1], 2, de_flag),
                          GapOf(old[2], 3, de_flag), Over(old[3], four, de_flag)});
}

INSTANTIATE_TEST_SUITE_P(Import, DeFlagImport, ::testing::Bool());

TEST(ImportListing, AttributeLettersOtherThanYMeanNo) {
  Board board;
  Fields f = Numbered(1);
  std::string line = Text(f);
  // Attributes 1 to 9 in columns 131 to 147: y, N, blank, x, Y, n, ?, Y, y.
  const char letters[] = {'y', 'N', ' ', 'x', 'Y', 'n', '?', 'Y', 'y'};
  // Index 130 is column 131, and the letters stand two columns apart, so the ninth lands at index
  // 146, column 147.
  for (size_t i = 0; i < 9; ++i) line[130 + 2 * i] = letters[i];
  board.WriteListing(Listing({line}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  std::vector<AreaRecord> records = board.Areas();
  ASSERT_EQ(records.size(), 1u);
  // Of the nine letters four are a y or Y: three of them give the three bits expected here and one
  // gives kAllGroups. Blank, x and ? count as no and are not refused.
  EXPECT_EQ(records[0].Byte(area::kAttrib),
            area::kNewFileScan | area::kLongDescriptions | area::kScanUploads);
  EXPECT_EQ(records[0].Byte(area::kAllGroups), 1);
}

// A store that a listing carries whole: records k numbered k whose listing
// fields fit their columns and whose other bytes hold each record's pattern.
std::vector<AreaRecord> RoundTripStore() {
  std::vector<AreaRecord> records;
  // Ten records make the small cycles below meet in different ways. Record 2, for example, gets 2
  // in kAllGroups: bit 0 is clear, so its column says no, and bit 1 has to survive the import
  // although nothing in the listing shows it.
  for (uint16_t k = 1; k <= 10; ++k) {
    // The pattern goes in first and the fields after it are overwritten, because a raw pattern
    // value could be too wide for its column and would not survive the text form.
    AreaRecord r = PatternArea(k, static_cast<uint8_t>(37 * k));
    r.SetWord(area::kKeepDaysDL, static_cast<uint16_t>(100 + k));
    // Runs from 990 to 999, so record 10 has the largest number three digits can hold.
    r.SetWord(area::kKeepDaysFD, static_cast<uint16_t>(989 + k));
    // Runs from 9990 to 9999, the top of what four digits can hold.
    r.SetWord(area::kMoveArea, static_cast<uint16_t>(9989 + k));
    // ZIP to SQZ, HA (a name of two letters), and no archiver.
    r.SetByte(area::kArcType, static_cast<uint8_t>(k % 10));
    r.SetWord(area::kGroup, static_cast<uint16_t>(89 + k));
    // Bit 0 is the column; bits 1 to 7 are carried.
    r.SetByte(area::kAllGroups, static_cast<uint8_t>(k % 4));
    r.SetWord(area::kDefaultCost, static_cast<uint16_t>(k * 99));
    r.SetWord(area::kUploadArea, static_cast<uint16_t>(k * 999));
    for (size_t i = 0; i < 3; ++i)
      r.SetWord(area::kAltGroup + 2 * i, static_cast<uint16_t>(k + 10 * i));
    // Records 3, 6 and 9 get device 0, for which the import looks after the directory; the others
    // get 201 to 210, values with three digits.
    r.SetByte(area::kDevice, k % 3 == 0 ? 0 : static_cast<uint8_t>(200 + k));
    records.push_back(r);
  }
  return records;
}

class RoundTrip : public ::testing::TestWithParam<bool> {};

// The strictest test of the two commands together: whatever MAKE cannot show, USE has to take from
// the old record, and whatever it shows has to read back to the same bytes.
TEST_P(RoundTrip, MakeThenUseOfTheUnchangedListingKeepsEveryByte) {
  Board board;
  std::vector<AreaRecord> records = RoundTripStore();
  std::string before = FilesRaBytes(records);
  board.fs.AddFile("C:\\RA\\FILES.RA", before);
  std::vector<std::string> make = {"MAKE"}, use = {"USE"};
  if (GetParam()) {
    make.push_back("/D");
    // The long spelling is used here on purpose: the listing made with /D has to be accepted, so
    // both spellings must mean the same option.
    use.push_back("/DEFLAG");
  }

  ASSERT_EQ(board.Run(make), 0) << board.Screen();
  // Nothing to warn of: the closing message is the last row.
  std::vector<std::string> rows = board.ScreenRows();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  // Guards rows.back() on the next line, which must not be called on an empty vector.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "KELDRIX.LST has been created.. 10 areas processed..");
  ASSERT_EQ(board.Run(use), 0) << board.Screen();

  ExpectRecords(board.Areas(), records);
  // The comparison of records names the byte that differs; this one also covers the length and
  // order of the whole file.
  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), before);
}

INSTANTIATE_TEST_SUITE_P(Import, RoundTrip, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "DeFlag" : "Flags");
});

// The flag columns of a listing made with /D hold the NotFlags: given to
// USE without /D they would become the Flags (and the other way round), so
// such a listing is refused before anything is written. An edited one is
// taken with the option it was made with.
TEST(ImportListing, AListingOfTheOtherFlagHalfIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> make;
    std::vector<std::string> use;
    // Changes one flag between MAKE and USE, so that the columns no longer agree with either half
    // of the store in full.
    bool edit;
    // Empty where USE has to succeed; the loop takes this as the sign for which checks apply.
    std::string refusal;
  };
  const Case cases[] = {
      {"made with /D, given without",
       {"MAKE", "/D"},
       {"USE"},
       false,
       "the flag columns of KELDRIX.LST hold the NotFlags of FILES.RA: was it made with MAKE "
       "/D? Give /D"},
      {"made without /D, given with",
       {"MAKE"},
       {"USE", "/D"},
       false,
       "the flag columns of KELDRIX.LST hold the Flags of FILES.RA: was it made without /D? "
       "Leave /D out"},
      {"made with /D and edited, given with /D", {"MAKE", "/D"}, {"USE", "/D"}, true, ""},
  };
  for (const Case& c : cases) {
    Board board;
    std::vector<AreaRecord> records = RoundTripStore();
    board.WriteAreas(records);
    ASSERT_EQ(board.Run(c.make), 0) << c.what;
    if (c.edit) {
      // Read and written back as one string, so the line ends and whatever closes the file stay as
      // MAKE left them.
      std::string listing = *board.fs.Content("C:\\KELDRIX.LST");
      // D-A of the first area, columns 80-82 of line 2.
      size_t line2 = listing.find("\r\n") + 2;
      // Column 80 is 79 characters behind the start of the line. The new text is three characters
      // wide like the column, so the rest of the line stays in place.
      listing.replace(line2 + 79, 3, "  7");
      board.fs.AddFile("C:\\KELDRIX.LST", listing);
    }
    const std::string before = *board.fs.Content("C:\\RA\\FILES.RA");

    int code = board.Run(c.use);

    if (c.refusal.empty()) {
      EXPECT_EQ(code, 0) << c.what << board.Screen();
      // The 7 must arrive in the NotFlags, which the columns stand for under /D, and the next
      // check makes sure that the Flags did not take it.
      EXPECT_EQ(board.Areas()[0].Byte(area::kDownloadSec + area::kNotFlags), 7) << c.what;
      EXPECT_EQ(board.Areas()[0].Byte(area::kDownloadSec + area::kFlags),
                records[0].Byte(area::kDownloadSec + area::kFlags))
          << c.what;
      continue;
    }
    EXPECT_EQ(code, 1) << c.what;
    // The message runs on over the row's end.
    std::string screen;
    // Filling each row up to 80 columns restores the blanks cut from its end, so a message broken
    // at the edge of the screen can be found as one text. A row longer than 80 would make the
    // count wrap around.
    for (const std::string& row : board.ScreenRows())
      screen += row + std::string(80 - row.size(), ' ');
    EXPECT_NE(screen.find(c.refusal), std::string::npos) << c.what << board.Screen();
    // Reading the wrong half would exchange rights in every area at once, so the store has to be
    // untouched, not just reported on.
    EXPECT_EQ(*board.fs.Content("C:\\RA\\FILES.RA"), before) << c.what;
    EXPECT_FALSE(board.fs.Content("C:\\RA\\files.tmp").has_value()) << c.what;
  }
}

}  // namespace
}  // namespace keldrix::testing
