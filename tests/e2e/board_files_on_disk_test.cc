// The real program on a board on disk whose files a sysop has set up his
// own way: a read-only FILES.RDX, FILES.RA with a mode and group of its
// own, which the backups take over, and board files that are no files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>

#include "formats/area_line.h"
#include "formats/fdb_names.h"
#include "formats/listing_layout.h"
#include "formats/renum_journal.h"
#include "support/board.h"
#include "support/host_board.h"
#include "support/host_files.h"
#include "support/memory_file_system.h"
#include "support/run_binary.h"

namespace keldrix::testing {
namespace {

namespace fs = std::filesystem;

class BoardFilesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keldrix-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    WriteHostFile(Ra() / "CONFIG.RA", ConfigRaBytes(BoardConfig()));
    WriteHostFile(Ra() / "FILES.RA", FilesRaBytes({Area(1, "Uploads"), Area(2, "Games")}));
    WriteHostFile(Ra() / "FILES.RDX", std::string("\x01\x00\x02\x00", 4));
    for (const char* kind : {"HDR", "IDX", "TXT"}) {
      WriteHostFile(Ra() / "FDB" / kind / ("FDB1." + std::string(kind)), "");
      WriteHostFile(Ra() / "FDB" / kind / ("FDB2." + std::string(kind)), "");
    }
    fs::create_directories(root_ / "c" / "FILES");
    std::string listing = ListingHeaderLine() + "\r\n";
    for (uint16_t k = 1; k <= 3; ++k) {
      listing += BuildAreaLine(Area(k, "Edited"), BoardConfig().archivers, false) + "\r\n";
    }
    WriteHostFile(root_ / "KELDRIX.LST", listing);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Ra() const { return root_ / "c" / "RA"; }
  int Run(const std::vector<std::string>& args) {
    return WaitForRun(StartOnHostBoard(root_, args));
  }
  // The same run, with what it shows.
  test_support::RunResult RunShown(const std::vector<std::string>& args) {
    test_support::RunOptions options;
    options.args = args;
    options.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    options.cwd = root_.string();
    return test_support::RunOnPipe(KELDRIX_BINARY, options);
  }

  // Whether a run as a sysop who is not root is possible: root may write
  // any directory, so a run by root runs the program as nobody.
  static bool CanRunAsSysop() { return geteuid() != 0 || access(kSetpriv, X_OK) == 0; }
  // Everything of the board open to every user, as it is to the sysop.
  void OpenBoardToEveryone() {
    fs::permissions(root_, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (entry.is_directory()) {
        fs::permissions(entry.path(), fs::perms::all);
      } else {
        fs::permissions(entry.path(), fs::perms::owner_all | fs::perms::group_all |
                                          fs::perms::others_read | fs::perms::others_write);
      }
    }
  }
  // The listing of areas 2 and 1 in that order, the FDB files of area 1
  // holding "one"; answers the listing.
  std::string WriteSwappedListing() {
    std::string listing = ListingHeaderLine() + "\r\n";
    for (uint16_t k : {2, 1}) {
      listing += BuildAreaLine(Area(k, "Swapped"), BoardConfig().archivers, false) + "\r\n";
    }
    WriteHostFile(root_ / "KELDRIX.LST", listing);
    for (const char* kind : {"HDR", "IDX", "TXT"}) {
      WriteHostFile(Ra() / "FDB" / kind / ("FDB1." + std::string(kind)), "one");
    }
    return listing;
  }
  // The TXT directory of the file base read and searched by every user,
  // written by its owner alone.
  void CloseTxtDirectoryToSysop() {
    fs::permissions(Ra() / "FDB" / "TXT", fs::perms::owner_all | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read |
                                              fs::perms::others_exec);
  }
  test_support::RunResult RunAsSysop(const std::vector<std::string>& args) {
    test_support::RunOptions options;
    options.args = args;
    options.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    options.cwd = root_.string();
    std::string binary = KELDRIX_BINARY;
    if (geteuid() == 0) {
      options.args.insert(options.args.begin(),
                          {"--reuid=65534", "--regid=65534", "--clear-groups", KELDRIX_BINARY});
      binary = kSetpriv;
    }
    return test_support::RunOnPipe(binary, options);
  }

  static constexpr const char* kSetpriv = "/usr/bin/setpriv";

  fs::path root_;
};

// The TXT directory of the file base may not be written by the sysop (HDR
// and IDX may): RENUM is refused before its first move, naming it, and
// leaves no journal, so that the next USE works.
TEST_F(BoardFilesOnDisk, ARenumberingRefusesAnFdbDirectoryItMayNotWrite) {
  const std::string listing = WriteSwappedListing();
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  OpenBoardToEveryone();
  CloseTxtDirectoryToSysop();
  const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");

  test_support::RunResult run = RunAsSysop({"RENUM"});

  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(test_support::Squeezed(run.output)
                .find(test_support::Squeezed(
                    "Error: C:\\RA\\FDB\\TXT\\ may not be written, nothing has been renumbered!")),
            std::string::npos)
      << run.output;
  for (const char* kind : {"HDR", "IDX", "TXT"}) {
    EXPECT_EQ(ReadHostFile(Ra() / "FDB" / kind / ("FDB1." + std::string(kind))), "one") << kind;
  }
  EXPECT_FALSE(fs::exists(Ra() / "FDB" / "KELDRIX.JNL"));
  EXPECT_EQ(ReadHostFile(root_ / "KELDRIX.LST"), listing);
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);

