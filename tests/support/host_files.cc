/*
 * Reads and writes files of the host for tests, as whole contents, as CR LF lines or as a map of a
 * directory tree. Everything is opened in binary mode, so the bytes compared are those on disk.
 */
#include "support/host_files.h"

#include <fstream>
#include <sstream>

namespace keldrix::testing {

std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A marker instead of an empty string, so that a missing file and an empty one compare as
  // different.
  if (!in) return "<absent>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteHostFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

std::map<std::string, std::string> HostTree(const std::filesystem::path& root) {
  std::map<std::string, std::string> tree;
  // A link whose target is gone counts as not existing, so it is read and shows as "<absent>".
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string name = std::filesystem::relative(entry.path(), root).string();
    // A named pipe or a device is named, not read: a read could wait for ever.
    tree[name] = entry.is_directory()                         ? "<directory>"
                 : entry.is_regular_file() || !entry.exists() ? ReadHostFile(entry.path())
                                                              : "<node>";
  }
  return tree;
}

std::vector<std::string> ReadHostLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::string text = ReadHostFile(path);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    // A last line without CR LF is kept, then the loop must stop: npos + 2 wraps to 1 and would
    // start again at the second character.
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

std::string CrlfText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void WriteHostLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  WriteHostFile(path, CrlfText(lines));
}

}  // namespace keldrix::testing
