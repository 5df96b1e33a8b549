// MAKE as the sysop sees it: the listing file byte for byte and the screen
// rows of a whole run against an in-memory board.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/area_fields.h"
#include "support/board.h"
#include "support/faulty_file_system.h"
#include "support/screen_console.h"

namespace keldrix::testing {
namespace {

constexpr uint8_t kCyan = 0x03;

// The header line, typed out: code page 437 box characters 0xDA, 0xC4, 0xBF.
const std::string kHeader = std::string("A#   \xDA") + std::string(14, '\xC4') + " AreaName " +
                            std::string(14, '\xC4') +
                            "\xBF  G# G1 G2 G3  DLsec LSsec ULsec "
                            " D-A D-B D-C D-D  L-A L-B L-C L-D  U-A U-B U-C U-D "
                            " 1 2 3 4 5 6 7 8 9  Cst Dev Age DL! FD!  Arc Upld Move "
                            " \xDA FilePath " +
                            std::string(28, '\xC4') + "\xBF";

// Columns 6 to 200 of the line of an unused area on a board whose RA is C:\RA.
const std::string kUnusedTail =
    "---------------[ UNUSED ]---------------"
    "   0  0  0  0      0     0     0    0   0   0   0    0   0   0   0    0   0   0   0 "
    " Y Y N N Y N N Y N    0   0   0   0   0  ZIP    0    0  C:\\RA\\         ";

void SetSecurity(AreaRecord& r, size_t block, uint16_t level, std::array<uint8_t, 4> flags,
                 std::array<uint8_t, 4> not_flags) {
  r.SetWord(block + area::kLevel, level);
  for (size_t i = 0; i < 4; ++i) {
    r.SetByte(block + area::kFlags + i, flags[i]);
    r.SetByte(block + area::kNotFlags + i, not_flags[i]);
  }
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Keeps the text of the progress row each time the cursor is sent back to
// column 1, so that every progress text can be read after the run.
class ProgressRecorder : public ScreenConsole {
 public:
  void MoveToColumn(int column) override {
    if (column == 1) snapshots.push_back(RowText(Row()));
    ScreenConsole::MoveToColumn(column);
  }
  std::vector<std::string> snapshots;
};

// A board of five areas, among them an unused one, with every listing
// column holding a value that can be told apart.
std::vector<AreaRecord> FiveAreas() {
  AreaRecord uploads = Area(1, "Uploads", "C:\\FILES\\UPLOADS\\");
  uploads.SetByte(area::kAttrib, area::kNewFileScan | area::kLongDescriptions | area::kScanUploads);
  uploads.SetWord(area::kKeepDaysDL, 30);
  uploads.SetWord(area::kKeepDaysFD, 365);
  uploads.SetWord(area::kMoveArea, 12);
  uploads.SetByte(area::kMinAge, 18);
  uploads.SetWord(area::kGroup, 1);
  uploads.SetByte(area::kAllGroups, 1);
  uploads.SetWord(area::kDefaultCost, 5);
  SetSecurity(uploads, area::kUploadSec, 30, {255, 0, 0, 7}, {9, 9, 9, 9});
  SetSecurity(uploads, area::kDownloadSec, 10, {1, 2, 3, 4}, {9, 9, 9, 9});
  SetSecurity(uploads, area::kListSec, 20, {0, 0, 0, 0}, {9, 9, 9, 9});
  uploads.SetWord(area::kAltGroup, 2);
  uploads.SetWord(area::kAltGroup + 2, 3);
  uploads.SetWord(area::kAltGroup + 4, 4);
  for (size_t i : {2, 3, 91, 100, 160}) uploads.SetByte(i, 0xEE);

  // Unused: only the empty name counts, whatever the other bytes hold.
  AreaRecord unused = Area(2, "", "C:\\OLD\\");
  unused.SetWord(area::kGroup, 77);

  AreaRecord cdrom = Area(3, "Spiele f\x81r DOS \xB3 CD-ROM", "D:\\SHARE\\");
  cdrom.SetByte(area::kDevice, 1);
  cdrom.SetByte(area::kArcType, 3);
  cdrom.SetByte(area::kAttrib, area::kCdRomArea | area::kFreeFiles);
  cdrom.SetByte(area::kAllGroups, 2);
  cdrom.SetWord(area::kGroup, 12);
  cdrom.SetWord(area::kDownloadSec + area::kLevel, 100);
  cdrom.SetWord(area::kUploadSec + area::kLevel, 65535);
  cdrom.SetWord(area::kUploadArea, 1);
  cdrom.SetWord(area::kMoveArea, 9999);

  AreaRecord two_letter_archiver = Area(12, "HA archives", "C:\\FILES\\HA\\");
  two_letter_archiver.SetByte(area::kArcType, 9);

  AreaRecord no_path = Area(13, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", "");
  no_path.SetByte(area::kArcType, 11);
  no_path.SetWord(area::kGroup, 99);
  return {uploads, unused, cdrom, two_letter_archiver, no_path};
}

const std::vector<std::string> kFiveAreasListing = {
    kHeader,
    // clang-format off
    "1    Uploads                                   "
    " 1  2  3  4     10    20    30    1   2   3   4    0   0   0   0  255   0   0   7  "
    "Y N N N Y N N Y Y    5   0  18  30 365  ZIP    0   12  C:\\FILES\\UPLOADS\\",
    "2    " + kUnusedTail,
    "3    Spiele f\x81r DOS \xB3 CD-ROM                   "
    "12  0  0  0    100     0 65535    0   0   0   0    0   0   0   0    0   0   0   0  "
    "N N Y Y N N N N N    0   1   0   0   0  LZH    1 9999  D:\\SHARE\\",
    "12   HA archives                               "
    " 0  0  0  0      0     0     0    0   0   0   0    0   0   0   0    0   0   0   0  "
    "N N N N N N N N N    0   0   0   0   0  HA     0    0  C:\\FILES\\HA\\",
    "13   ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd  "
    "99  0  0  0      0     0     0    0   0   0   0    0   0   0   0    0   0   0   0  "
    "N N N N N N N N N    0   0   0   0   0         0    0  ",
    // clang-format on
};

TEST(ExportListing, WritesTheListingOfAFewAreasByteForByte) {
  Board board;
  board.WriteAreas(FiveAreas());

  ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();

  ASSERT_EQ(kHeader.size(), 225u);
  EXPECT_EQ(board.File("KELDRIX.LST"), Crlf(kFiveAreasListing));
}

TEST(ExportListing, ShowsTheLastProgressRowAnEmptyRowAndTheClosingMessage) {
  Board board;
  board.WriteAreas(FiveAreas());

  ASSERT_EQ(board.Run({"MAKE"}), 0);

  std::vector<std::string> rows = board.ScreenRows();
  ASSERT_GE(rows.size(), 6u) << board.Screen();
  // Rows 1 to 3 are the start-up lines; the progress row shows the first 45
  // columns of the last line, the number and the name, nothing of the rest.
  EXPECT_EQ(rows[3], "13   ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], "KELDRIX.LST has been created.. 5 areas processed..");
  for (int column = 1; column <= 45; ++column) {
    EXPECT_EQ(board.screen().Cell(4, column).attribute, kCyan) << column;
  }
  for (int column = 1; column <= 50; ++column) {
    EXPECT_EQ(board.screen().Cell(6, column).attribute, kCyan) << column;
  }
  EXPECT_EQ(board.screen().Row(), 7);
}

TEST(ExportListing, NamesTheListingAsTypedInTheClosingMessage) {
  Board board;
  board.WriteAreas({Area(1, "Uploads")});

  ASSERT_EQ(board.Run({"MAKE", "my.lst"}), 0);

  EXPECT_EQ(board.ListingLines("my.lst").size(), 2u);
  EXPECT_FALSE(board.Exists("KELDRIX.LST"));
  EXPECT_NE(board.Screen().find("\nmy.lst has been created.. 1 areas processed..\n"),
            std::string::npos)
      << board.Screen();
}

TEST(ExportListing, NumbersUnusedLinesByPositionWhileTheConsoleShowsTheirAreaNum) {
  Board board;
  board.WriteAreas(
      {Area(1, "First"), Area(2, "Second"), Area(1234, "Third"), UnusedArea(0), Area(5, "Fifth")});
  ProgressRecorder console;
  keldrix::Run run(console, board.fs, board.env, {"MAKE"});

  ASSERT_EQ(RunProgram(run), 0);

  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3].substr(0, 5), "1234 ");
  EXPECT_EQ(lines[4], "4    " + kUnusedTail);
  EXPECT_EQ(lines[5].substr(0, 10), "5    Fifth");
  // One snapshot before each record's progress: the row after record 3,
  // then the row after record 4, cleared of the longer number before it.
  ASSERT_EQ(console.snapshots.size(), 5u);
  EXPECT_EQ(console.snapshots[3], "1234 Third");
  EXPECT_EQ(console.snapshots[4], "0    ---------------[ UNUSED ]---------------");
}

// FILES.RA whose records do not stand at their numbers, as CHECK /F leaves
// it when it puts the later of two records of one area behind the others:
// an UNUSED line carries its record's area, as an area line does, so that
// the listing does not name one number twice and USE takes it back.
TEST(ExportListing, TheListingOfABoardCheckFixMendedGoesBack) {
  Board board;
  board.WriteAreas({Area(1, "One", "C:\\W\\"), Area(2, "Two", "C:\\W\\"), UnusedArea(2),
                    UnusedArea(4), Area(5, "Five", "C:\\W\\")});
  board.fs.AddDirectory("C:\\W");
  for (int k : {1, 2, 5, 6}) board.AddFdbFiles(k);
  ASSERT_EQ(board.Run({"CHECK", "/F"}), 0) << board.Screen();

  ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();
  EXPECT_EQ(board.Screen().find("A# (columns 1-4)"), std::string::npos) << board.Screen();
  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "4    " + kUnusedTail);
  EXPECT_EQ(lines[4].substr(0, 9), "5    Five");
  EXPECT_EQ(lines[5], "6    " + kUnusedTail);

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();
  std::vector<AreaRecord> areas = board.Areas();
  ASSERT_EQ(areas.size(), 6u);
  for (uint16_t k = 0; k < 6; ++k) EXPECT_EQ(areas[k].Word(area::kAreaNum), k + 1);
  EXPECT_EQ(areas[4].String(area::kAreaName), "Five");
}

class SmallListing : public ::testing::TestWithParam<const char*> {};

TEST_P(SmallListing, LeavesOutUnusedAreasSoColumnOneShowsGaps) {
  Board board;
  board.WriteAreas(
      {Area(1, "First"), UnusedArea(2), UnusedArea(3), Area(4, "Fourth"), Area(9, " ")});

  ASSERT_EQ(board.Run({"MAKE", GetParam()}), 0);

  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], kHeader);
  EXPECT_EQ(lines[1].substr(0, 10), "1    First");
  EXPECT_EQ(lines[2].substr(0, 11), "4    Fourth");
  // A name of one blank is a used area: an area line, not an UNUSED line.
  EXPECT_EQ(lines[3].substr(0, 49), std::string("9").append(47, ' ').append("0"));
  EXPECT_EQ(lines[3].size(), 185u + 9u);
  EXPECT_NE(board.Screen().find("KELDRIX.LST has been created.. 3 areas processed.."),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Export, SmallListing, ::testing::Values("/S", "/SMALL", "/small"));

TEST(ExportListing, WritesANameOfOneBlankAsAnAreaLine) {
  Board board;
  board.WriteAreas({Area(1, " ", "C:\\FILES\\")});

  ASSERT_EQ(board.Run({"MAKE"}), 0);

  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(
      lines[1],
      "1    " + std::string(42, ' ') +
          " 0  0  0  0      0     0     0    0   0   0   0    0   0   0   0    0   0   0   0  "
          "N N N N N N N N N    0   0   0   0   0  ZIP    0    0  C:\\FILES\\");
}

struct FlagCase {
  const char* name;
  std::vector<std::string> args;
  const char* flag_columns;  // columns 80 to 130
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class FlagGroup : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagGroup, CarriesOneFlagGroupWithAnUnchangedHeader) {
  Board board;
  AreaRecord r = Area(1, "Flags");
  SetSecurity(r, area::kDownloadSec, 0, {0, 0, 0, 0}, {1, 2, 3, 4});
  SetSecurity(r, area::kListSec, 0, {10, 11, 12, 13}, {5, 6, 7, 8});
  SetSecurity(r, area::kUploadSec, 0, {100, 101, 102, 103}, {9, 10, 11, 255});
  board.WriteAreas({r});

  ASSERT_EQ(board.Run(GetParam().args), 0);

  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], kHeader);
  EXPECT_EQ(lines[1].substr(79, 51), GetParam().flag_columns);
}