  // The areas in their order, as the next USE takes them.
  std::string in_order = ListingHeaderLine() + "\r\n";
  for (uint16_t k : {1, 2}) {
    in_order += BuildAreaLine(Area(k, "Kept"), BoardConfig().archivers, false) + "\r\n";
  }
  WriteHostFile(root_ / "KELDRIX.LST", in_order);
  run = RunAsSysop({"USE"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

TEST_F(BoardFilesOnDisk, AReadOnlyFilesRdxLeavesBothFilesAndTheNextRunAfterTheFixSucceeds) {
  std::string old_ra = ReadHostFile(Ra() / "FILES.RA");
  std::string old_rdx = ReadHostFile(Ra() / "FILES.RDX");
  ASSERT_EQ(chmod((Ra() / "FILES.RDX").c_str(), 0444), 0);
  EXPECT_EQ(Run({"USE", "/B"}), 5);
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), old_ra);
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RDX"), old_rdx);
  // What the stopped run left, read-only as a careful sysop may make it.
  for (const char* name : {"rdx.tmp", "files.tmp"}) chmod((Ra() / name).c_str(), 0444);

  ASSERT_EQ(chmod((Ra() / "FILES.RDX").c_str(), 0644), 0);
  EXPECT_EQ(Run({"USE", "/B"}), 0);
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RDX"), std::string("\x01\x00\x02\x00\x03\x00", 6));
  EXPECT_EQ(ReadHostFile(Ra() / "FILESRA.QVR"), old_ra);
  EXPECT_FALSE(fs::exists(Ra() / "rdx.tmp"));
  EXPECT_FALSE(fs::exists(Ra() / "files.tmp"));
}

// RENUM of a listing that swaps areas 1 and 2, where a file it is to write
// is read-only: refused before the first move, and after the fix the next
// RENUM renumbers. A read-only work file a stopped run left never blocks.
TEST_F(BoardFilesOnDisk, ARenumberingThatCouldNotWriteAFileMovesNothing) {
  struct Case {
    std::string read_only;  // below root_
    std::vector<std::string> args;
    const char* refusal;  // nothing: the run renumbers
  };
  const Case cases[] = {
      {"KELDRIX.LST", {"RENUM"}, "KELDRIX.LST may not be written, nothing has been renumbered!"},
      {"c/RA/FILES.RDX",
       {"RENUM"},
       "C:\\RA\\FILES.RDX may not be written, nothing has been renumbered!"},
      {"c/RA/FILESRA.QVR",
       {"RENUM", "/B"},
       "C:\\RA\\FILESRA.QVR may not be written, nothing has been renumbered!"},
      {"keldrix.new", {"RENUM"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read_only);
    std::string listing = ListingHeaderLine() + "\r\n";
    for (uint16_t k : {2, 1}) {
      listing += BuildAreaLine(Area(k, "Swapped"), BoardConfig().archivers, false) + "\r\n";
    }
    WriteHostFile(root_ / "KELDRIX.LST", listing);
    WriteHostFile(Ra() / "FDB" / "HDR" / "FDB1.HDR", "one");
    WriteHostFile(Ra() / "FDB" / "HDR" / "FDB2.HDR", "two");
    WriteHostFile(root_ / c.read_only, fs::exists(root_ / c.read_only)
                                           ? ReadHostFile(root_ / c.read_only)
                                           : std::string("left by a stopped run"));
    ASSERT_EQ(chmod((root_ / c.read_only).c_str(), 0444), 0);
    test_support::RunResult run = RunShown(c.args);
    if (c.refusal != nullptr) {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
      EXPECT_EQ(ReadHostFile(Ra() / "FDB" / "HDR" / "FDB1.HDR"), "one");
      EXPECT_EQ(ReadHostFile(root_ / "KELDRIX.LST"), listing);
      EXPECT_FALSE(fs::exists(root_ / "keldrix.new"));
      ASSERT_EQ(chmod((root_ / c.read_only).c_str(), 0644), 0);
      run = RunShown(c.args);
    }
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(ReadHostFile(Ra() / "FDB" / "HDR" / "FDB1.HDR"), "two");
    EXPECT_EQ(ReadHostFile(Ra() / "FDB" / "HDR" / "FDB2.HDR"), "one");
    EXPECT_FALSE(fs::exists(root_ / "keldrix.new"));
    fs::remove(root_ / c.read_only);
  }
}

TEST_F(BoardFilesOnDisk, BackupsAndReplacementsTakeTheModeOwnerAndGroupOfFilesRa) {
  ASSERT_EQ(chmod((Ra() / "FILES.RA").c_str(), 0660), 0);
  ASSERT_EQ(chmod((Ra() / "FILES.RDX").c_str(), 0640), 0);
  bool root = geteuid() == 0;
  // As root the files are given to another owner and group, as a board's are.
  if (root) {
    ASSERT_EQ(chown((Ra() / "FILES.RA").c_str(), 4321, 8765), 0);
    ASSERT_EQ(chown((Ra() / "FILES.RDX").c_str(), 4321, 8765), 0);
  }
  struct stat ra_before;
  ASSERT_EQ(stat((Ra() / "FILES.RA").c_str(), &ra_before), 0);
  EXPECT_EQ(Run({"USE", "/B"}), 0);
  struct Case {
    const char* name;
    mode_t mode;
  };
  const Case cases[] = {
      {"FILES.RA", 0660}, {"FILESRA.QVR", 0660}, {"FILES.RDX", 0640}, {"FILESRDX.QVR", 0640}};
  for (const Case& c : cases) {
    struct stat st;
    ASSERT_EQ(stat((Ra() / c.name).c_str(), &st), 0) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(st.st_gid, ra_before.st_gid) << c.name;
    if (root) {
      EXPECT_EQ(st.st_uid, ra_before.st_uid) << c.name;
    }
  }
}

// A board kept on another disk: FILES.RA and FILES.RDX are symbolic links
// (one of them by way of a second link, one relative). The import replaces
// the files they lead to, and the links stay.
TEST_F(BoardFilesOnDisk, FilesThatAreLinksAreReplacedThroughThem) {
  fs::path other = root_ / "other disk" / "board";
  fs::create_directories(other);
  fs::rename(Ra() / "FILES.RA", other / "FILES.RA");
  fs::rename(Ra() / "FILES.RDX", other / "FILES.RDX");
  std::string old_ra = ReadHostFile(other / "FILES.RA");
  fs::create_symlink(other / "FILES.RA", Ra() / "ra.link");
  fs::create_symlink("ra.link", Ra() / "FILES.RA");
  fs::create_symlink(other / "FILES.RDX", Ra() / "FILES.RDX");

  EXPECT_EQ(Run({"USE", "/B"}), 0);
  for (const char* name : {"FILES.RA", "FILES.RDX", "ra.link"}) {
    EXPECT_TRUE(fs::is_symlink(Ra() / name)) << name;
  }
  EXPECT_EQ(FilesRaBytes({Area(1, "Edited"), Area(2, "Edited"), Area(3, "Edited")}).size(),
            ReadHostFile(other / "FILES.RA").size());
  EXPECT_EQ(ReadHostFile(other / "FILES.RA").substr(5, 6), "Edited");
  EXPECT_EQ(ReadHostFile(other / "FILES.RDX"), std::string("\x01\x00\x02\x00\x03\x00", 6));
  EXPECT_EQ(ReadHostFile(Ra() / "FILESRA.QVR"), old_ra);
  // No temporary is left in either directory.
  for (const fs::path& dir : {Ra(), other}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.find(".tmp") == std::string::npos && name.find("kx~") == std::string::npos &&
                  name != "rdx.old")
          << entry.path();
    }
  }
}

