// FilePaths DOS cannot open in RENUM and in a preview: refused before the
// first FDB file moves or anything is written, or warned of where the
// directory exists; and a FileBasePath DOS cannot open, warned of by MAKE,
// USE and RENUM.
#include <gtest/gtest.h>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

std::string LineOf(const AreaRecord& r) { return BuildAreaLine(r, kArchivers, false); }

constexpr char kRefusal[] = "Area 3 has a FilePath DOS cannot open!";
constexpr char kDetail[] =
    "  line 3, FilePath (columns 195-205): PROGRAMMING is longer than a DOS name (8 characters, "
    "a dot and 3)";
constexpr char kWarning[] =
    "\xFE Area 2, FilePath (columns 195-205): DOS cannot reach C:\\FILES\\PROGRAMMING: "
    "PROGRAMMING is longer than a DOS name (8 characters, a dot and 3)";

// Areas 1 and 3 with their FDB files; the listing keeps area 1 and gives
// area 3 (to become area 2 in a renumbering) the path C:\FILES\PROGRAMMING.
struct DosReach : ::testing::Test {
  void SetUp() override {
    board.WriteAreas({Area(1, "One"), UnusedArea(2), Area(3, "Three")});
    board.AddFdbFiles(1);
    board.AddFdbFiles(3);
    board.WriteListing({ListingHeaderLine(), LineOf(Area(1, "One")),
                        LineOf(Area(3, "Three", "C:\\FILES\\PROGRAMMING\\"))});
  }

  // The screen from its first row holding `text`, rows of 80 columns joined.
  std::string ScreenFrom(std::string_view text) const {
    std::string joined;
    for (const std::string& row : board.ScreenRows()) {
      joined += row + std::string(80 - row.size(), ' ');
    }
    size_t at = joined.find(text);
    return at == std::string::npos ? std::string() : joined.substr(at);
  }

  Board board;
};

TEST_F(DosReach, RenumAndPreviewsRefuseAPathWhoseDirectoryWouldBeMadeBeforeAnythingMoves) {
  const std::vector<std::vector<std::string>> commands = {
      {"RENUM"}, {"RENUM", "/P"}, {"USE"}, {"USE", "/P"}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args.size() == 1 ? args[0] : args[0] + " " + args[1]);
    auto before = DiskState(board.fs);

    EXPECT_EQ(board.Run(args), 1) << board.Screen();

    std::vector<std::string> rows = board.ScreenRows();
    auto error = std::find(rows.begin(), rows.end(), ErrorRow(kRefusal));
    ASSERT_NE(error, rows.end()) << board.Screen();
    EXPECT_EQ(ScreenFrom(kDetail + 2).rfind(kDetail + 2, 0), 0u) << board.Screen();
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

TEST_F(DosReach, RenumAndPreviewsImportADirectoryTheBoardHasAndWarnAfterTheImport) {
  ASSERT_EQ(board.fs.MakeDirectory("C:\\FILES\\PROGRAMMING"), kDosOk);
  // USE keeps the number 3; the row then names area 3.
  const std::string use_warning = std::string(kWarning).replace(7, 1, "3");
  struct Case {
    std::vector<std::string> args;
    std::string warning;
    bool writes;
  };
  const Case cases[] = {{{"USE", "/P"}, use_warning, false},
                        {{"RENUM", "/P"}, kWarning, false},
                        {{"RENUM"}, kWarning, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() == 1 ? c.args[0] : c.args[0] + " " + c.args[1]);
    auto before = DiskState(board.fs);

    EXPECT_EQ(board.Run(c.args), 0) << board.Screen();

    EXPECT_EQ(ScreenFrom(c.warning).rfind(c.warning, 0), 0u) << board.Screen();
    if (!c.writes) {
      EXPECT_EQ(DiskState(board.fs), before);
    }
  }
  // The rows that follow the warning keep the colour of the run: /B's report.
  ASSERT_EQ(board.Run({"USE", "/B"}), 0) << board.Screen();
  std::vector<std::string> rows = board.ScreenRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].rfind("the original FILES.RA", 0) != 0) continue;
    EXPECT_EQ(board.screen().Cell(static_cast<int>(i) + 1, 1).attribute, 0x03) << board.Screen();
  }
  EXPECT_NE(board.Screen().find("the original FILES.RA"), std::string::npos) << board.Screen();
  // The renumbered area 2 keeps the path and its FDB files moved.
  ASSERT_EQ(board.Areas().size(), 2u);
  EXPECT_EQ(board.Areas()[1].String(area::kFilePath), "C:\\FILES\\PROGRAMMING\\");
  EXPECT_EQ(board.File(FdbFile("HDR", 2)), FdbText("HDR", 3));
}

TEST(DosReachOfAUtf8Listing, NamesTheNoBreakSpaceAPastedPathHolds) {
  Board board;
  board.WriteAreas({Area(1, "One")});
  // The byte-order mark tells the listing's encoding; U+00A0 is 0xFF of code page 437.
  board.WriteListing({"\xEF\xBB\xBF" + ListingHeaderLine(),
                      LineOf(Area(1, "One", "C:\\FILES\\NEW\xC2\xA0ONE\\"))});
  auto before = DiskState(board.fs);

  EXPECT_EQ(board.Run({"USE"}), 1) << board.Screen();

  std::vector<std::string> rows = board.ScreenRows();
  EXPECT_NE(
      std::find(rows.begin(), rows.end(),
                "  line 2, FilePath (columns 195-201): a no-break space (U+00A0) in the path"),
      rows.end())
      << board.Screen();
  EXPECT_EQ(DiskState(board.fs), before);
}

// MAKE, and USE and RENUM, which make FDB files below it, warn of a
// FileBasePath DOS cannot open, once.
TEST(DosReachOfTheFileBase, MakeUseAndRenumWarnOfAFileBasePathDosCannotOpen) {
  const std::string row =
      "\xFE FileBasePath of CONFIG.RA: DOS cannot reach C:\\RA\\FILEBASE01: FILEBASE01 is longer "
      "than a DOS name (8 characters, a dot and 3)";
  const std::vector<std::vector<std::string>> commands = {
      {"MAKE"}, {"USE"}, {"USE", "/P"}, {"RENUM"}, {"RENUM", "/P"}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args.size() == 1 ? args[0] : args[0] + " " + args[1]);
    Board board;
    BoardConfig config;
    config.file_base_path = "C:\\RA\\FILEBASE01\\";
    board.WriteConfig(config);
    for (const char* kind : {"HDR", "IDX", "TXT"}) {
      board.fs.AddDirectory("C:\\RA\\FILEBASE01\\" + std::string(kind));
    }
    // RENUM makes area 2 area 1, and USE makes the FDB files of area 2.
    board.WriteAreas({Area(2, "Two")});
    board.WriteListing({ListingHeaderLine(), LineOf(Area(2, "Two"))});

    ASSERT_EQ(board.Run(args), 0) << board.Screen();

    std::vector<std::string> rows = board.ScreenRows();
    std::string joined;
    for (const std::string& r : rows) joined += r + std::string(80 - r.size(), ' ');
    size_t at = joined.find(row);
    EXPECT_NE(at, std::string::npos) << board.Screen();
    EXPECT_EQ(joined.find(row, at + 1), std::string::npos) << board.Screen();
  }
}

}  // namespace
}  // namespace keldrix::testing
