// Runs the real program twice at the same moment on one board, many times
// over: the board lock lets one import through and refuses the other, and
// FILES.RA is always the whole import of one listing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "support/board.h"
#include "support/host_board.h"
#include "support/host_files.h"

namespace keldrix::testing {
namespace {

namespace fs = std::filesystem;

// Enough areas that a run lasts long enough for the other to start meanwhile.
constexpr int kAreas = 9000;
constexpr int kRounds = 50;

class ConcurrentRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keldrix-both-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::vector<AreaRecord> records;
    for (int k = 1; k <= kAreas; ++k) records.push_back(Area(static_cast<uint16_t>(k), "Area"));
    files_ra_ = FilesRaBytes(records);
    WriteHostFile(Ra() / "CONFIG.RA", ConfigRaBytes(BoardConfig()));
    for (const char* kind : {"HDR", "IDX", "TXT"}) fs::create_directories(Ra() / "FDB" / kind);
    fs::create_directories(root_ / "c" / "FILES");
    // Two listings that give every area a name of their own.
    for (const char* name : {"A", "B"}) {
      std::string listing = ListingHeaderLine() + "\r\n";
      for (int k = 1; k <= kAreas; ++k) {
        AreaRecord r = Area(static_cast<uint16_t>(k), std::string("Listing ") + name);
        listing += BuildAreaLine(r, BoardConfig().archivers, false) + "\r\n";
      }
      WriteHostFile(root_ / (std::string(name) + ".LST"), listing);
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Ra() const { return root_ / "c" / "RA"; }

  void ResetBoard() {
    WriteHostFile(Ra() / "FILES.RA", files_ra_);
    WriteHostFile(Ra() / "FILES.RDX", "");
  }

  // Runs the commands together; answers their exit codes.
  std::vector<int> RunTogether(const std::vector<std::vector<std::string>>& commands) {
    int gate[2];
    EXPECT_EQ(pipe(gate), 0);
    std::vector<pid_t> pids;
    for (const auto& args : commands) pids.push_back(StartOnHostBoard(root_, args, gate));
    close(gate[0]);
    close(gate[1]);
    std::vector<int> codes;
    for (pid_t pid : pids) codes.push_back(WaitForRun(pid));
    return codes;
  }

  fs::path root_;
  std::string files_ra_;
};

TEST_F(ConcurrentRuns, OfTwoImportsOneCompletesAndTheOtherIsRefused) {
  std::map<std::string, std::string> imported;
  for (const char* name : {"A", "B"}) {
    ResetBoard();
    ASSERT_EQ(RunTogether({{"USE", std::string(name) + ".LST"}}), std::vector<int>{0});
    imported[name] = ReadHostFile(Ra() / "FILES.RA");
  }
  ASSERT_NE(imported["A"], imported["B"]);

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ResetBoard();
    std::vector<int> codes = RunTogether({{"USE", "A.LST"}, {"USE", "B.LST"}});
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_TRUE((codes[0] == 0 && codes[1] == 1) || (codes[0] == 1 && codes[1] == 0))
        << codes[0] << " and " << codes[1];
    std::string files_ra = ReadHostFile(Ra() / "FILES.RA");
    EXPECT_EQ(files_ra, imported[codes[0] == 0 ? "A" : "B"]);
    EXPECT_EQ(ReadHostFile(Ra() / "FILES.RDX").size(), 2u * kAreas);
    EXPECT_FALSE(fs::exists(Ra() / "files.tmp"));
    EXPECT_FALSE(fs::exists(Ra() / "rdx.tmp"));
    if (::testing::Test::HasFailure()) return;
  }
}

// A sysop deletes keldrix.lck as a stale file while an import writes
// files.tmp: a second import started then is refused, and the first one's
// listing is the one FILES.RA holds.
TEST_F(ConcurrentRuns, AnImportWhoseLockFileIsDeletedKeepsTheBoard) {
  ResetBoard();
  ASSERT_EQ(RunTogether({{"USE", "A.LST"}}), std::vector<int>{0});
  const std::string imported = ReadHostFile(Ra() / "FILES.RA");
  int caught = 0;
  for (int round = 0; round < 20 && caught < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ResetBoard();
    pid_t first = StartOnHostBoard(root_, {"USE", "A.LST"});
    // The first run is within its import once its temporary is there.
    bool within = false;
    for (int wait = 0; wait < 20000 && !within; ++wait) {
      within = fs::exists(Ra() / "files.tmp");
      if (!within) usleep(100);
    }
    // Held still within its import while the second run tries, so that the
    // second one meets it there however fast the first would end.
    if (within) {
      kill(first, SIGSTOP);
      fs::remove(Ra() / "keldrix.lck");
    }
    int second = WaitForRun(StartOnHostBoard(root_, {"USE", "B.LST"}));
    if (within) kill(first, SIGCONT);
    int first_code = WaitForRun(first);
    if (!within) continue;
    ++caught;
    EXPECT_EQ(first_code, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), imported);
    EXPECT_FALSE(fs::exists(Ra() / "files.tmp"));
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GT(caught, 0) << "no import was caught while it wrote files.tmp";
}

TEST_F(ConcurrentRuns, ExportsRunSideBySide) {
  ResetBoard();
  std::vector<int> exports = RunTogether({{"MAKE", "ONE.LST"}, {"MAKE", "TWO.LST"}});
  EXPECT_EQ(exports, (std::vector<int>{0, 0}));
  EXPECT_EQ(ReadHostFile(root_ / "ONE.LST"), ReadHostFile(root_ / "TWO.LST"));
  // Exports to one listing at once each write a temporary of their own.
  for (int round = 0; round < 10; ++round) {
    EXPECT_EQ(RunTogether({{"MAKE", "SAME.LST"}, {"MAKE", "SAME.LST"}}), (std::vector<int>{0, 0}));
    EXPECT_EQ(ReadHostFile(root_ / "SAME.LST"), ReadHostFile(root_ / "ONE.LST"));
  }
  for (const auto& entry : fs::directory_iterator(root_)) {
    EXPECT_EQ(entry.path().filename().string().find(".kx~"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace keldrix::testing
