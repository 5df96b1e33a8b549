/*
 * Copies the sample board's drive C: tree into a fresh directory under /tmp, runs the real program
 * there with just two environment variables, and deletes the tree on destruction.
 */
#include "support/sample_board_copy.h"

#include <stdlib.h>

#include <stdexcept>

namespace keldrix::testing {

namespace fs = std::filesystem;

SampleBoardCopy::SampleBoardCopy() {
  char pattern[] = "/tmp/keldrix-sample-XXXXXX";
  // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  fs::copy(fs::path(KELDRIX_SOURCE_DIR) / "examples" / "board" / "c", root_ / "c",
           fs::copy_options::recursive);
}

SampleBoardCopy::~SampleBoardCopy() { fs::remove_all(root_); }

test_support::RunResult SampleBoardCopy::Run(std::vector<std::string> args) const {
  test_support::RunOptions options;
  options.args = std::move(args);
  options.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
  options.cwd = root_.string();
  return test_support::RunOnPipe(KELDRIX_BINARY, options);
}

}  // namespace keldrix::testing