// FILES.RA and FILES.RDX that are symbolic links, to another disk or to a
// file beside them: USE without /B keeps the files they led to as
// FILESRA.BAK and FILESRDX.BAK, which hold the old bytes after the files
// were replaced through the links, and are no links themselves.
TEST_F(BoardFilesOnDisk, TheBakPairOfFilesThatAreLinksHoldsTheOldFiles) {
  struct Case {
    const char* name;
    const char* directory;  // below the test's root: where the links lead
    bool relative;
  };
  const Case cases[] = {
      {"AnotherDisk", "other disk", false},
      {"BesideThem", "c/RA/real", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const fs::path directory = root_ / c.directory;
    fs::create_directories(directory);
    const std::string old_ra = ReadHostFile(Ra() / "FILES.RA");
    const std::string old_rdx = ReadHostFile(Ra() / "FILES.RDX");
    for (const char* name : {"FILES.RA", "FILES.RDX"}) {
      fs::rename(Ra() / name, directory / name);
      fs::create_symlink(c.relative ? fs::path("real") / name : directory / name, Ra() / name);
    }

    test_support::RunResult run = RunShown({"USE"});
    EXPECT_EQ(run.exit_code, 0) << run.output;

    EXPECT_EQ(ReadHostFile(directory / "FILES.RA").substr(5, 6), "Edited");
    EXPECT_EQ(ReadHostFile(Ra() / "FILESRA.BAK"), old_ra);
    EXPECT_EQ(ReadHostFile(Ra() / "FILESRDX.BAK"), old_rdx);
    for (const char* name : {"FILESRA.BAK", "FILESRDX.BAK"}) {
      EXPECT_FALSE(fs::is_symlink(Ra() / name)) << name;
    }
    EXPECT_TRUE(fs::is_symlink(Ra() / "FILES.RA"));
  }
}

// A DOS name that matches two files differing only in letter case names
// neither: the run stops with a message naming both, before it writes anything.
TEST_F(BoardFilesOnDisk, ANameThatMatchesTwoSpellingsStopsTheRun) {
  struct Case {
    const char* twin;  // the second file, beside its upper-case twin
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {"files.ra",
       {"USE"},
       "C:\\RA\\files.ra names two files, FILES.RA and files.ra: remove one of them!"},
      {"files.ra",
       {"MAKE"},
       "C:\\RA\\files.ra names two files, FILES.RA and files.ra: remove one of them!"},
      {"files.rdx",
       {"USE", "/B"},
       "C:\\RA\\files.rdx names two files, FILES.RDX and files.rdx: remove one of them!"},
  };
  // The lock file of an earlier run, so that a refused run is seen to make nothing.
  WriteHostFile(Ra() / "keldrix.lck", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twin);
    std::string upper =
        ReadHostFile(Ra() / c.twin == Ra() / "files.ra" ? Ra() / "FILES.RA" : Ra() / "FILES.RDX");
    WriteHostFile(Ra() / c.twin, "the other one");
    std::vector<std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      before.push_back(entry.path());
    test_support::RunOptions options;
    options.args = c.args;
    options.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    options.cwd = root_.string();
    test_support::RunResult result = test_support::RunOnPipe(KELDRIX_BINARY, options);
    EXPECT_EQ(result.exit_code, 1);
    // The message is wrapped at the screen's 80 columns.
    std::string shown = result.output;
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    EXPECT_NE(shown.find(c.message), std::string::npos) << result.output;
    std::vector<std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) after.push_back(entry.path());
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadHostFile(Ra() / c.twin), "the other one");
    fs::remove(Ra() / c.twin);
  }
}

// USE without /B keeps the FILES.RA and FILES.RDX it replaces as
// FILESRA.BAK and FILESRDX.BAK, second names of the replaced files where the
// disk has hard links: copied back, they are the board as before, modes
// included; the next USE replaces them.
TEST_F(BoardFilesOnDisk, TheBakPairPutsTheBoardBackByteForByte) {
  ASSERT_EQ(chmod((Ra() / "FILES.RA").c_str(), 0640), 0);
  ASSERT_EQ(chmod((Ra() / "FILES.RDX").c_str(), 0600), 0);
  const std::string old_ra = ReadHostFile(Ra() / "FILES.RA");
  const std::string old_rdx = ReadHostFile(Ra() / "FILES.RDX");
  struct stat ra_before;
  ASSERT_EQ(stat((Ra() / "FILES.RA").c_str(), &ra_before), 0);

  ASSERT_EQ(Run({"USE"}), 0);

  ASSERT_NE(ReadHostFile(Ra() / "FILES.RA"), old_ra);
  EXPECT_EQ(ReadHostFile(Ra() / "FILESRA.BAK"), old_ra);
  EXPECT_EQ(ReadHostFile(Ra() / "FILESRDX.BAK"), old_rdx);
  struct stat bak;
  ASSERT_EQ(stat((Ra() / "FILESRA.BAK").c_str(), &bak), 0);
  EXPECT_EQ(bak.st_ino, ra_before.st_ino) << "no copy is made";
  EXPECT_EQ(bak.st_mode & 07777, 0640u);
  ASSERT_EQ(stat((Ra() / "FILESRDX.BAK").c_str(), &bak), 0);
  EXPECT_EQ(bak.st_mode & 07777, 0600u);

  // The next run keeps the files it replaces in their place.
  const std::string first_ra = ReadHostFile(Ra() / "FILES.RA");
  const std::string first_rdx = ReadHostFile(Ra() / "FILES.RDX");
  ASSERT_EQ(Run({"USE"}), 0);
  EXPECT_EQ(ReadHostFile(Ra() / "FILESRA.BAK"), first_ra);
  EXPECT_EQ(ReadHostFile(Ra() / "FILESRDX.BAK"), first_rdx);

  // The two copied back, as the manual says.
  fs::copy_file(Ra() / "FILESRA.BAK", Ra() / "FILES.RA", fs::copy_options::overwrite_existing);
  fs::copy_file(Ra() / "FILESRDX.BAK", Ra() / "FILES.RDX", fs::copy_options::overwrite_existing);
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), first_ra);
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RDX"), first_rdx);
}

// The RemoteAccess directory as the sysop may have set it up, run by the
// sysop who is not root: searchable but not readable (311, which
// RemoteAccess itself can use) works; readable but not searchable (644)
// and a board he may only read are refused with a row that says why.
TEST_F(BoardFilesOnDisk, TheRaDirectoryWorksWhereRemoteAccessCould) {
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  OpenBoardToEveryone();
  // The sysop's own directory: as root, given to nobody, as whom the runs go.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(Ra().c_str(), 65534, 65534), 0);
  }
  struct Case {
    const char* name;
    fs::perms mode;
    std::vector<std::string> args;
    int exit_code;
    const char* shown;  // nothing: the run completes
  };
  const fs::perms search_only = fs::perms::owner_write | fs::perms::owner_exec |
                                fs::perms::group_exec | fs::perms::others_exec;
  const fs::perms read_only =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms read_and_search =
      read_only | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  const Case cases[] = {
      {"311 USE", search_only, {"USE"}, 0, nullptr},
      {"311 USE /B", search_only, {"USE", "/B"}, 0, nullptr},
      {"311 MAKE", search_only, {"MAKE", "MADE.LST"}, 0, nullptr},
      {"311 RENUM", search_only, {"RENUM"}, 0, nullptr},
      {"644 MAKE",
       read_only,
       {"MAKE", "MADE.LST"},
       1,
       "Error: C:\\RA\\FILES.RA is not available!\n  C:\\RA\\ may not be searched (no x "
       "permission)"},
      {"644 USE",
       read_only,
       {"USE"},
       5,
       "Runtime error 005 at create C:\\RA\\keldrix.lck.\nC:\\RA\\ may not be searched (no x "
       "permission)"},
      {"555 USE",
       read_and_search,
       {"USE"},
       5,
       "Runtime error 005 at create C:\\RA\\keldrix.lck.\nC:\\RA\\ may not be written: USE and "
       "RENUM need to write there; MAKE works on a board you may only read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Ra() / "keldrix.lck");
    const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");
    fs::permissions(Ra(), c.mode);
    test_support::RunResult run = RunAsSysop(c.args);
    fs::permissions(Ra(), fs::perms::all);

    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    if (c.shown != nullptr) {
      EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
      EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
    } else {
      EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
    }
  }
  EXPECT_TRUE(fs::exists(root_ / "MADE.LST"));
  EXPECT_TRUE(fs::exists(Ra() / "FILESRA.QVR"));
}