INSTANTIATE_TEST_SUITE_P(
    Export, FlagGroup,
    ::testing::Values(
        FlagCase{"Flags", {"MAKE"}, "  0   0   0   0   10  11  12  13  100 101 102 103  "},
        FlagCase{"NotFlags", {"MAKE", "/D"}, "  1   2   3   4    5   6   7   8    9  10  11 255  "},
        FlagCase{"NotFlagsLongOption",
                 {"MAKE", "/deflag"},
                 "  1   2   3   4    5   6   7   8    9  10  11 255  "}),
    [](const auto& info) { return std::string(info.param.name); });

struct OverlongCase {
  const char* name;
  size_t offset;
  uint16_t value;
  bool is_byte;
  size_t column;           // where the value starts
  std::string from_there;  // the line from that column on
};

void PrintTo(const OverlongCase& c, std::ostream* os) { *os << c.name; }

class OverlongValue : public ::testing::TestWithParam<OverlongCase> {};

TEST_P(OverlongValue, IsWrittenWholeAndMovesTheRestOfTheLine) {
  const OverlongCase& c = GetParam();
  Board board;
  AreaRecord r = Area(7, "Wide", "C:\\W\\");
  if (c.is_byte) {
    r.SetByte(c.offset, static_cast<uint8_t>(c.value));
  } else {
    r.SetWord(c.offset, c.value);
  }
  board.WriteAreas({r});

  ASSERT_EQ(board.Run({"MAKE"}), 0);

  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(c.column - 1), c.from_there);
}

