// The real program on a board of real files: the listing names it refuses,
// the command lines it refuses, the previous listing it keeps, and the drive
// a name without a drive letter is on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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
using test_support::RunOptions;
using test_support::RunResult;
using test_support::Squeezed;

std::string Listing(const std::vector<AreaRecord>& records) {
  std::string text = ListingHeaderLine() + "\r\n";
  for (const AreaRecord& r : records) {
    text += BuildAreaLine(r, BoardConfig().archivers, false) + "\r\n";
  }
  return text;
}

// A board below a fresh directory: drive C: is root/c, RA is C:\RA, and the
// sysop works in root/work, where KELDRIX.LST holds edits not imported yet.
class BoardNames : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keldrix-names-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    WriteHostFile(Ra() / "CONFIG.RA", ConfigRaBytes(BoardConfig()));
    WriteHostFile(Ra() / "FILES.RA", FilesRaBytes({Area(1, "Uploads"), Area(2, "Games")}));
    // The lock file that the first run on a board makes.
    WriteHostFile(Ra() / "keldrix.lck", "");
    for (const char* kind : {"HDR", "IDX", "TXT"}) {
      WriteHostFile(Ra() / "FDB" / kind / ("FDB1." + std::string(kind)), "fdb of area 1");
    }
    fs::create_directories(root_ / "c" / "FILES");
    WriteHostFile(Work() / "KELDRIX.LST", Listing({Area(1, "Edited")}));
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Ra() const { return root_ / "c" / "RA"; }
  fs::path Work() const { return root_ / "work"; }

  RunResult Run(std::vector<std::string> args, std::string ra = "C:\\RA") {
    RunOptions options;
    options.args = std::move(args);
    options.env = {"RA=" + ra, "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    options.cwd = Work().string();
    return test_support::RunOnPipe(KELDRIX_BINARY, options);
  }

  // Every file below root with its content.
  std::vector<std::string> Disk() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      files.push_back(entry.path().string() + "=" +
                      (entry.is_regular_file() ? ReadHostFile(entry.path()) : "<dir>"));
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  fs::path root_;
};

