// Files another program holds open without sharing their deletion (the BBS
// on Windows): RENUM refuses before it moves anything, a hold that comes
// while it moves is undone, and USE puts FILES.RA back; each names the file
// held, not a permission.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/run.h"
#include "support/board.h"
#include "support/faulty_file_system.h"
#include "support/screen_console.h"

namespace keldrix::testing {
namespace {

std::string HeldRow(const std::string& name) {
  return name + " is open in another program, the BBS perhaps: try again when it is closed";
}

// The rows a line fills on the screen of 80 columns, trailing blanks removed.
std::vector<std::string> ScreenRowsOf(const std::string& line) {
  std::vector<std::string> rows;
  for (size_t begin = 0; begin < line.size(); begin += 80) {
    std::string row = line.substr(begin, 80);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

// The last rows of RENUM's refusal of a held file, a blank row behind them.
std::vector<std::string> RefusalRows(const std::string& held) {
  std::vector<std::string> expected =
      ScreenRowsOf(ErrorRow(held + " cannot be renamed now, nothing has been renumbered!"));
  for (const std::string& row : ScreenRowsOf("  " + HeldRow(held))) expected.push_back(row);
  expected.push_back("");
  return expected;
}

std::vector<std::string> LastRows(const std::vector<std::string>& rows, size_t count) {
  return std::vector<std::string>(
      rows.end() - static_cast<std::ptrdiff_t>(std::min(count, rows.size())), rows.end());
}

struct HeldFilesTest : ::testing::Test {
  Board board = BoardSwappingTwoAreas();
};

TEST_F(HeldFilesTest, RenumRefusesAHeldFileBeforeItMovesAnything) {
  for (const char* held : {"C:\\RA\\FDB\\TXT\\FDB3.TXT", "C:\\RA\\FDB\\HDR\\FDB2.HDR",
                           "C:\\RA\\FILES.RA", "C:\\RA\\FILES.RDX", "KELDRIX.LST"}) {
    SCOPED_TRACE(held);
    auto before = DiskState(board.fs);
    board.fs.SetHeld(held, true);

    EXPECT_EQ(board.Run({"RENUM"}), 1);
    std::vector<std::string> expected = RefusalRows(held);
    EXPECT_EQ(LastRows(board.ScreenRows(), expected.size()), expected) << board.Screen();
    EXPECT_EQ(DiskState(board.fs), before);
    board.fs.SetHeld(held, false);
  }
  // Let go of, the files are renumbered.
  EXPECT_EQ(board.Run({"RENUM"}), 0) << board.Screen();
  EXPECT_EQ(board.File(FdbFile("TXT", 2)), FdbText("TXT", 3));
}

// The preview asks the disk as the run does: it shows the same refusal.
TEST_F(HeldFilesTest, ThePreviewOfRenumShowsTheRefusalOfAHeldFile) {
  auto before = DiskState(board.fs);
  const std::string held = "C:\\RA\\FDB\\TXT\\FDB3.TXT";
  board.fs.SetHeld(held, true);

  EXPECT_EQ(board.Run({"RENUM", "/P"}), 1);
  std::vector<std::string> expected = RefusalRows(held);
  EXPECT_EQ(LastRows(board.ScreenRows(), expected.size()), expected) << board.Screen();
  EXPECT_EQ(DiskState(board.fs), before);
}

// The BBS opens an FDB file after RENUM has tested it: the moves made are
// undone, and the stop names the file as held.
TEST_F(HeldFilesTest, AHoldThatComesWhileRenumMovesIsUndone) {
  auto before = DiskState(board.fs);
  FaultyFileSystem faulty(board.fs);
  faulty.FailRenameOf("TXT\\FDB2.QVR", kDosSharingViolation);
  ScreenConsole console;
  keldrix::Run run(console, faulty, board.env, {"RENUM"});

  EXPECT_EQ(RunProgram(run), 5);
  EXPECT_EQ(console.stdout_lines(),
            (std::vector<std::string>{
                "Runtime error 005 at rename C:\\RA\\FDB\\TXT\\FDB2.QVR.",
                HeldRow("C:\\RA\\FDB\\TXT\\FDB2.QVR"),
                "- nothing has been changed, the FDB files and the listing are as before"}));
  EXPECT_EQ(DiskState(board.fs), before);
}

// USE renames no FDB file: a held one is no matter to it. FILES.RA held
// stops the replacement, which puts both files back, and names FILES.RA.
TEST_F(HeldFilesTest, UseNamesAHeldFilesRaAndLeavesTheBoardAsItWas) {
  ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();
  board.fs.SetHeld(FdbFile("TXT", 2), true);
  EXPECT_EQ(board.Run({"USE"}), 0) << board.Screen();
  board.fs.SetHeld(FdbFile("TXT", 2), false);
  for (std::vector<std::string> args : {std::vector<std::string>{"USE"}, {"USE", "/B"}}) {
    SCOPED_TRACE(args.back());
    auto before = DiskState(board.fs);
    board.fs.SetHeld("C:\\RA\\FILES.RA", true);

    EXPECT_EQ(board.Run(args), 5);
    EXPECT_EQ(board.screen().stdout_lines(),
              (std::vector<std::string>{
                  "Runtime error 005 at rename C:\\RA\\files.tmp.", HeldRow("C:\\RA\\FILES.RA"),
                  "- FILES.RA and FILES.RDX stand as before", "- C:\\RA\\files.tmp has been erased",
                  "- C:\\RA\\rdx.tmp has been erased"}));
    board.fs.SetHeld("C:\\RA\\FILES.RA", false);
    // What USE keeps of the files it replaces stands beside them as they
    // are; the new files that took no place are erased, as the rows say.
    for (const char* kept : {"C:\\RA\\FILESRA.BAK", "C:\\RA\\FILESRDX.BAK", "C:\\RA\\FILESRA.QVR",
                             "C:\\RA\\FILESRDX.QVR"}) {
      if (board.Exists(kept) && !before.count(kept)) board.fs.Erase(kept);
    }
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

}  // namespace
}  // namespace keldrix::testing
