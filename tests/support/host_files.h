// Whole files of the host's own file system for the tests that run the
// real program on a board on disk.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace keldrix::testing {

// The file's bytes; "<absent>" when it cannot be read.
std::string ReadHostFile(const std::filesystem::path& path);
// Writes the bytes, making the directories above the file first.
void WriteHostFile(const std::filesystem::path& path, const std::string& content);

// Every name below the directory, with the content of each file; a named
// pipe or a device stands as "<node>".
std::map<std::string, std::string> HostTree(const std::filesystem::path& root);
// The lines of a text file of CR LF lines, without their ends.
std::vector<std::string> ReadHostLines(const std::filesystem::path& path);
// The text of the lines, each ended by CR LF.
std::string CrlfText(const std::vector<std::string>& lines);
// Writes the lines, each ended by CR LF.
void WriteHostLines(const std::filesystem::path& path, const std::vector<std::string>& lines);

}  // namespace keldrix::testing
