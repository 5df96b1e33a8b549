#include "shell/board_lock.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/listing_layout.h"
#include "support/board.h"
#include "util/file.h"

namespace keldrix::testing {
namespace {

const std::string kRefusal =
    "\xFE Error: another KELDRIX run is using this board, try again when it ends!";

std::map<std::string, std::optional<std::string>> DiskState(const MemoryFileSystem& fs) {
  std::map<std::string, std::optional<std::string>> state;
  for (const std::string& name : fs.List()) state[name] = fs.Content(name);
  return state;
}

// A board of two areas with a listing of them, and an import's temporary
// as another run would have it while it works.
Board BoardInUse() {
  Board board;
  board.WriteAreas({Area(1, "Uploads"), Area(2, "Games")});
  EXPECT_EQ(board.Run({"MAKE"}), 0) << board.Screen();
  board.fs.AddFile("C:\\RA\\files.tmp", "the other run's records");
  return board;
}

// What another run holds while a run starts, and which commands it lets through.
TEST(BoardLock, ARunTheHeldLockDoesNotAllowStopsAtOnceAndWritesNothing) {
  struct Case {
    LockMode held;
    std::vector<std::string> args;
    bool refused;
  };
  const Case cases[] = {
      {LockMode::kExclusive, {"USE"}, true},  {LockMode::kExclusive, {"RENUM"}, true},
      {LockMode::kExclusive, {"MAKE"}, true}, {LockMode::kShared, {"USE", "/B"}, true},
      {LockMode::kShared, {"RENUM"}, true},   {LockMode::kShared, {"MAKE", "other.lst"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] +
                 (c.held == LockMode::kShared ? " beside an export" : " beside an import"));
    Board board = BoardInUse();
    File other = File::Open(board.fs, "C:\\RA\\KELDRIX.LCK", OpenMode::kReadOnly);
    ASSERT_EQ(other.TryLock(c.held), kDosOk);
    const auto before = DiskState(board.fs);

    int exit_code = board.Run(c.args);
    if (c.refused) {
      EXPECT_EQ(exit_code, 1);
      EXPECT_EQ(board.ScreenRows(), (std::vector<std::string>{kRefusal, ""}));
      EXPECT_EQ(DiskState(board.fs), before);
    } else {
      EXPECT_EQ(exit_code, 0) << board.Screen();
      EXPECT_EQ(board.ListingLines("other.lst").size(), 3u);
      EXPECT_EQ(board.File("C:\\RA\\files.tmp"), "the other run's records");
    }
    // The lock of the refused or finished run is let go; the other's holds.
    other.Close();
    EXPECT_EQ(board.Run({"USE"}), 0) << board.Screen();
  }
}

// A sysop deletes keldrix.lck as a stale file while another run holds it:
// the run started then makes the lock file anew and still finds the board
// taken, by the lock the other run holds on RaPath itself.
TEST(BoardLock, ALockFileDeletedWhileARunHoldsItStillKeepsTheBoard) {
  struct Case {
    LockMode held;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {LockMode::kExclusive, {"USE"}},
      {LockMode::kExclusive, {"MAKE"}},
      {LockMode::kShared, {"RENUM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Board board = BoardInUse();
    File other = File::Open(board.fs, "C:\\RA\\keldrix.lck", OpenMode::kReadOnly);
    ASSERT_EQ(other.TryLock(c.held), kDosOk);
    File other_directory;
    ASSERT_EQ(File::TryOpenDirectory(board.fs, "C:\\RA\\.", &other_directory), kDosOk);
    ASSERT_EQ(other_directory.TryLock(c.held), kDosOk);
    ASSERT_EQ(board.fs.Erase("C:\\RA\\keldrix.lck"), kDosOk);
    const auto before = DiskState(board.fs);

    EXPECT_EQ(board.Run(c.args), 1);
    EXPECT_EQ(board.ScreenRows(), (std::vector<std::string>{kRefusal, ""}));
    auto after = DiskState(board.fs);
    EXPECT_EQ(after.erase("C:\\RA\\keldrix.lck"), 1u);
    EXPECT_EQ(after, before);
  }
}

TEST(BoardLock, IsLetGoWhenARunEndsHoweverItEnds) {
  Board board = BoardInUse();
  board.fs.Erase("C:\\RA\\files.tmp");
  const std::vector<std::vector<std::string>> runs = {
      {"USE"}, {"USE", "missing.lst"}, {"MAKE"}, {"RENUM"}, {"USE", "/B"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0]);
    board.Run(args);
    File after = File::Open(board.fs, "C:\\RA\\keldrix.lck", OpenMode::kReadOnly);
    EXPECT_EQ(after.TryLock(LockMode::kExclusive), kDosOk);
  }
  EXPECT_EQ(board.fs.OpenFileCount(), 0u);
}

TEST(BoardLock, TheFirstRunMakesTheLockFileEmpty) {
  for (const char* command : {"USE", "MAKE"}) {
    SCOPED_TRACE(command);
    Board board = BoardInUse();
    board.fs.Erase("C:\\RA\\files.tmp");
    board.fs.Erase("C:\\RA\\keldrix.lck");
    EXPECT_EQ(board.Run({command}), 0) << board.Screen();
    EXPECT_EQ(board.fs.Content("C:\\RA\\keldrix.lck"), "");
  }
}

TEST(BoardLock, AReadOnlyLockFileLocksAllTheSame) {
  Board board = BoardInUse();
  board.fs.SetAttributes("C:\\RA\\keldrix.lck", kAttrReadOnly);
  File other = File::Open(board.fs, "C:\\RA\\keldrix.lck", OpenMode::kReadOnly);
  ASSERT_EQ(other.TryLock(LockMode::kShared), kDosOk);
  EXPECT_EQ(board.Run({"USE"}), 1);
  EXPECT_EQ(board.ScreenRows(), (std::vector<std::string>{kRefusal, ""}));
  other.Close();
  board.fs.Erase("C:\\RA\\files.tmp");
  EXPECT_EQ(board.Run({"USE"}), 0) << board.Screen();
}

}  // namespace
}  // namespace keldrix::testing