INSTANTIATE_TEST_SUITE_P(
    Export, OverlongValue,
    ::testing::Values(
        OverlongCase{
            "FiveDigitAreaNum", area::kAreaNum, 12345, false, 1,
            "12345 Wide" + std::string(38, ' ') +
                " 0  0  0  0      0     0     0    0   0   0   0    0   0   0   0    0   0   0"
                "   0  N N N N N N N N N    0   0   0   0   0  ZIP    0    0  C:\\W\\"},
        OverlongCase{
            "GroupOfThreeDigits", area::kGroup, 100, false, 48,
            "100  0  0  0      0     0     0    0   0   0   0    0   0   0   0    0   0   0"
            "   0  N N N N N N N N N    0   0   0   0   0  ZIP    0    0  C:\\W\\"},
        OverlongCase{"CostOfFiveDigits", area::kDefaultCost, 12345, false, 150,
                     "12345   0   0   0   0  ZIP    0    0  C:\\W\\"},
        OverlongCase{"KeepDaysOfFourDigits", area::kKeepDaysFD, 1000, false, 166,
                     "1000  ZIP    0    0  C:\\W\\"},
        OverlongCase{"MoveAreaOfFiveDigits", area::kMoveArea, 65535, false, 180, "65535  C:\\W\\"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WarningCase {
  const char* name;
  std::vector<AreaRecord> records;
  std::vector<std::string> warnings;  // the rows behind the closing message
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

std::vector<WarningCase> WarningCases() {
  const AreaRecord wide = Area(7, "Wide", "C:\\W\\");
  const std::string name_with_ctrl_z = std::string("Wi\x1A") + "de";
  return {
      {"GroupOfThreeDigits",
       {Changed(wide, area::kGroup, 100)},
       {"Area 7, G# (columns 48-49): 100 is too wide for its column"}},
      {"CostOfFourDigits",
       {Changed(wide, area::kDefaultCost, 1000)},
       {"Area 7, Cst (columns 150-152): 1000 is too wide for its column"}},
      {"KeepDaysOfFourDigits",
       {Changed(wide, area::kKeepDaysDL, 3650)},
       {"Area 7, DL! (columns 162-164): 3650 is too wide for its column"}},
      {"UploadAreaOfFiveDigits",
       {Changed(wide, area::kUploadArea, 10000)},
       {"Area 7, Upld (columns 175-178): 10000 is too wide for its column"}},
      {"TwoFaultsInOneLine",
       {Changed(Changed(wide, area::kAltGroup + 4, 250), area::kKeepDaysFD, 1000)},
       {"Area 7, G3 (columns 57-58): 250 is too wide for its column, and 1 more"}},
      {"AreaNumOfFiveDigits",
       {Changed(wide, area::kAreaNum, 12345)},
       {"Area 12345, A# (columns 1-4): 12345 is too wide for its column"}},
      // A record numbered 0 is the area of its position.
      {"AreaNumZeroBehindSeven",
       {wide, Changed(wide, area::kAreaNum, 0)},
       {"Area 2, A# (columns 1-4): 2 is not above 7, the number of the line before"}},
      {"AreaNumsNotAscending",
       {wide, Area(5, "Five"), Area(9, "Nine"), Area(9, "Nine again")},
       {"Area 5, A# (columns 1-4): 5 is not above 7, the number of the line before",
        "Area 9, A# (columns 1-4): 9 is not above 9, the number of the line before"}},
      {"NameHoldingCtrlZ",
       {Area(7, name_with_ctrl_z, "C:\\W\\")},
       {"Area 7, AreaName (columns 6-45): the byte 0x1A at column 8 breaks the line"}},
      {"NameHoldingCr",
       {Area(7, "Wide\r", "C:\\W\\")},
       {"Area 7, AreaName (columns 6-45): the byte 0x0D at column 10 breaks the line"}},
      {"NameHoldingLf",
       {Area(7, "\nWide", "C:\\W\\")},
       {"Area 7, AreaName (columns 6-45): the byte 0x0A at column 6 breaks the line"}},
      {"NameHoldingNul",
       {Area(7, std::string("Wi\0de", 5), "C:\\W\\")},
       {"Area 7, AreaName (columns 6-45): a NUL byte (0x00) at column 8 breaks the line"}},
      {"PathHoldingCr",
       {Area(7, "Wide", "C:\\W\r\\")},
       {"Area 7, FilePath (columns 186-225): the byte 0x0D at column 190 breaks the line, and 1 "
        "more"}},
      // USE would make these directories under names DOS cannot open.
      {"PathWithABlank",
       {Area(7, "Wide", "C:\\FILES\\MY GAMES\\")},
       {"Area 7, FilePath (columns 195-202): DOS cannot reach C:\\FILES\\MY GAMES: a blank in MY "
        "GAMES, DOS names hold none"}},
      {"PathNamingADevice",
       {wide, Area(8, "Printer", "c:\\lpt1\\")},
       {"Area 8, FilePath (columns 189-192): DOS cannot reach c:\\lpt1: lpt1 is a DOS device"}},
      {"NameHoldingTab",
       {Area(7, "Wi\tde", "C:\\W\\")},
       {"Area 7, AreaName (columns 6-45): a tab (0x09) at column 8 breaks the line"}},
  };
}

class MakeWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(MakeWarning, FollowsTheClosingMessageInErrorColoursAndUseRefusesTheListing) {
  const WarningCase& c = GetParam();
  Board board;
  board.WriteAreas(c.records);
  std::string files_ra = board.File("C:\\RA\\FILES.RA");

  ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();

  std::vector<std::string> rows = board.ScreenRows();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  size_t closing = rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].find(" has been created.. ") != std::string::npos) closing = i;
  }
  ASSERT_LT(closing, rows.size()) << board.Screen();
  std::string expected;
  for (const std::string& warning : c.warnings) {
    expected += "\xFE " + warning;
    expected += std::string((80 - expected.size() % 80) % 80, ' ');
  }
  while (!expected.empty() && expected.back() == ' ') expected.pop_back();
  // A warning may fill more than one row of 80 columns; the screen keeps no
  // trailing blanks of a row, so the rows are compared as one padded text.
  std::string joined;
  for (size_t i = closing + 1; i < rows.size(); ++i) {
    joined += rows[i] + std::string(80 - rows[i].size(), ' ');
  }
  while (!joined.empty() && joined.back() == ' ') joined.pop_back();
  EXPECT_EQ(joined, expected) << board.Screen();
  int first = static_cast<int>(closing) + 2;
  EXPECT_EQ(board.screen().Cell(first, 1).attribute, 0x8C);
  EXPECT_EQ(board.screen().Cell(first, 3).attribute, 0x0C);

  // What was warned of is what USE refuses; the board stays as it was.
  EXPECT_EQ(board.Run({"USE"}), 1) << board.Screen();
  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra);
}

