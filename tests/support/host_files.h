// Whole files of the host's own file system for the tests that run the
// real program on a board on disk.
#pragma once

#include <filesystem>
#include <string>

namespace keldrix::testing {

// The file's bytes; "<absent>" when it cannot be read.
std::string ReadHostFile(const std::filesystem::path& path);
// Writes the bytes, making the directories above the file first.
void WriteHostFile(const std::filesystem::path& path, const std::string& content);

}  // namespace keldrix::testing
