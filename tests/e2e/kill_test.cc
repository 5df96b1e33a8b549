// Runs the real program on a board of 5000 areas and kills it with SIGKILL
// at many moments of a USE /B and of a RENUM; after each kill the board's
// files are whole, the lock the killed run held blocks no one, and a RENUM
// run again finishes the renumbering.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "support/board.h"
#include "support/host_board.h"
#include "support/host_files.h"

namespace keldrix::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kAreas = 5000;
// RENUM leaves out this area's line, so every area after it moves down by one.
constexpr int kLeftOut = 4900;
constexpr int kKillsPerCommand = 30;

class KilledRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keldrix-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (int k = 1; k <= kAreas; ++k) {
      AreaRecord r = PatternArea(static_cast<uint16_t>(k), static_cast<uint8_t>(k));
      r.SetByte(area::kArcType, static_cast<uint8_t>(1 + k % 4));
      r.SetByte(area::kDevice, 1);
      // Each area moves its old files to the area before it, which RENUM
      // rewrites for the areas behind the left-out one.
      r.SetWord(area::kUploadArea, 0);
      r.SetWord(area::kMoveArea, k > 1 && k - 1 != kLeftOut ? static_cast<uint16_t>(k - 1) : 0);
      records_.push_back(r);
    }
    Archivers archivers = BoardConfig().archivers;
    use_listing_ = ListingHeaderLine() + "\r\n";
    renum_listing_ = use_listing_;
    for (int k = 1; k <= kAreas; ++k) {
      std::string line = BuildAreaLine(records_[k - 1], archivers, false) + "\r\n";
      if (k == 7) line.replace(5, 6, "Edited");
      use_listing_ += line;
      if (k != kLeftOut) renum_listing_ += line;
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Ra() const { return root_ / "c" / "RA"; }
  fs::path Fdb(std::string_view kind, int n, std::string_view extension) const {
    return Ra() / "FDB" / std::string(kind) /
           ("FDB" + std::to_string(n) + "." + std::string(extension));
  }

  // Lays out the board: the first time whole, later only the files a run
  // may have changed. The left-out area has no FDB files (a renumbering
  // refuses to overwrite files that belong to no line); the areas behind it
  // have FDB files of their own content, the others empty ones.
  void LayOut(const std::string& listing, bool whole) {
    if (whole) fs::remove_all(root_ / "c");
    WriteHostFile(Ra() / "CONFIG.RA", ConfigRaBytes(BoardConfig()));
    WriteHostFile(Ra() / "FILES.RA", FilesRaBytes(records_));
    WriteHostFile(Ra() / "FILES.RDX", std::string("\x01\x00", 2));
    for (const char* name : {"FILESRA.QVR", "FILESRDX.QVR", "files.tmp", "rdx.tmp"}) {
      fs::remove(Ra() / name);
    }
    fs::remove(Ra() / "FDB" / "KELDRIX.JNL");
    fs::remove(root_ / "keldrix.new");
    for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
      fs::create_directories(Ra() / "FDB" / std::string(kind));
      for (const auto& entry : fs::directory_iterator(Ra() / "FDB" / std::string(kind))) {
        std::string name = entry.path().filename().string();
        if (name.find(".QVR") != std::string::npos || name.find(".kx~") != std::string::npos) {
          fs::remove(entry.path());
        }
      }
      for (int k = whole ? 1 : kLeftOut - 1; k <= kAreas; ++k) {
        if (k == kLeftOut) {
          fs::remove(Fdb(kind, k, kind));
          continue;
        }
        std::string content = k > kLeftOut ? "fdb " + std::to_string(k) + std::string(kind) : "";
        WriteHostFile(Fdb(kind, k, kind), content);
      }
    }
    WriteHostFile(root_ / "KELDRIX.LST", listing);
  }

  pid_t Start(const std::vector<std::string>& args) { return StartOnHostBoard(root_, args); }
  int Wait(pid_t pid) { return WaitForRun(pid); }

  int RunToEnd(const std::vector<std::string>& args) { return Wait(Start(args)); }

  // The files of the board that a run may change, by name.
  std::map<std::string, std::string> State() const {
    std::map<std::string, std::string> state;
    for (const char* name : {"FILES.RA", "FILES.RDX", "FILESRA.QVR", "FILESRDX.QVR"}) {
      state[name] = ReadHostFile(Ra() / name);
    }
    state["KELDRIX.LST"] = ReadHostFile(root_ / "KELDRIX.LST");
    for (int k = kLeftOut - 1; k <= kAreas; ++k) {
      for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
        state[Fdb(kind, k, kind).filename().string()] = ReadHostFile(Fdb(kind, k, kind));
      }
    }
    return state;
  }

  void CheckWhole(const std::map<std::string, std::string>& before,
                  const std::map<std::string, std::string>& after, const std::string& where,
                  bool renumbering) {
    std::map<std::string, std::string> now = State();
    for (const char* name : {"FILES.RA", "FILES.RDX", "KELDRIX.LST"}) {
      EXPECT_TRUE(now[name] == before.at(name) || now[name] == after.at(name))
          << where << ": " << name << " is neither old nor new";
    }
    EXPECT_TRUE(now["FILESRA.QVR"] == "<absent>" || now["FILESRA.QVR"] == before.at("FILES.RA"))
        << where;
    if (!renumbering) return;
    for (int k = kLeftOut + 1; k <= kAreas; ++k) {
      for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
        std::string content = "fdb " + std::to_string(k) + std::string(kind);
        bool found = ReadHostFile(Fdb(kind, k, kind)) == content ||
                     ReadHostFile(Fdb(kind, k - 1, "QVR")) == content ||
                     ReadHostFile(Fdb(kind, k - 1, kind)) == content;
        EXPECT_TRUE(found) << where << ": FDB" << k << "." << kind << " is lost";
      }
    }
  }

  // The shortest of a few whole runs: the moments of the kills are spread
  // over it, so that a slow first run (cold caches) does not put them behind
  // the end of every later one.
  Clock::duration MeasureWholeRun(const std::vector<std::string>& args,
                                  const std::string& listing) {
    Clock::duration shortest = Clock::duration::max();
    for (int i = 0; i < 3; ++i) {
      LayOut(listing, false);
      auto start = Clock::now();
      EXPECT_EQ(RunToEnd(args), 0);
      shortest = std::min(shortest, Clock::now() - start);
    }
    std::cerr << "a whole run takes "
              << std::chrono::duration_cast<std::chrono::milliseconds>(shortest).count() << " ms\n";
    return shortest;
  }

  // After a kill that leaves a renumbering to finish, the listing is
  // removed (even kills) or has a line taken out (odd kills): finishing
  // works from the journal's copy, whatever the file holds.
  void KillAtManyMoments(const std::vector<std::string>& args, const std::string& listing,
                         bool renumbering, bool meddle = false) {
    LayOut(listing, true);
    auto before = State();
    ASSERT_EQ(RunToEnd(args), 0);
    auto after = State();
    ASSERT_NE(after.at("FILES.RA"), before.at("FILES.RA"));
    Clock::duration duration = MeasureWholeRun(args, listing);

    // Kills go on until kKillsPerCommand of them have landed while the
    // program ran. A run that ended before its kill (a machine that got
    // faster) shortens the span the moments are spread over; one that was
    // killed before it could do anything counts all the same, since the
    // board must be whole then too.
    int killed_running = 0;
    int meddled_runs = 0;
    int attempts_made = 0;
    for (int attempt = 0; killed_running < kKillsPerCommand && attempt < 4 * kKillsPerCommand;
         ++attempt) {
      attempts_made = attempt + 1;
      LayOut(listing, false);
      auto delay = duration * (killed_running + 1) / (kKillsPerCommand + 1);
      pid_t pid = Start(args);
      std::this_thread::sleep_for(delay);
      kill(pid, SIGKILL);
      int status = Wait(pid);
      if (status == -SIGKILL) {
        ++killed_running;
      } else {
        duration = duration * 9 / 10;
      }
      std::string where =
          "killed after " +
          std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(delay).count()) +
          " us";
      CheckWhole(before, after, where, renumbering);
      // A journal cut short (its copy of the listing not whole) stands for
      // a renumbering that had moved nothing yet.
      std::string journal = ReadHostFile(Ra() / "FDB" / "KELDRIX.JNL");
      bool meddled = meddle && journal.size() > listing.size() &&
                     journal.compare(journal.size() - listing.size(), listing.size(), listing) == 0;
      if (meddled) {
        ++meddled_runs;
        if (attempt % 2 == 0) {
          fs::remove(root_ / "KELDRIX.LST");
        } else {
          std::string text = ReadHostFile(root_ / "KELDRIX.LST");
          size_t second_line = text.find("\r\n") + 2;
          text.erase(second_line, text.find("\r\n", second_line) + 2 - second_line);
          WriteHostFile(root_ / "KELDRIX.LST", text);
        }
      }
      if (!renumbering) {
        // The killed run held the board lock; the system let it go.
        ASSERT_EQ(RunToEnd(args), 0) << where << ": the next run is blocked";
        auto next = State();
        for (const char* name : {"FILES.RA", "FILES.RDX"}) {
          EXPECT_EQ(next[name], after.at(name)) << where << ": " << name << " after the next run";
        }
      }
      if (renumbering) {
        int again = RunToEnd(args);
        if (again != 0) {
          // Show what the second run says.
          pid_t pid2 = fork();
          if (pid2 == 0) {
            std::string cmd = "cd " + root_.string() +
                              " && RA='C:\\RA' KELDRIX_DRIVE_C=" + (root_ / "c").string() + " " +
                              KELDRIX_BINARY + " RENUM | tail -5";
            execl("/bin/sh", "sh", "-c", cmd.c_str(), nullptr);
            _exit(1);
          }
          Wait(pid2);
        }
        ASSERT_EQ(again, 0) << where;
        auto recovered = State();
        recovered.erase("FILESRA.QVR");
        recovered.erase("FILESRDX.QVR");
        auto expected = after;
        expected.erase("FILESRA.QVR");
        expected.erase("FILESRDX.QVR");
        if (meddled) {
          recovered.erase("KELDRIX.LST");
          expected.erase("KELDRIX.LST");
        }
        EXPECT_EQ(recovered, expected) << where << ": the second RENUM did not finish the job";
      }
      if (::testing::Test::HasFailure()) return;
    }
    std::cerr << killed_running << " kills landed while the program ran, in " << attempts_made
              << " attempts\n";
    EXPECT_EQ(killed_running, kKillsPerCommand) << "too few kills landed while the program ran";
    if (meddle) {
      EXPECT_GT(meddled_runs, 0);
    }
  }

  // Lays out the board for a listing whose first area's line comes last,
  // so that every area takes a new number; answers what a RENUM that runs
  // to its end leaves.
  std::map<std::string, std::string> LayOutEveryAreaMoved() {
    size_t first = renum_listing_.find("\r\n") + 2;
    size_t second = renum_listing_.find("\r\n", first) + 2;
    std::string listing = renum_listing_.substr(0, first) + renum_listing_.substr(second) +
                          renum_listing_.substr(first, second - first);
    LayOut(listing, true);
    EXPECT_EQ(RunToEnd({"RENUM"}), 0);
    std::map<std::string, std::string> renumbered = State();
    LayOut(listing, true);
    return renumbered;
  }

  // In a child whose standard streams are set up: runs RENUM on the board.
  [[noreturn]] void ExecRenum() {
    std::vector<std::string> env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    std::vector<char*> envp = {env[0].data(), env[1].data(), nullptr};
    char renum[] = "RENUM";
    std::vector<char*> argv = {const_cast<char*>(KELDRIX_BINARY), renum, nullptr};
    if (chdir(root_.c_str()) == 0) execve(KELDRIX_BINARY, argv.data(), envp.data());
    _exit(127);
  }

  fs::path root_;
  std::vector<AreaRecord> records_;
  std::string use_listing_;
  std::string renum_listing_;
};