INSTANTIATE_TEST_SUITE_P(Export, MakeWarning, ::testing::ValuesIn(WarningCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A store written without numbers: each record is the area of its position,
// for MAKE as for USE, so the unedited listing comes back.
TEST(ExportListing, NumbersARecordOf0ByItsPositionSoUseTakesTheListingBack) {
  Board board;
  std::vector<AreaRecord> records = {Area(0, "One", "C:\\W\\"), UnusedArea(0),
                                     Area(0, "Three", "C:\\W\\")};
  board.WriteAreas(records);

  ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();
  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].substr(0, 8), "1    One");
  EXPECT_EQ(lines[2].substr(0, 5), "2    ");
  EXPECT_EQ(lines[3].substr(0, 10), "3    Three");
  EXPECT_EQ(board.Screen().find("A# (columns 1-4)"), std::string::npos) << board.Screen();

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();
  std::vector<AreaRecord> areas = board.Areas();
  ASSERT_EQ(areas.size(), 3u);
  for (uint16_t k = 0; k < 3; ++k) {
    EXPECT_EQ(areas[k].Word(area::kAreaNum), k + 1);
    EXPECT_EQ(areas[k].String(area::kAreaName), records[k].String(area::kAreaName));
  }
}

TEST(ExportListing, WritesOnlyTheHeaderForAnEmptyFilesRa) {
  Board board;

  ASSERT_EQ(board.Run({"MAKE"}), 0);

  EXPECT_EQ(board.File("KELDRIX.LST"), kHeader + "\r\n");
  std::vector<std::string> rows = board.ScreenRows();
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], "KELDRIX.LST has been created.. 0 areas processed..");
}

