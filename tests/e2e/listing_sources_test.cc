// The real program on a board on disk, with the listing as a sysop's
// editor, shell or script hands it over: a device that never ends a line,
// a named pipe, a device node, a symbolic link, and text in UTF-16. What is
// refused is refused by name, and leaves the board and the special files
// as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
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

// "■ " as the transcript writes it, in UTF-8.
const std::string kMark = "\xE2\x96\xA0 ";

class ListingSource : public ::testing::Test {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/keldrix-sources-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* kind : {"HDR", "IDX", "TXT"}) fs::create_directories(Ra() / "FDB" / kind);
    fs::create_directories(root_ / "c" / "FILES" / "UPLOADS");
    fs::create_directories(root_ / "c" / "FILES" / "TOOLS");
    WriteHostFile(Ra() / "CONFIG.RA", ConfigRaBytes(BoardConfig()));
    WriteHostFile(Ra() / "FILES.RA", FilesRaBytes(Records()));
    WriteHostFile(Ra() / "FILES.RDX", "old index of the board");
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::vector<AreaRecord> Records() {
    return {Area(1, "Uploads", "C:\\FILES\\UPLOADS\\"), Area(2, "Tools", "C:\\FILES\\TOOLS\\")};
  }
  static std::string Listing() {
    std::vector<std::string> lines = {ListingHeaderLine()};
    for (const AreaRecord& r : Records()) {
      lines.push_back(BuildAreaLine(r, BoardConfig().archivers, false));
    }
    return CrlfText(lines);
  }

  fs::path Ra() const { return root_ / "c" / "RA"; }

  RunResult Run(const std::vector<std::string>& args) const {
    RunOptions options;
    options.args = args;
    options.env = {"PATH=/usr/bin:/bin", "RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    options.cwd = root_.string();
    options.timeout = std::chrono::milliseconds(10000);
    return test_support::RunOnPipe(KELDRIX_BINARY, options);
  }
  // The board's files and directories, the lock a run leaves left out.
  std::map<std::string, std::string> Board() const {
    std::map<std::string, std::string> tree = HostTree(root_ / "c");
    tree.erase("RA/keldrix.lck");
    return tree;
  }

  fs::path root_;
};

// The error row and the detail row below it.
std::vector<std::string> ErrorRows(const RunResult& run) {
  std::vector<std::string> rows = test_support::OutputRows(run.output);
  if (rows.size() < 2) return rows;
  std::string error = rows[rows.size() - 2];
  size_t mark = error.find(kMark);
  if (mark != std::string::npos) error = error.substr(mark);
  return {error, rows.back()};
}

TEST_F(ListingSource, ADeviceThatNeverEndsALineIsRefusedAtOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "a device node is made by root only";
  fs::path zero = root_ / "ZERO";
  // The character device of /dev/zero, made afresh in the test's directory.
  ASSERT_EQ(mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
  const auto board = Board();

  for (const char* command : {"USE", "RENUM"}) {
    auto start = std::chrono::steady_clock::now();
    RunResult run = Run({command, "ZERO"});
    auto took = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE(run.timed_out) << command;
    EXPECT_EQ(run.exit_code, 1) << command << "\n" << run.output;
    EXPECT_LT(took, std::chrono::seconds(2)) << command;
    EXPECT_EQ(ErrorRows(run),
              (std::vector<std::string>{
                  kMark + "Error: the supplied file is incorrect and unusable!",
                  "  line 1: more than 4096 bytes without a line end, no listing line is so long"}))
        << command << "\n"
        << run.output;
    EXPECT_TRUE(Board() == board) << command;
    struct stat st;
    ASSERT_EQ(lstat(zero.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << command;
  }
}

TEST_F(ListingSource, AListingInUtf16OfEitherByteOrderImportsAsItsOriginal) {
  WriteHostFile(root_ / "KELDRIX.LST", Listing());
  ASSERT_EQ(Run({"USE"}).exit_code, 0);
  const std::string expected = ReadHostFile(Ra() / "FILES.RA");
  // Notepad's "Unicode": little endian with its mark; and big endian.
  for (bool big : {false, true}) {
    std::string utf16 = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : Listing()) {
      utf16 += big ? std::string{'\0', c} : std::string{c, '\0'};
    }
    WriteHostFile(Ra() / "FILES.RA", FilesRaBytes({Area(1, "Old", "C:\\FILES\\UPLOADS\\")}));
    WriteHostFile(root_ / "KELDRIX.LST", utf16);

    RunResult use = Run({"USE"});

    EXPECT_EQ(use.exit_code, 0) << use.output;
    EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), expected) << "big endian " << big;
  }
}

}  // namespace
}  // namespace keldrix::testing
