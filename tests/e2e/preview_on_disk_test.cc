// The preview on real files: USE /P and RENUM /P on a copy of the sample
// board leave every file and directory of the board and of the current
// directory as they were, and write one change per line to a pipe.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/run_binary.h"

namespace keldrix {
namespace {

namespace fs = std::filesystem;
using test_support::RunOnPipe;
using test_support::RunOptions;
using test_support::RunResult;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// Every name below the directory, with the content of each file.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    tree[name] = entry.is_directory() ? "<directory>" : ReadFile(entry.path());
  }
  return tree;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PreviewOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keldrix-preview-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::copy(fs::path(KELDRIX_SOURCE_DIR) / "examples" / "board" / "c", root_ / "c",
             fs::copy_options::recursive);
    ASSERT_EQ(Run({"MAKE"}).exit_code, 0);
  }
  void TearDown() override { fs::remove_all(root_); }

  RunResult Run(std::vector<std::string> args) {
    RunOptions options;
    options.args = std::move(args);
    options.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    options.cwd = root_.string();
    return RunOnPipe(KELDRIX_BINARY, options);
  }

  // The listing's lines with their CR LF ends.
  std::vector<std::string> Listing() {
    std::vector<std::string> lines;
    std::string text = ReadFile(root_ / "KELDRIX.LST");
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  void WriteListing(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    WriteFile(root_ / "KELDRIX.LST", text);
  }

  fs::path root_;
};

TEST_F(PreviewOnDisk, UseAndRenumLeaveTheBoardAndTheCurrentDirectoryAsTheyWere) {
  std::vector<std::string> lines = Listing();
  // Area 3 gets a long name and a new, long path: its row runs past column 80.
  lines[3].replace(5, 40, "Communication, Terminals and Fax Programs", 0, 40);
  lines[3] = lines[3].substr(0, 185) + "C:\\FILES\\COMMUNICATION_AND_FAX_PROGRAMS\\";
  // Area 5's line is left out: RENUM moves the areas behind it down by one.
  lines.erase(lines.begin() + 5);
  WriteListing(lines);
  std::map<std::string, std::string> before = Tree(root_);

  for (const char* command : {"USE", "RENUM"}) {
    RunResult preview = Run({command, "/P"});
    EXPECT_EQ(preview.exit_code, 0) << command << "\n" << preview.output << preview.errors;
    EXPECT_EQ(Tree(root_), before) << command;
    std::vector<std::string> out = Lines(preview.output);
    std::string path_row =
        "area 3: FilePath \"C:\\FILES\\COMM\\\" -> \"C:\\FILES\\COMMUNICATION_AND_FAX_PROGRAMS\\\"";
    if (std::string(command) == "USE") {
      EXPECT_NE(std::find(out.begin(), out.end(), path_row), out.end()) << preview.output;
    }
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "directory C:\\FILES\\COMMUNICATION_AND_FAX_PROGRAMS to make"),
              out.end())
        << preview.output;
  }
  RunResult renum = Run({"RENUM", "/P"});
  EXPECT_NE(renum.output.find("area 5: FDB files #6 -> #5 (HDR, IDX, TXT)"), std::string::npos)
      << renum.output;

  ASSERT_EQ(Run({"USE"}).exit_code, 0);
  EXPECT_TRUE(fs::is_directory(root_ / "c" / "FILES" / "COMMUNICATION_AND_FAX_PROGRAMS"));
}

TEST_F(PreviewOnDisk, RefusedListingGivesTheRealRunsMessageAndWritesNothing) {
  std::vector<std::string> lines = Listing();
  lines[2][46] = 'x';
  WriteListing(lines);
  std::map<std::string, std::string> before = Tree(root_);

  RunResult preview = Run({"USE", "/P"});

  EXPECT_EQ(preview.exit_code, 1);
  EXPECT_EQ(Tree(root_), before);
  RunResult real = Run({"USE"});
  EXPECT_EQ(real.exit_code, 1);
  std::string message = "Error: Area 2 is not correctly cfg'd!";
  EXPECT_NE(preview.output.find(message), std::string::npos) << preview.output;
  EXPECT_NE(real.output.find(message), std::string::npos) << real.output;
}

}  // namespace
}  // namespace keldrix
