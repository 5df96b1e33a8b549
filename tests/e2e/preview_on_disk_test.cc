// The preview on real files: USE /P and RENUM /P on a copy of the sample
// board leave every file and directory of the board and of the current
// directory as they were, and write one change per line to a pipe.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "support/host_files.h"
#include "support/run_binary.h"
#include "support/sample_board_copy.h"

namespace keldrix {
namespace {

namespace fs = std::filesystem;
using test_support::RunResult;

using testing::HostTree;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PreviewOnDisk : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Run({"MAKE"}).exit_code, 0); }

  RunResult Run(std::vector<std::string> args) { return sample_.Run(std::move(args)); }

  std::vector<std::string> Listing() { return testing::ReadHostLines(root_ / "KELDRIX.LST"); }
  void WriteListing(const std::vector<std::string>& lines) {
    testing::WriteHostLines(root_ / "KELDRIX.LST", lines);
  }

  testing::SampleBoardCopy sample_;
  const fs::path& root_ = sample_.root();
};

TEST_F(PreviewOnDisk, UseAndRenumLeaveTheBoardAndTheCurrentDirectoryAsTheyWere) {
  std::vector<std::string> lines = Listing();
  // Area 3 gets a long name, whose row runs past column 80, and a new path.
  lines[3].replace(5, 40, "Communication, Terminals and Fax Programs", 0, 40);
  lines[3] = lines[3].substr(0, 185) + "C:\\FILES\\FAX_PROG\\";
  // Area 5's line is left out: RENUM moves the areas behind it down by one.
  lines.erase(lines.begin() + 5);
  WriteListing(lines);
  std::map<std::string, std::string> before = HostTree(root_);

  for (const char* command : {"USE", "RENUM"}) {
    RunResult preview = Run({command, "/P"});
    EXPECT_EQ(preview.exit_code, 0) << command << "\n" << preview.output << preview.errors;
    EXPECT_EQ(HostTree(root_), before) << command;
    std::vector<std::string> out = Lines(preview.output);
    std::string path_row = "area 3: FilePath \"C:\\FILES\\COMM\\\" -> \"C:\\FILES\\FAX_PROG\\\"";
    if (std::string(command) == "USE") {
      EXPECT_NE(std::find(out.begin(), out.end(), path_row), out.end()) << preview.output;
    }
    EXPECT_NE(std::find(out.begin(), out.end(), "directory C:\\FILES\\FAX_PROG to make"), out.end())
        << preview.output;
  }
  RunResult renum = Run({"RENUM", "/P"});
  EXPECT_NE(renum.output.find("area 5: FDB files #6 -> #5 (HDR, IDX, TXT)"), std::string::npos)
      << renum.output;

  ASSERT_EQ(Run({"USE"}).exit_code, 0);
  EXPECT_TRUE(fs::is_directory(root_ / "c" / "FILES" / "FAX_PROG"));
}

TEST_F(PreviewOnDisk, RefusedListingGivesTheRealRunsMessageAndWritesNothing) {
  std::vector<std::string> lines = Listing();
  lines[2][46] = 'x';
  WriteListing(lines);
  std::map<std::string, std::string> before = HostTree(root_);

  RunResult preview = Run({"USE", "/P"});

  EXPECT_EQ(preview.exit_code, 1);
  EXPECT_EQ(HostTree(root_), before);
  RunResult real = Run({"USE"});
  EXPECT_EQ(real.exit_code, 1);
  std::string message = "Error: Area 2 is not correctly cfg'd!";
  EXPECT_NE(preview.output.find(message), std::string::npos) << preview.output;
  EXPECT_NE(real.output.find(message), std::string::npos) << real.output;
}

}  // namespace
}  // namespace keldrix