TEST(ExportListing, KeepsTheListingItReplacesAsBak) {
  struct Case {
    const char* listing;
    const char* kept_as;
    const char* old_bak;  // a backup already there, or null
  };
  const Case cases[] = {
      {"KELDRIX.LST", "KELDRIX.BAK", nullptr},
      {"my.lst", "my.BAK", "an older backup"},
      {"C:\\FILES\\AREAS", "C:\\FILES\\AREAS.BAK", nullptr},
      {"C:\\MY.DIR\\AREAS", "C:\\MY.DIR\\AREAS.BAK", nullptr},
      // A name of two dots is one of the host's (on a drive of the board
      // DOS could not open it): its last extension makes way for BAK.
      {"areas.v2.lst", "areas.v2.BAK", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listing);
    Board board;
    board.fs.AddDirectory("C:\\MY.DIR");
    board.WriteAreas({Area(1, "Uploads")});
    const std::string edited = Crlf({kHeader, "1    Edited but not imported yet"});
    board.fs.AddFile(c.listing, edited);
    if (c.old_bak != nullptr) board.fs.AddFile(c.kept_as, c.old_bak);

    ASSERT_EQ(board.Run({"MAKE", c.listing}), 0) << board.Screen();

    EXPECT_EQ(board.File(c.kept_as), edited);
    EXPECT_EQ(board.ListingLines(c.listing).size(), 2u);
    EXPECT_NE(board.File(c.listing), edited);
    std::vector<std::string> rows = board.ScreenRows();
    ASSERT_GE(rows.size(), 7u) << board.Screen();
    EXPECT_EQ(rows[5], std::string(c.listing) + " has been created.. 1 areas processed..");
    EXPECT_EQ(rows[6],
              "- the previous " + std::string(c.listing) + " has been kept as " + c.kept_as);
    EXPECT_EQ(board.screen().Cell(7, 1).attribute, kCyan);
  }
}

