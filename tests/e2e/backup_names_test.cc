// The /B backups on a real disk that tells letter case apart: USE /B leaves
// them as FILESRA.QVR and FILESRDX.QVR, the names the screen shows, and a
// backup an earlier run left in other letters is replaced, not kept beside.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/backup_spellings.h"
#include "support/host_files.h"
#include "support/run_binary.h"

namespace keldrix::testing {
namespace {

namespace fs = std::filesystem;
using ::keldrix::test_support::RunOptions;
using ::keldrix::test_support::RunResult;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class BackupNames : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keldrix-backups-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    WriteHostFile(root_ / "probe", "lower");
    WriteHostFile(root_ / "PROBE", "upper");
    case_sensitive_ = ReadHostFile(root_ / "probe") == "lower";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Ra() const { return root_ / "c" / "RA"; }

  RunResult Run(const std::vector<std::string>& args) const {
    RunOptions options;
    options.args = args;
    options.env = {"PATH=/usr/bin:/bin", "RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    options.cwd = root_.string();
    return test_support::RunOnPipe(KELDRIX_BINARY, options);
  }

  // The names in the RemoteAccess directory that are `name` in any letters.
  std::vector<std::string> SpellingsOf(const std::string& name) const {
    std::vector<std::string> spellings;
    for (const auto& entry : fs::directory_iterator(Ra())) {
      std::string file = entry.path().filename().string();
      if (Lower(file) == Lower(name)) spellings.push_back(file);
    }
    return spellings;
  }

  fs::path root_;
  bool case_sensitive_ = false;
};

TEST_F(BackupNames, AreTheNamesTheScreenShows) {
  if (!case_sensitive_) GTEST_SKIP() << root_ << " does not tell letter case apart";
  for (const EarlierBackups& c : EarlierBackupSpellings()) {
    SCOPED_TRACE(c.files_ra);
    fs::remove_all(root_ / "c");
    fs::copy(fs::path(KELDRIX_SOURCE_DIR) / "examples" / "board" / "c", root_ / "c",
             fs::copy_options::recursive);
    if (*c.files_ra != 0) WriteHostFile(Ra() / c.files_ra, "earlier");
    if (*c.files_rdx != 0) WriteHostFile(Ra() / c.files_rdx, "earlier");
    const std::string files_ra = ReadHostFile(Ra() / "FILES.RA");
    const std::string files_rdx = ReadHostFile(Ra() / "FILES.RDX");
    ASSERT_EQ(Run({"MAKE"}).exit_code, 0);

    RunResult use = Run({"USE", "/B"});

    ASSERT_EQ(use.exit_code, 0) << use.output;
    EXPECT_NE(use.output.find("has been renamed to FILESRA.QVR"), std::string::npos) << use.output;
    EXPECT_EQ(SpellingsOf("FILESRA.QVR"), std::vector<std::string>{"FILESRA.QVR"});
    EXPECT_EQ(SpellingsOf("FILESRDX.QVR"), std::vector<std::string>{"FILESRDX.QVR"});
    EXPECT_EQ(ReadHostFile(Ra() / "FILESRA.QVR"), files_ra);
    EXPECT_EQ(ReadHostFile(Ra() / "FILESRDX.QVR"), files_rdx);
    for (const auto& entry : fs::directory_iterator(Ra())) {
      EXPECT_EQ(entry.path().filename().string().find("kx~"), std::string::npos) << entry.path();
    }
  }
}

// A board without FILES.RDX gets one in the letters DOS gives a new file
// and the screen shows, from every command that makes it, and the preview
// names it so; one that stands in other letters keeps them, so that a
// FILES.RDX copied back from FILESRDX.BAK never stands beside a second one.
TEST_F(BackupNames, AFilesRdxMadeAnewIsNamedAsTheScreenShowsIt) {
  if (!case_sensitive_) GTEST_SKIP() << root_ << " does not tell letter case apart";
  struct Case {
    std::vector<std::string> args;
    const char* standing;  // the index before the run, "" for none
    const char* after;     // its name after the run
  };
  const Case cases[] = {
      {{"USE"}, "", "FILES.RDX"},          {{"USE", "/B"}, "", "FILES.RDX"},
      {{"CHECK", "/F"}, "", "FILES.RDX"},  {{"USE", "/P"}, "", ""},
      {{"USE"}, "files.rdx", "files.rdx"}, {{"CHECK", "/F"}, "Files.Rdx", "Files.Rdx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + std::string(" ") + c.standing);
    fs::remove_all(root_ / "c");
    fs::copy(fs::path(KELDRIX_SOURCE_DIR) / "examples" / "board" / "c", root_ / "c",
             fs::copy_options::recursive);
    ASSERT_EQ(Run({"MAKE"}).exit_code, 0);
    if (*c.standing != 0) {
      fs::rename(Ra() / "FILES.RDX", Ra() / c.standing);
    } else {
      fs::remove(Ra() / "FILES.RDX");
    }

    RunResult run = Run(c.args);

    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::vector<std::string> after;
    if (*c.after != 0) after.push_back(c.after);
    EXPECT_EQ(SpellingsOf("FILES.RDX"), after) << run.output;
    if (c.args.back() == "/P") {
      EXPECT_NE(run.output.find("\nC:\\RA\\FILES.RDX to make\n"), std::string::npos) << run.output;
    }
  }
}

}  // namespace
}  // namespace keldrix::testing