// The sysop pipes the output into a reader that goes away at once (`| head
// -1`, a pager quit): the rows of a renumbering of every area, which the
// run writes while it moves the FDB files, go nowhere, and the run goes on
// to the board a run whose output is read leaves.
TEST_F(KilledRuns, AReaderOfTheOutputThatGoesAwayDoesNotEndTheRun) {
  const std::map<std::string, std::string> renumbered = LayOutEveryAreaMoved();
  if (HasFailure()) return;

  int output[2];
  ASSERT_EQ(pipe(output), 0);
  close(output[0]);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(output[1], 1);
    dup2(output[1], 2);
    ExecRenum();
  }
  close(output[1]);
  ASSERT_GT(pid, 0);

  EXPECT_EQ(Wait(pid), 0) << "a negative number is the signal that ended the run";
  EXPECT_FALSE(fs::exists(Ra() / "FDB" / "KELDRIX.JNL"));
  EXPECT_TRUE(State() == renumbered);
}

// The terminal the renumbering runs on hangs up (a remote session that
// drops) while it moves the FDB files: the run goes on to the board a run
// that keeps its terminal leaves.
TEST_F(KilledRuns, ATerminalThatHangsUpDoesNotEndTheRun) {
  const std::map<std::string, std::string> renumbered = LayOutEveryAreaMoved();
  if (HasFailure()) return;

  int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  std::string slave = ptsname(terminal);
  pid_t pid = fork();
  if (pid == 0) {
    // The terminal becomes the run's own: its hang-up is sent to the run.
    setsid();
    int fd = open(slave.c_str(), O_RDWR);
    if (fd < 0) _exit(127);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    ExecRenum();
  }
  ASSERT_GT(pid, 0);
  // Hung up once the moves have begun.
  std::string shown;
  char block[4096];
  while (shown.find("renaming #") == std::string::npos) {
    ssize_t n = read(terminal, block, sizeof block);
    if (n <= 0) break;
    shown.append(block, static_cast<size_t>(n));
  }
  close(terminal);

  EXPECT_EQ(Wait(pid), 0) << "a negative number is the signal that ended the run";
  EXPECT_FALSE(fs::exists(Ra() / "FDB" / "KELDRIX.JNL"));
  EXPECT_TRUE(State() == renumbered);
}

TEST_F(KilledRuns, UseWithBackupsLeavesOldOrNewFiles) {
  KillAtManyMoments({"USE", "/B"}, use_listing_, false);
}

TEST_F(KilledRuns, RenumKilledAnywhereIsFinishedByTheNextRenum) {
  KillAtManyMoments({"RENUM"}, renum_listing_, true);
}

TEST_F(KilledRuns, RenumFinishedAfterTheListingWasEditedOrRemovedGivesTheSameBoard) {
  KillAtManyMoments({"RENUM"}, renum_listing_, true, true);
}

}  // namespace
}  // namespace keldrix::testing