// A backup the sysop made read-only: the runtime error names the temporary
// that could not take its place, the row below it the backup itself; the
// board and the backup stand as before.
TEST_F(BoardFilesOnDisk, AReadOnlyBackupIsNamedBelowTheRuntimeError) {
  struct Case {
    const char* backup;
    std::vector<std::string> args;
  };
  const Case cases[] = {{"FILESRA.BAK", {"USE"}}, {"FILESRA.QVR", {"USE", "/B"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backup);
    WriteHostFile(Ra() / c.backup, "an older backup");
    fs::permissions(Ra() / c.backup, fs::perms::owner_read | fs::perms::group_read);
    const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");

    test_support::RunResult run = RunShown(c.args);

    EXPECT_EQ(run.exit_code, 5) << run.output;
    EXPECT_NE(run.output.find("\nC:\\RA\\" + std::string(c.backup) +
                              " is read-only, it may not be replaced\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
    EXPECT_EQ(ReadHostFile(Ra() / c.backup), "an older backup");
    fs::remove(Ra() / c.backup);
  }
}

// An FDB directory the sysop removed: the runtime error of the first FDB
// file USE makes there says that the directory does not exist.
TEST_F(BoardFilesOnDisk, AMissingFdbDirectoryIsNamedBelowTheRuntimeError) {
  fs::remove_all(Ra() / "FDB" / "IDX");
  const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");

  test_support::RunResult run = RunShown({"USE"});

  EXPECT_EQ(run.exit_code, 3) << run.output;
  EXPECT_NE(run.output.find("Runtime error 003 at create C:\\RA\\FDB\\IDX\\FDB1.IDX.\nthe "
                            "directory C:\\RA\\FDB\\IDX\\ does not exist\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
}

// The commands that make FDB files and area directories, each with the
// order of its listing's lines: areas 1 and 2, and a new area 3.
struct MakingCommand {
  const char* name;
  std::vector<std::string> args;
  std::vector<uint16_t> numbers;
};
const MakingCommand kMakingCommands[] = {
    {"Use", {"USE"}, {1, 2, 3}},
    {"UsePreview", {"USE", "/P"}, {1, 2, 3}},
    {"Renum", {"RENUM"}, {2, 1, 3}},
    {"RenumPreview", {"RENUM", "/P"}, {2, 1, 3}},
};

// The listing of the command, area 3 in the directory `path`.
std::string ListingOf(const MakingCommand& command, std::string_view path) {
  std::string listing = ListingHeaderLine() + "\r\n";
  for (uint16_t number : command.numbers) {
    AreaRecord area = Area(number, "Edited", number == 3 ? path : "C:\\FILES\\");
    listing += BuildAreaLine(area, BoardConfig().archivers, false) + "\r\n";
  }
  return listing;
}

// The board and the listing, the lock a run leaves left out.
std::map<std::string, std::string> BoardTree(const fs::path& root) {
  std::map<std::string, std::string> tree = HostTree(root);
  tree.erase("c/RA/keldrix.lck");
  return tree;
}

// A run refused before its first record ("building area #", which comes
// before "finished..") and before its first move, the board as `before`.
void ExpectNothingWrittenOrMovedBy(const test_support::RunResult& run,
                                   const std::map<std::string, std::string>& before,
                                   const fs::path& root) {
  EXPECT_EQ(run.output.find("building area #"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("moving FDB"), std::string::npos) << run.output;
  EXPECT_TRUE(BoardTree(root) == before) << run.output;
}

// What a sysop who is not root may not write when RENUM is run again to
// finish a renumbering broken off, and the refusal that names it.
struct FinishingCase {
  const char* name;
  // Below the board's root: what the sysop may not write ("" for the
  // current directory), and a file written there before the run.
  const char* closed;
  const char* planted;
  std::string message;
  // Where it was broken off: before its moves, or once the first file of
  // the cycle went to its temporary.
  RenumStage stage = RenumStage::kMoving;
};

// The refusal of a name the finishing run may not write.
std::string NotFinished(const std::string& name) {
  return name + " may not be written, the renumbering that was broken off cannot be finished!";
}

void PrintTo(const FinishingCase& c, std::ostream* os) { *os << c.name; }

class FinishingRenumberingOnDisk : public BoardFilesOnDisk,
                                   public ::testing::WithParamInterface<FinishingCase> {};

// A renumbering of areas 1 and 2 broken off before its moves: RENUM run
// again is refused before the next move where a renumbering begun now
// would be, and its preview alike, where the preview said the run would
// succeed and the run stopped half-way with runtime error 005. The journal
// stands for a run that may write there.
TEST_P(FinishingRenumberingOnDisk, IsRefusedBeforeTheNextMove) {
  const FinishingCase& c = GetParam();
  const std::string listing = WriteSwappedListing();
  // The journal as RENUM writes it before its first move: areas 1 and 2
  // take each other's numbers, with the FDB files each has.
  MemoryFileSystem memory;
  memory.AddFile("KELDRIX.LST", listing);
  RenumJournal journal;
  journal.listing_name = "KELDRIX.LST";
  journal.old_numbers = {0, 2, 1};
  journal.fdb_kinds = {0, kAllFdbKinds, kAllFdbKinds};
  journal.stage = c.stage;
  WriteRenumJournal(memory, "C:\\KELDRIX.JNL", journal);
  WriteHostFile(Ra() / "FDB" / "KELDRIX.JNL", memory.Content("C:\\KELDRIX.JNL").value_or(""));
  if (c.stage == RenumStage::kRestoring) {
    for (std::string kind : {"HDR", "IDX", "TXT"}) {
      fs::rename(Ra() / "FDB" / kind / ("FDB2." + kind), Ra() / "FDB" / kind / "FDB1.QVR");
    }
  }
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  OpenBoardToEveryone();
  if (c.planted != nullptr) {
    WriteHostFile(root_ / c.planted, "planted");
    // A disk that ignores letter case holds one spelling only.
    if (ReadHostFile(Ra() / "FDB" / "HDR" / "FDB1.HDR") == "planted") {
      GTEST_SKIP() << "the disk ignores letter case";
    }
  }
  // Read (and searched) by every user, written by its owner alone.
  if (c.closed != nullptr) {
    fs::path closed = root_ / c.closed;
    fs::permissions(closed,
                    fs::is_directory(closed)
                        ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec
                        : fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  const auto before = BoardTree(root_);

  for (std::vector<std::string> args : {std::vector<std::string>{"RENUM", "/P"}, {"RENUM"}}) {
    SCOPED_TRACE(args.back());
    test_support::RunResult run = RunAsSysop(args);

    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(
        test_support::Squeezed(run.output).find(test_support::Squeezed("Error: " + c.message)),
        std::string::npos)
        << run.output;
    ExpectNothingWrittenOrMovedBy(run, before, root_);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BoardFilesOnDisk, FinishingRenumberingOnDisk,
    ::testing::Values(
        FinishingCase{"FdbDirectory", "c/RA/FDB/TXT", nullptr, NotFinished("C:\\RA\\FDB\\TXT\\")},
        FinishingCase{"Listing", "KELDRIX.LST", nullptr, NotFinished("KELDRIX.LST")},
        FinishingCase{"CurrentDirectory", "", nullptr, NotFinished("the current directory")},
        FinishingCase{"FilesRdx", "c/RA/FILES.RDX", nullptr, NotFinished("C:\\RA\\FILES.RDX")},
        FinishingCase{"FdbDirectoryOnceTheCycleIsOpened", "c/RA/FDB/TXT", nullptr,
                      NotFinished("C:\\RA\\FDB\\TXT\\"), RenumStage::kRestoring},
        // Which of the two the BBS opens cannot be told.
        FinishingCase{"FdbFileToMoveInTwoSpellings", nullptr, "c/RA/FDB/HDR/fdb1.hdr",
                      "C:\\RA\\FDB\\HDR\\FDB1.HDR names two files, FDB1.HDR and fdb1.hdr: "
                      "remove one of them!"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file the commit would replace that it may not (a read-only FILES.RDX
// or backup, a FILES.RDX the sysop may read but not write): the runtime
// error it met once the new store was written, with the area directories
// and FDB files made and taken back and the temporaries left, comes before
// anything is written; RENUM moves nothing.
TEST_F(BoardFilesOnDisk, AFileTheCommitCannotReplaceIsRefusedBeforeAnythingIsWritten) {
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  struct Case {
    const char* file;  // in RaPath
    fs::perms mode;
    std::vector<std::string> args;
    std::string shown;
  };
  const fs::perms read_only =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms not_the_sysops = read_only | fs::perms::owner_write;
  const std::string rdx_denied =
      "Runtime error 005 at open C:\\RA\\files.rdx.\nFILES.RDX may not be read or written "
      "(access denied)\n";
  const Case cases[] = {
      {"FILES.RDX",
       read_only,
       {"USE"},
       "Runtime error 005 at replace C:\\RA\\files.rdx.\nFILES.RDX may not be read or written "
       "(access denied)\n"},
      {"FILESRA.BAK",
       read_only,
       {"USE"},
       "Runtime error 005 at replace C:\\RA\\FILESRA.BAK.\nC:\\RA\\FILESRA.BAK is read-only, it "
       "may not be replaced\n"},
      {"FILESRDX.QVR",
       read_only,
       {"USE", "/B"},
       "Runtime error 005 at replace C:\\RA\\FILESRDX.QVR.\nC:\\RA\\FILESRDX.QVR is read-only, "
       "it may not be replaced\n"},
      {"FILES.RDX", not_the_sysops, {"USE"}, rdx_denied},
      {"FILES.RDX", not_the_sysops, {"USE", "/B"}, rdx_denied},
      {"FILES.RDX", not_the_sysops, {"USE", "/P"}, rdx_denied},
      {"FILES.RDX", not_the_sysops, {"RENUM"}, rdx_denied},
  };
  // RENUM swaps areas 1 and 2; USE imports the listing of areas 1 to 3.
  const std::string listing = ReadHostFile(root_ / "KELDRIX.LST");
  std::string swapped = ListingHeaderLine() + "\r\n";
  for (uint16_t k : {2, 1, 3}) {
    swapped += BuildAreaLine(Area(k, "Swapped"), BoardConfig().archivers, false) + "\r\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.args.back());
    WriteHostFile(root_ / "KELDRIX.LST", c.args[0] == "RENUM" ? swapped : listing);
    if (!fs::exists(Ra() / c.file)) WriteHostFile(Ra() / c.file, "an older backup");
    OpenBoardToEveryone();
    fs::permissions(Ra() / c.file, c.mode);
    const auto before = BoardTree(root_);

    test_support::RunResult run = RunAsSysop(c.args);

    EXPECT_EQ(run.exit_code, 5) << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    ExpectNothingWrittenOrMovedBy(run, before, root_);
    if (std::string_view(c.file) != "FILES.RDX") fs::remove(Ra() / c.file);
  }
}

// The IDX directory, in which USE or the import of RENUM is to make the
// IDX files of areas 1 to 3 (no area has one, so RENUM moves none), is not
// there or may not be written by the sysop: the runtime error of the first
// IDX file, or RENUM's refusal of the directory, comes before anything is
// written or moved, and the preview says the same.
TEST_F(BoardFilesOnDisk,
       AnFdbDirectoryThatCannotTakeTheFilesToMakeIsRefusedBeforeAnythingIsWritten) {
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  const std::string unwritable_use =
      "Runtime error 005 at create C:\\RA\\FDB\\IDX\\FDB1.IDX.\nC:\\RA\\FDB\\IDX\\ may not be "
      "written: USE and RENUM need to write there; MAKE works on a board you may only read\n";
  const std::string unwritable_renum =
      "Error: C:\\RA\\FDB\\IDX\\ may not be written, nothing has been renumbered!\n";
  const std::string missing_use =
      "Runtime error 003 at create C:\\RA\\FDB\\IDX\\FDB1.IDX.\nthe directory C:\\RA\\FDB\\IDX\\ "
      "does not exist\n";
  const std::string missing_renum =
      "Runtime error 003 at create C:\\RA\\FDB\\IDX\\FDB1.IDX.kx~.\nthe directory "
      "C:\\RA\\FDB\\IDX\\ does not exist\n";
  struct Case {
    const MakingCommand& command;
    bool missing;  // else not the sysop's to write
    int exit_code;
    const std::string& shown;
  };
  const Case cases[] = {
      {kMakingCommands[0], false, 5, unwritable_use},
      {kMakingCommands[1], false, 5, unwritable_use},
      {kMakingCommands[2], false, 1, unwritable_renum},
      {kMakingCommands[3], false, 1, unwritable_renum},
      {kMakingCommands[0], true, 3, missing_use},
      {kMakingCommands[1], true, 3, missing_use},
      {kMakingCommands[2], true, 3, missing_renum},
      {kMakingCommands[3], true, 3, missing_renum},
  };
  const fs::path idx = Ra() / "FDB" / "IDX";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command.name) + (c.missing ? ", missing" : ", unwritable"));
    WriteHostFile(root_ / "KELDRIX.LST", ListingOf(c.command, "C:\\FILES\\"));
    fs::remove_all(idx);
    OpenBoardToEveryone();
    if (!c.missing) {
      fs::create_directory(idx);
      fs::permissions(idx, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    }
    const auto before = BoardTree(root_);

    test_support::RunResult run = RunAsSysop(c.command.args);

    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    EXPECT_NE(test_support::Squeezed(run.output).find(test_support::Squeezed(c.shown)),
              std::string::npos)
        << run.output;
    ExpectNothingWrittenOrMovedBy(run, before, root_);
  }
}

// The file base, where RENUM keeps its journal, may not be written by the
// sysop (its HDR, IDX and TXT directories may): RENUM is refused before its
// first move, and RENUM /P the same way, where it said it would succeed.
TEST_F(BoardFilesOnDisk, AFileBaseTheSysopMayNotWriteRefusesRenumBeforeItsFirstMove) {
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  for (const MakingCommand& command : {kMakingCommands[2], kMakingCommands[3]}) {
    SCOPED_TRACE(command.name);
    WriteHostFile(root_ / "KELDRIX.LST", ListingOf(command, "C:\\FILES\\"));
    OpenBoardToEveryone();
    fs::permissions(Ra() / "FDB",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const auto before = BoardTree(root_);

    test_support::RunResult run = RunAsSysop(command.args);

    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("Error: C:\\RA\\FDB\\ may not be written, nothing has been "
                              "renumbered!\n"),
              std::string::npos)
        << run.output;
    ExpectNothingWrittenOrMovedBy(run, before, root_);
  }
}

// The directory in which USE or RENUM is to make the directory of area 3
// may not be written by the sysop: refused before anything is written or
// moved, as the making would be, and the preview says the same.
TEST_F(BoardFilesOnDisk, AnAreaDirectoryInADirectoryTheSysopMayNotWriteIsRefusedFirst) {
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  for (const MakingCommand& command : kMakingCommands) {
    SCOPED_TRACE(command.name);
    WriteHostFile(root_ / "KELDRIX.LST", ListingOf(command, "C:\\FILES\\NEW\\"));
    OpenBoardToEveryone();
    fs::permissions(root_ / "c" / "FILES",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const auto before = BoardTree(root_);

    test_support::RunResult run = RunAsSysop(command.args);

    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("Error: Error while creating C:\\FILES\\NEW\n"
                              "  line 4, FilePath (columns 186-225): the directory C:\\FILES\\ may "
                              "not be written\n"),
              std::string::npos)
        << run.output;
    ExpectNothingWrittenOrMovedBy(run, before, root_);
  }
}

// A directory with the sticky bit lets only the owner of a file rename or
// replace it: FILES.RA, an FDB file RENUM moves, or the listing or the
// backup MAKE replaces, that is another user's there is refused before
// anything is written or moved, and by the preview.
TEST_F(BoardFilesOnDisk, AnotherUsersFileInAStickyDirectoryIsRefusedBeforeAnythingIsWritten) {
  if (!CanRunAsSysop() || geteuid() != 0) GTEST_SKIP() << "no other user to run as";
  struct Case {
    fs::path sticky;
    std::vector<std::string> args;
    std::string shown;
    // In the current directory: KELDRIX.BAK is there, KELDRIX.LST is the sysop's.
    bool backup = false;
  };
  const std::string files_ra = "Error: C:\\RA\\FILES.RA may not be renamed or replaced, nothing ";
  const std::string row = "  its directory lets only the file's owner rename or replace it\n";
  const Case cases[] = {
      {Ra(), {"USE"}, files_ra + "has been changed!\n" + row},
      {Ra(), {"USE", "/P"}, files_ra + "has been changed!\n" + row},
      {Ra(), {"RENUM"}, files_ra + "has been renumbered!\n" + row},
      {Ra() / "FDB" / "HDR",
       {"RENUM"},
       "Error: C:\\RA\\FDB\\HDR\\FDB2.HDR may not be renamed or replaced, nothing has been "
       "renumbered!\n" +
           row},
      {Ra() / "FDB" / "HDR",
       {"RENUM", "/P"},
       "Error: C:\\RA\\FDB\\HDR\\FDB2.HDR may not be renamed or replaced, nothing has been "
       "renumbered!\n" +
           row},
      {root_,
       {"MAKE"},
       "Error: KELDRIX.LST may not be renamed or replaced, no listing has been made!\n" + row},
      {root_,
       {"MAKE"},
       "Error: KELDRIX.BAK may not be renamed or replaced, no listing has been made!\n" + row,
       true},
  };
  const MakingCommand& use = kMakingCommands[0];
  const MakingCommand& renum = kMakingCommands[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sticky.string() + " " + c.args.back());
    WriteHostFile(root_ / "KELDRIX.LST",
                  ListingOf(c.args[0] == "USE" ? use : renum, "C:\\FILES\\"));
    // The board's files are root's, written by the sysop too.
    if (c.backup) WriteHostFile(root_ / "KELDRIX.BAK", "an older listing");
    OpenBoardToEveryone();
    fs::permissions(c.sticky, fs::perms::all | fs::perms::sticky_bit);
    if (c.backup) {
      ASSERT_EQ(chown((root_ / "KELDRIX.LST").c_str(), 65534, 65534), 0);
    }
    const auto before = BoardTree(root_);

    test_support::RunResult run = RunAsSysop(c.args);

    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    ExpectNothingWrittenOrMovedBy(run, before, root_);
  }
}

// The RemoteAccess directory may not be written by the sysop, its lock
// file may: USE and RENUM are refused before anything is written, and their
// previews the same way (USE /P said the run would succeed).
TEST_F(BoardFilesOnDisk, ARemoteAccessDirectoryTheSysopMayNotWriteIsRefusedByThePreviewToo) {
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  const std::string use =
      "Runtime error 005 at create C:\\RA\\files.tmp.\nC:\\RA\\ may not be written: USE and "
      "RENUM need to write there; MAKE works on a board you may only read\n";
  const std::string renum = "Error: C:\\RA\\ may not be written, nothing has been renumbered!\n";
  for (const MakingCommand& command : kMakingCommands) {
    SCOPED_TRACE(command.name);
    WriteHostFile(root_ / "KELDRIX.LST", ListingOf(command, "C:\\FILES\\"));
    WriteHostFile(Ra() / "keldrix.lck", "");
    OpenBoardToEveryone();
    fs::permissions(Ra(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const auto before = BoardTree(root_);

    test_support::RunResult run = RunAsSysop(command.args);

    bool renumbers = command.args[0] == "RENUM";
    EXPECT_EQ(run.exit_code, renumbers ? 1 : 5) << run.output;
    EXPECT_NE(run.output.find(renumbers ? renum : use), std::string::npos) << run.output;
    ExpectNothingWrittenOrMovedBy(run, before, root_);
  }
}

// Without a lock file there, each run stops at making one, and its preview
// the same way (RENUM /P of a listing that renumbers nothing said the run
// would succeed).
TEST_F(BoardFilesOnDisk, WithoutALockFileThePreviewStopsWhereItsRunMakesOne) {
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  const std::string stop =
      "Runtime error 005 at create C:\\RA\\keldrix.lck.\nC:\\RA\\ may not be written: USE and "
      "RENUM need to write there; MAKE works on a board you may only read\n";
  for (const MakingCommand& command : kMakingCommands) {
    for (bool renumbers : {true, false}) {
      SCOPED_TRACE(std::string(command.name) + (renumbers ? "" : " of a listing in order"));
      MakingCommand in_order = command;
      if (!renumbers) in_order.numbers = {1, 2, 3};
      WriteHostFile(root_ / "KELDRIX.LST", ListingOf(in_order, "C:\\FILES\\"));
      fs::remove(Ra() / "keldrix.lck");
      OpenBoardToEveryone();
      fs::permissions(Ra(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
      const auto before = BoardTree(root_);

      test_support::RunResult run = RunAsSysop(command.args);

      EXPECT_EQ(run.exit_code, 5) << run.output;
      EXPECT_NE(run.output.find(stop), std::string::npos) << run.output;
      ExpectNothingWrittenOrMovedBy(run, before, root_);
      fs::permissions(Ra(), fs::perms::all);
    }
  }
}

// A directory the sysop may not write, where the command that stopped
// makes a file: the row below the runtime error names it, the current
// directory by that name, and says what that command makes there.
TEST_F(BoardFilesOnDisk, AnUnwritableDirectoryIsNamedForTheCommandThatWritesThere) {
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  OpenBoardToEveryone();
  fs::create_directory(root_ / "READONLY");
  struct Case {
    const char* name;
    fs::path unwritable;
    std::vector<std::string> args;
    std::string shown;
  };
  const fs::path readonly = root_ / "READONLY";
  const Case cases[] = {
      {"MakeInTheCurrentDirectory",
       root_,
       {"MAKE"},
       "Runtime error 005 at create KELDRIX.LST.kx~.\nthe current directory may not be written, "
       "MAKE makes the listing there\n"},
      {"MakeInAnotherDirectory",
       readonly,
       {"MAKE", (readonly / "NEW.LST").string()},
       "Runtime error 005 at create " + (readonly / "NEW.LST").string() + ".kx~.\n" +
           (readonly / "").string() + " may not be written, MAKE makes the listing there\n"},
      {"CheckFInTheRemoteAccessDirectory",
       Ra(),
       {"CHECK", "/F"},
       "Runtime error 005 at create C:\\RA\\keldrix.lck.\nC:\\RA\\ may not be written: CHECK /F "
       "needs to write there; CHECK alone works on a board you may only read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CHECK /F then makes the lock file first.
    fs::remove(Ra() / "keldrix.lck");
    const auto before = BoardTree(root_);
    fs::permissions(c.unwritable, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    test_support::RunResult run = RunAsSysop(c.args);
    fs::permissions(c.unwritable, fs::perms::all);

    EXPECT_EQ(run.exit_code, 5) << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    EXPECT_TRUE(BoardTree(root_) == before) << run.output;
  }
}

// FILES.RA, CONFIG.RA, FILES.RDX or the lock file that is a named pipe or
// a device (a sysop's mistake, or a link to one) would keep the run waiting
// for a writer or reading zero bytes for ever: it is refused at once, by
// name, and the board is left as it was.
TEST_F(BoardFilesOnDisk, ABoardFileThatIsNoFileIsRefusedByName) {
  struct Case {
    const char* name;
    const char* file;  // in RaPath
    bool pipe;         // a named pipe, else the device of /dev/zero
    std::vector<std::string> args;
    std::string shown;
  };
  const Case cases[] = {
      {"UseOfAPipe",
       "FILES.RA",
       true,
       {"USE"},
       "Error: C:\\RA\\FILES.RA is not available!\n  C:\\RA\\FILES.RA is a named pipe\n"},
      {"MakeOfAPipe",
       "FILES.RA",
       true,
       {"MAKE", "MADE.LST"},
       "Error: C:\\RA\\FILES.RA is not available!\n  C:\\RA\\FILES.RA is a named pipe\n"},
      {"CheckOfAPipe",
       "FILES.RA",
       true,
       {"CHECK"},
       "Error: C:\\RA\\FILES.RA is not available!\n  C:\\RA\\FILES.RA is a named pipe\n"},
      {"UseOfADevice",
       "FILES.RA",
       false,
       {"USE"},
       "Error: C:\\RA\\FILES.RA is not available!\n  C:\\RA\\FILES.RA is a character "
       "device\n"},
      {"MakeOfADevice",
       "FILES.RA",
       false,
       {"MAKE", "MADE.LST"},
       "Error: C:\\RA\\FILES.RA is not available!\n  C:\\RA\\FILES.RA is a character "
       "device\n"},
      {"ConfigAsAPipe",
       "CONFIG.RA",
       true,
       {"MAKE", "MADE.LST"},
       "Error: C:\\RA\\CONFIG.RA is not available!\n  C:\\RA\\CONFIG.RA is a named pipe\n"},
      {"ConfigAsADevice",
       "CONFIG.RA",
       false,
       {"USE"},
       "Error: C:\\RA\\CONFIG.RA is not available!\n  C:\\RA\\CONFIG.RA is a character "
       "device\n"},
      {"UseOfAPipeLock",
       "keldrix.lck",
       true,
       {"USE"},
       "Error: C:\\RA\\keldrix.lck is a named pipe where KELDRIX makes a file of its own; remove "
       "it\n"},
      {"MakeOfAPipeLock",
       "keldrix.lck",
       true,
       {"MAKE", "MADE.LST"},
       "Error: C:\\RA\\keldrix.lck is a named pipe where KELDRIX makes a file of its own; remove "
       "it\n"},
      {"CheckOfAPipeLock",
       "keldrix.lck",
       true,
       {"CHECK"},
       "Error: C:\\RA\\keldrix.lck is a named pipe where KELDRIX makes a file of its own; remove "
       "it\n"},
      {"CheckOfAPipeIndex",
       "FILES.RDX",
       true,
       {"CHECK"},
       "Error: FILES.RDX is a named pipe, the BBS cannot find its areas\n"},
      {"CheckOfADeviceIndex",
       "FILES.RDX",
       false,
       {"CHECK"},
       "Error: FILES.RDX is a character device, the BBS cannot find its areas\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path node = Ra() / c.file;
    // The lock file is there only once a run has made it.
    const bool existed = fs::exists(node);
    const std::string bytes = ReadHostFile(node);
    fs::remove(node);
    if (c.pipe) {
      ASSERT_EQ(mkfifo(node.c_str(), 0644), 0);
    } else if (geteuid() != 0 || mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) {
      if (existed) WriteHostFile(node, bytes);
      std::cout << "skipped " << c.name << ": a device node is made by root only\n";
      continue;
    }
    const auto before = BoardTree(root_);

    test_support::RunOptions options;
    options.args = c.args;
    options.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    options.cwd = root_.string();
    options.timeout = std::chrono::milliseconds(5000);
    test_support::RunResult run = test_support::RunOnPipe(KELDRIX_BINARY, options);

    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    EXPECT_TRUE(BoardTree(root_) == before) << run.output;
    fs::remove(node);
    if (existed) WriteHostFile(node, bytes);
  }
}

// An FDB file that USE or RENUM is to make, where a directory or a named
// pipe holds its name: the run is refused before anything is written or
// moved, naming it and what stands there, and its preview the same way.
TEST_F(BoardFilesOnDisk, AnFdbFileThatIsNoFileIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    bool pipe;  // else a directory
    std::string shown;
  };
  const Case cases[] = {
      {"Directory", false,
       "Error: C:\\RA\\FDB\\TXT\\FDB3.TXT is a directory where KELDRIX makes a file of its own; "
       "remove it\n"},
      {"NamedPipe", true,
       "Error: C:\\RA\\FDB\\TXT\\FDB3.TXT is a named pipe where KELDRIX makes a file of its own; "
       "remove it\n"},
  };
  for (const MakingCommand& command : kMakingCommands) {
    WriteHostFile(root_ / "KELDRIX.LST", ListingOf(command, "C:\\FILES\\"));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command.name) + ", " + c.name);
      fs::path node = Ra() / "FDB" / "TXT" / "FDB3.TXT";
      if (c.pipe) {
        ASSERT_EQ(mkfifo(node.c_str(), 0644), 0);
      } else {
        ASSERT_TRUE(fs::create_directory(node));
      }
      const auto before = BoardTree(root_);

      test_support::RunResult run = RunShown(command.args);

      EXPECT_EQ(run.exit_code, 1) << run.output;
      EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
      ExpectNothingWrittenOrMovedBy(run, before, root_);
      fs::remove(node);
    }
  }
}

// A link that leads nowhere or a directory where a run makes the lock file
// stops USE and RENUM before anything is read or written; their previews,
// which make no lock file, refuse it the same way, where they said the run
// would succeed, and CHECK names it as an error.
TEST_F(BoardFilesOnDisk, WhatStandsAtTheLockFileIsRefusedByThePreviewAsByTheRun) {
  struct Case {
    const char* name;
    bool link;  // else a directory
    std::string shown;
  };
  const Case cases[] = {
      {"DanglingLink", true,
       "Error: C:\\RA\\keldrix.lck is a link to /nonexistent/keldrix.lck that does not exist; "
       "remove it\n"},
      {"Directory", false,
       "Error: C:\\RA\\keldrix.lck is a directory where KELDRIX makes a file of its own; remove "
       "it\n"},
  };
  fs::remove(Ra() / "keldrix.lck");
  for (const Case& c : cases) {
    if (c.link) {
      fs::create_symlink("/nonexistent/keldrix.lck", Ra() / "keldrix.lck");
    } else {
      fs::create_directory(Ra() / "keldrix.lck");
    }
    const auto before = HostTree(root_);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"USE"}, {"USE", "/P"}, {"RENUM", "/P"}, {"CHECK"}}) {
      SCOPED_TRACE(std::string(c.name) + ", " + args[0] + (args.size() > 1 ? " /P" : ""));
      test_support::RunResult run = RunShown(args);
      EXPECT_EQ(run.exit_code, 1) << run.output;
      std::string shown = run.output;
      shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
      std::string wanted = c.shown;
      wanted.erase(std::remove(wanted.begin(), wanted.end(), '\n'), wanted.end());
      EXPECT_NE(shown.find(wanted), std::string::npos) << run.output;
      EXPECT_TRUE(HostTree(root_) == before) << run.output;
    }
    fs::remove(Ra() / "keldrix.lck");
  }
}

// An area directory USE or RENUM is to make, where a file, a named pipe or
// a link that leads nowhere holds its name: refused before anything is
// written or moved, as its making would be, and its preview the same way.
TEST_F(BoardFilesOnDisk, AnAreaDirectoryWhoseNameIsHeldIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::string held;
  };
  const Case cases[] = {
      {"File", "a file holds the name C:\\FILES\\NEW"},
      {"NamedPipe", "C:\\FILES\\NEW is a named pipe, not a directory: remove it"},
      {"DanglingLink",
       "C:\\FILES\\NEW is a link to /nowhere/at/all that does not exist; remove it"},
  };
  const fs::path node = root_ / "c" / "FILES" / "NEW";
  for (const MakingCommand& command : kMakingCommands) {
    WriteHostFile(root_ / "KELDRIX.LST", ListingOf(command, "C:\\FILES\\NEW\\"));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command.name) + ", " + c.name);
      if (c.name == std::string("File")) {
        WriteHostFile(node, "a file");
      } else if (c.name == std::string("NamedPipe")) {
        ASSERT_EQ(mkfifo(node.c_str(), 0644), 0);
      } else {
        fs::create_symlink("/nowhere/at/all", node);
      }
      const auto before = BoardTree(root_);

      test_support::RunResult run = RunShown(command.args);

      EXPECT_EQ(run.exit_code, 1) << run.output;
      EXPECT_NE(run.output.find("Error: Error while creating C:\\FILES\\NEW\n"
                                "  line 4, FilePath (columns 186-225): " +
                                c.held + "\n"),
                std::string::npos)
          << run.output;
      ExpectNothingWrittenOrMovedBy(run, before, root_);
      fs::remove(node);
    }
  }
}

// A listing that is there but that the sysop may not read is not taken
// for a typo without a word: the row below says why.
TEST_F(BoardFilesOnDisk, AListingTheSysopMayNotReadIsNamedSo) {
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  OpenBoardToEveryone();
  fs::permissions(root_ / "KELDRIX.LST", fs::perms::owner_read | fs::perms::owner_write);
  const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");
  for (const char* command : {"USE", "RENUM"}) {
    SCOPED_TRACE(command);

    test_support::RunResult run = RunAsSysop({command});

    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("Error: either KELDRIX.LST disappeared, or you made a typo!\n"
                              "  KELDRIX.LST is there, but may not be read (access denied)\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
  }
}

// An area directory USE cannot make is refused with what stands in its way:
// a named pipe that holds its name, or a parent the sysop may not write.
TEST_F(BoardFilesOnDisk, AnAreaDirectoryThatCannotBeMadeIsToldWhy) {
  std::string listing =
      ListingHeaderLine() + "\r\n" +
      BuildAreaLine(Area(1, "New", "C:\\FILES\\NEW\\"), BoardConfig().archivers, false) + "\r\n";
  WriteHostFile(root_ / "KELDRIX.LST", listing);
  const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");
  const std::string error =
      "Error: Error while creating C:\\FILES\\NEW\n"
      "  line 2, FilePath (columns 186-225): ";
  {
    SCOPED_TRACE("a named pipe");
    ASSERT_EQ(mkfifo((root_ / "c" / "FILES" / "NEW").c_str(), 0644), 0);

    test_support::RunResult run = RunShown({"USE"});

    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(
        run.output.find(error + "C:\\FILES\\NEW is a named pipe, not a directory: remove it\n"),
        std::string::npos)
        << run.output;
    EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
    fs::remove(root_ / "c" / "FILES" / "NEW");
  }
  if (!CanRunAsSysop()) GTEST_SKIP() << "no setpriv to run as nobody";
  SCOPED_TRACE("a parent the sysop may not write");
  OpenBoardToEveryone();
  fs::permissions(root_ / "c" / "FILES",
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);

  test_support::RunResult run = RunAsSysop({"USE"});

  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find(error + "the directory C:\\FILES\\ may not be written\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
  EXPECT_FALSE(fs::exists(root_ / "c" / "FILES" / "NEW"));
}

}  // namespace
}  // namespace keldrix::testing