// The backup is the old listing itself under a second name where the disk
// has them, and a copy where it has none; a backup that a stopped run left
// as a second name of the listing is no listing that is its own backup, and
// a temporary a stopped run left is left alone.
TEST(ExportListing, KeepsTheListingByASecondNameWhereTheDiskHasThem) {
  struct Case {
    const char* name;
    bool disk_has_links;
    bool leftover;            // KELDRIX.BAK.kx~ left by a stopped run
    bool bak_is_the_listing;  // KELDRIX.BAK a second name of KELDRIX.LST
    bool linked;              // whether the backup is the old file itself
  };
  const Case cases[] = {
      {"SecondName", true, false, false, true},
      {"DiskWithoutLinks", false, false, false, false},
      {"LeftoverTemporary", true, true, false, true},
      {"StoppedAfterTheLink", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.WriteAreas({Area(1, "Uploads")});
    const std::string edited = Crlf({kHeader, "1    Edited but not imported yet"});
    board.fs.AddFile("KELDRIX.LST", edited);
    // A third name of the old listing, to tell the old file from a copy.
    ASSERT_EQ(board.fs.Link("KELDRIX.LST", "C:\\OLD.LST"), kDosOk);
    if (c.bak_is_the_listing) {
      ASSERT_EQ(board.fs.Link("KELDRIX.LST", "KELDRIX.BAK"), kDosOk);
    }
    if (c.leftover) board.fs.AddFile("KELDRIX.BAK.kx~", "left");
    if (!c.disk_has_links) board.fs.SetLinksSupported(false);

    ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();

    EXPECT_EQ(board.File("KELDRIX.BAK"), edited);
    EXPECT_EQ(board.fs.SameFile("KELDRIX.BAK", "C:\\OLD.LST"), c.linked);
    EXPECT_EQ(board.ListingLines("KELDRIX.LST").size(), 2u);
    EXPECT_EQ(board.File("C:\\OLD.LST"), edited);
    EXPECT_NE(board.Screen().find("- the previous KELDRIX.LST has been kept as KELDRIX.BAK"),
              std::string::npos)
        << board.Screen();
    // Only the temporary of the stopped run is left, as it was.
    for (const std::string& name : board.fs.List()) {
      if (name.find("kx~") == std::string::npos) continue;
      EXPECT_TRUE(c.leftover) << name;
      EXPECT_EQ(board.File(name), "left") << name;
    }
  }
}

TEST(ExportListing, KeepsNoBackupWhenThereWasNoListing) {
  Board board;
  board.WriteAreas({Area(1, "Uploads")});

  ASSERT_EQ(board.Run({"MAKE"}), 0);

  EXPECT_FALSE(board.Exists("KELDRIX.BAK"));
  EXPECT_EQ(board.Screen().find("previous"), std::string::npos) << board.Screen();
}

TEST(ExportListing, RefusesAListingThatIsItsOwnBackupBeforeAnythingIsWritten) {
  Board board;
  board.WriteAreas({Area(1, "Uploads")});
  board.fs.AddFile("AREAS.BAK", "edits");

  EXPECT_EQ(board.Run({"MAKE", "areas.bak"}), 1);

  EXPECT_NE(board.Screen().find("Error: areas.bak would replace its own backup, name the listing "
                                "otherwise!"),
            std::string::npos)
      << board.Screen();
  EXPECT_EQ(board.File("AREAS.BAK"), "edits");
  EXPECT_EQ(board.fs.List().size(), Board().fs.List().size() + 1);
  // A first listing of that name has nothing to keep.
  board.fs.Erase("AREAS.BAK");
  EXPECT_EQ(board.Run({"MAKE", "areas.bak"}), 0) << board.Screen();
  EXPECT_EQ(board.ListingLines("AREAS.BAK").size(), 2u);
}

// A listing, or its backup, that the sysop made read-only is not replaced:
// the run is refused before the new listing is written, and leaves the
// older backup as it was and no temporary behind.
TEST(ExportListing, LeavesAReadOnlyListingOrBackupAndNoTemporary) {
  struct Case {
    const char* name;
    const char* read_only;
    int exit_code;
    std::string shown;
  };
  const Case cases[] = {
      {"ReadOnlyListing", "KELDRIX.LST", 1,
       "Error: KELDRIX.LST may not be written, no listing has been made!"},
      {"ReadOnlyBackup", "KELDRIX.BAK", 1,
       "Error: KELDRIX.BAK may not be written, no listing has been made!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.WriteAreas({Area(1, "Uploads")});
    board.fs.AddFile("KELDRIX.LST", Crlf({kHeader, "1    Edited but not imported yet"}));
    board.fs.AddFile("KELDRIX.BAK", "an older backup");
    board.fs.SetAttributes(c.read_only, kAttrReadOnly);
    const auto before = DiskState(board.fs);

    EXPECT_EQ(board.Run({"MAKE"}), c.exit_code);

    // The screen, and the line of a runtime error on standard output.
    std::string shown = board.Screen();
    for (const std::string& line : board.screen().stdout_lines()) shown += "\n" + line;
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    EXPECT_TRUE(DiskState(board.fs) == before) << shown;
  }
}

// A disk that fills up at any point of MAKE, with second names or without
// (the backup then a copy): the old listing and its older backup stand as
// they were and no temporary is left; with room enough the listing is made.
TEST(ExportListing, AFullDiskAnywhereLeavesTheListingAsItWas) {
  for (bool links : {true, false}) {
    bool made = false;
    for (uint64_t room = 0; !made && room < 20000; room += 16) {
      SCOPED_TRACE((links ? "second names, room " : "copies, room ") + std::to_string(room));
      Board board;
      board.WriteAreas({Area(1, "Uploads"), Area(2, "Games")});
      board.fs.AddFile("KELDRIX.LST", Crlf({kHeader, "1    Edited but not imported yet"}));
      board.fs.AddFile("KELDRIX.BAK", "an older backup");
      board.fs.SetLinksSupported(links);
      const auto before = DiskState(board.fs);
      board.fs.SetDiskSpace(board.fs.UsedSpace() + room);

      int code = board.Run({"MAKE"});
      made = code == 0;
      if (made) break;
      ASSERT_EQ(code, 101) << board.Screen();
      ASSERT_TRUE(DiskState(board.fs) == before) << board.Screen();
    }
    EXPECT_TRUE(made);
  }
}

// A MAKE stopped by a runtime error says what became of the listing: the
// old one stands (and is kept as KELDRIX.BAK where that was done before the
// stop), or none has been made; no temporary is left.
TEST(ExportListing, AStoppedMakeSaysTheListingStandsAsBefore) {
  struct Case {
    const char* name;
    bool listing_before;
    bool full_disk;  // else the rename over the listing fails
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"a full disk",
       true,
       true,
       {"Runtime error 101 at write KELDRIX.LST.kx~.", "- KELDRIX.LST stands as before"}},
      {"a full disk, no listing before",
       false,
       true,
       {"Runtime error 101 at write KELDRIX.LST.kx~.", "- KELDRIX.LST has not been made"}},
      {"the rename over the listing",
       true,
       false,
       {"Runtime error 005 at rename KELDRIX.LST.kx~.",
        "- KELDRIX.LST stands as before, and is kept as KELDRIX.BAK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.WriteAreas({Area(1, "Uploads"), Area(2, "Games")});
    const std::string old_listing = Crlf({kHeader, "1    Edited but not imported yet"});
    if (c.listing_before) board.fs.AddFile("KELDRIX.LST", old_listing);
    if (c.full_disk) board.fs.SetDiskSpace(board.fs.UsedSpace());
    FaultyFileSystem faulty(board.fs);
    if (!c.full_disk) faulty.FailRenameOf("KELDRIX.LST.kx~", kDosAccessDenied);
    ScreenConsole console;
    keldrix::Run run(console, faulty, board.env, {"MAKE"});

    EXPECT_NE(RunProgram(run), 0);

    EXPECT_EQ(console.stdout_lines(), c.told);
    EXPECT_EQ(board.fs.Content("KELDRIX.LST"),
              c.listing_before ? std::optional<std::string>(old_listing) : std::nullopt);
    EXPECT_FALSE(board.Exists("KELDRIX.LST.kx~"));
  }
}

class PartialRecord : public ::testing::TestWithParam<size_t> {};

TEST_P(PartialRecord, StopsWithReadError100) {
  Board board;
  std::string bytes = FilesRaBytes({Area(1, "Whole"), Area(2, "Cut short")});
  bytes.resize(GetParam());
  board.fs.AddFile("C:\\RA\\FILES.RA", bytes);

  EXPECT_EQ(board.Run({"MAKE"}), 100);

  const std::vector<std::string>& out = board.screen().stdout_lines();
  // The rows below give the size found and the sizes a whole store has,
  // then say where to learn what is wrong with it, and that no listing is
  // made.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].rfind("Runtime error 100 at ", 0), 0u) << out[0];
  EXPECT_EQ(out[0].back(), '.');
  const std::map<size_t, std::string> sizes = {
      {1, "1 byte long, its records of 168 bytes make 0 bytes or 168 bytes"},
      {167, "167 bytes long, its records of 168 bytes make 0 bytes or 168 bytes"},
      {169, "169 bytes long, its records of 168 bytes make 168 bytes or 336 bytes"},
      {335, "335 bytes long, its records of 168 bytes make 168 bytes or 336 bytes"}};
  EXPECT_EQ(out[1], "FILES.RA is " + sizes.at(GetParam()));
  EXPECT_EQ(out[2], "- run keldrix CHECK for a report");
  EXPECT_EQ(out[3], "- KELDRIX.LST has not been made");
  EXPECT_EQ(board.Screen().find("has been created"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Export, PartialRecord, ::testing::Values(1, 167, 168 + 1, 2 * 168 - 1));

}  // namespace
}  // namespace keldrix::testing
