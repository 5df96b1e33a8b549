// A copy of the sample board (examples/board) in a temporary directory of its
// own, and runs of the real program on it from that directory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace keldrix::testing {

class SampleBoardCopy {
 public:
  // Copies drive C: of the sample board to <root>/c.
  SampleBoardCopy();
  ~SampleBoardCopy();
  SampleBoardCopy(const SampleBoardCopy&) = delete;
  SampleBoardCopy& operator=(const SampleBoardCopy&) = delete;

  // The directory the program runs in; drive C: is its subdirectory "c".
  const std::filesystem::path& root() const { return root_; }
  // Runs the program on a pipe with RA=C:\RA and drive C: mapped to the copy.
  test_support::RunResult Run(std::vector<std::string> args) const;

 private:
  std::filesystem::path root_;
};

}  // namespace keldrix::testing