TEST_F(BoardNames, RefusedRunsWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string lists = (root_ / "lists" / "areas.lst").string();
  const std::string nodir = (root_ / "nodir" / "new.lst").string();
  const Case cases[] = {
      {{"MAKE", "C:\\RA\\FDB\\HDR\\FDB1.HDR"},
       "C:\\RA\\FDB\\HDR\\FDB1.HDR is FDB1.HDR of the file base, name the listing otherwise!"},
      {{"MAKE", "c:\\ra\\fdb\\txt\\fdb7.txt"},
       "c:\\ra\\fdb\\txt\\fdb7.txt is FDB7.TXT of the file base, name the listing otherwise!"},
      {{"MAKE", "C:\\RA\\FDB\\KELDRIX.JNL"},
       "C:\\RA\\FDB\\KELDRIX.JNL is KELDRIX.JNL, the journal of RENUM, name the listing "
       "otherwise!"},
      {{"MAKE", "C:\\RA\\keldrix.lck"},
       "C:\\RA\\keldrix.lck is KELDRIX.LCK, the lock file of the board, name the listing "
       "otherwise!"},
      {{"USE", "/BB"}, "/BB is no option of KELDRIX!"},
      // The sysop's directory is "lsts": the mistyped one does not exist.
      {{"USE", lists}, "either " + lists + " disappeared, or you made a typo!"},
      {{"MAKE", nodir}, nodir + " cannot be made, its directory does not exist!"},
      // A directory is never replaced by a listing nor read as one.
      {{"MAKE", "sub"}, "sub is a directory, name the listing otherwise!"},
      {{"MAKE", "SUB\\"}, "SUB\\ is a directory, name the listing otherwise!"},
      {{"USE", "sub"}, "sub is a directory, name the listing otherwise!"},
      {{"RENUM", "sub"}, "sub is a directory, name the listing otherwise!"},
  };
  fs::create_directories(Work() / "sub");
  fs::create_directories(root_ / "lsts");
  WriteHostFile(root_ / "lsts" / "areas.lst", Listing({Area(1, "Elsewhere")}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::vector<std::string> before = Disk();

    RunResult result = Run(c.args);

    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(Squeezed(result.output).find(Squeezed("Error: " + c.message)), std::string::npos)
        << result.output;
    EXPECT_EQ(Disk(), before);
  }
}

// A listing name that is a symbolic link to an FDB file, named otherwise,
// is that FDB file: MAKE would put the listing in its place, RENUM write
// it back there. Refused as the FDB file itself, nothing written.
TEST_F(BoardNames, ALinkToAnFdbFileIsRefusedAsTheFdbFile) {
  struct Case {
    const char* command;
    fs::path target;  // of the link areas.lst, absolute or relative to Work()
    std::string message;
  };
  const std::string refused = "areas.lst is FDB1.TXT of the file base, name the listing otherwise!";
  const Case cases[] = {
      {"MAKE", Ra() / "FDB" / "TXT" / "FDB1.TXT", refused},
      {"MAKE", fs::path("..") / "c" / "RA" / "FDB" / "TXT" / "FDB1.TXT", refused},
      {"RENUM", Ra() / "FDB" / "TXT" / "FDB1.TXT", refused},
      {"MAKE", Ra() / "FDB" / "HDR" / "FDB1.HDR",
       "areas.lst is FDB1.HDR of the file base, name the listing otherwise!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.target.string());
    fs::create_symlink(c.target, Work() / "areas.lst");
    const std::vector<std::string> before = Disk();

    RunResult result = Run({c.command, "areas.lst"});

    EXPECT_EQ(result.exit_code, 1) << result.output;
    EXPECT_NE(Squeezed(result.output).find(Squeezed("Error: " + c.message)), std::string::npos)
        << result.output;
    EXPECT_EQ(Disk(), before);
    EXPECT_EQ(ReadHostFile(Ra() / "FDB" / "TXT" / "FDB1.TXT"), "fdb of area 1");
    fs::remove(Work() / "areas.lst");
  }
}

TEST_F(BoardNames, MakeKeepsTheListingItReplaces) {
  const std::string edited = ReadHostFile(Work() / "KELDRIX.LST");

  RunResult result = Run({"MAKE"});

  ASSERT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(ReadHostFile(Work() / "KELDRIX.BAK"), edited);
  EXPECT_EQ(ReadHostFile(Work() / "KELDRIX.LST"), Listing({Area(1, "Uploads"), Area(2, "Games")}));
  EXPECT_NE(result.output.find("- the previous KELDRIX.LST has been kept as KELDRIX.BAK\n"),
            std::string::npos)
      << result.output;
  // Nothing but the listing and its backup is left in the sysop's directory.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Work())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KELDRIX.BAK", "KELDRIX.LST"}));
}

// The files as a sysop who is not root sees them: FILES.RA and CONFIG.RA
// readable, not writable. Root may write any file, so a run by root runs the
// program as nobody.
TEST_F(BoardNames, MakeExportsABoardItMayOnlyRead) {
  const char* kSetpriv = "/usr/bin/setpriv";
  bool as_nobody = geteuid() == 0;
  if (as_nobody && access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv to run as nobody";
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::all);
  }
  fs::permissions(root_, fs::perms::all);
  fs::permissions(Work() / "KELDRIX.LST", fs::perms::all);
  fs::permissions(Ra() / "FILES.RA", fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(Ra() / "CONFIG.RA", fs::perms::owner_read | fs::perms::others_read);
  const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");

  RunOptions options;
  options.args = {"MAKE"};
  options.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
  options.cwd = Work().string();
  std::string binary = KELDRIX_BINARY;
  if (as_nobody) {
    options.args.insert(options.args.begin(),
                        {"--reuid=65534", "--regid=65534", "--clear-groups", KELDRIX_BINARY});
    binary = kSetpriv;
  }
  RunResult result = test_support::RunOnPipe(binary, options);

  EXPECT_EQ(result.exit_code, 0) << result.output << result.errors;
  EXPECT_EQ(ReadHostFile(Work() / "KELDRIX.LST"), Listing({Area(1, "Uploads"), Area(2, "Games")}));
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
}

TEST_F(BoardNames, AFilePathWithoutDriveIsMadeOnTheBoardsDrive) {
  // A name of this run's own, so that a directory made in the root of the
  // host by mistake can be told from anything else there.
  const std::string dir = "K" + std::to_string(getpid());
  WriteHostFile(Work() / "areas.lst", Listing({Area(1, "Uploads", "\\" + dir + "\\")}));

  RunResult result = Run({"USE", "areas.lst"});

  bool in_host_root = fs::exists(fs::path("/") / dir);
  if (in_host_root) fs::remove_all(fs::path("/") / dir);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_TRUE(fs::is_directory(root_ / "c" / dir));
  EXPECT_FALSE(in_host_root);
}

TEST_F(BoardNames, AFilePathWithoutDriveStopsARunWhoseRaIsAHostPath) {
  const std::string dir = "K" + std::to_string(getpid());
  WriteHostFile(Work() / "areas.lst", Listing({Area(1, "Uploads", "\\" + dir + "\\")}));
  BoardConfig config;
  config.file_base_path = (Ra() / "FDB").string() + "/";
  WriteHostFile(Ra() / "CONFIG.RA", ConfigRaBytes(config));
  const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");

  RunResult result = Run({"USE", "areas.lst"}, Ra().string());

  bool in_host_root = fs::exists(fs::path("/") / dir);
  if (in_host_root) fs::remove_all(fs::path("/") / dir);
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_NE(Squeezed(result.output)
                .find(Squeezed("Error: \\" + dir +
                               " names no drive and RA names none, give it a drive letter!")),
            std::string::npos)
      << result.output;
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
  EXPECT_FALSE(in_host_root);
}

}  // namespace
}  // namespace keldrix::testing
