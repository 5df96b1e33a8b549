/*
 * Gives the contract cases whole-file and whole-directory steps built on the FileSystem under test
 * itself, checking the result codes on the way.
 */
#include "platform/file_system_contract.h"

namespace keldrix::testing {

void FileSystemContract::Write(std::string_view name, const std::string& content) {
  FileId id = 0;
  // A failed assertion leaves only this method, before the id is used; the calling case runs on.
  ASSERT_EQ(fs().Open(name, OpenMode::kCreate, &id), kDosOk) << name;
  size_t count = 0;
  EXPECT_EQ(fs().Write(id, content.data(), content.size(), &count), kDosOk) << name;
  EXPECT_EQ(count, content.size()) << name;
  EXPECT_EQ(fs().Close(id), kDosOk) << name;
}

std::optional<std::string> FileSystemContract::Content(std::string_view name) {
  FileId id = 0;
  if (fs().Open(name, OpenMode::kReadOnly, &id) != kDosOk) return std::nullopt;
  std::string content;
  char buffer[7];  // small, so that a read of several blocks is exercised
  for (;;) {
    size_t count = 0;
    EXPECT_EQ(fs().Read(id, buffer, sizeof buffer, &count), kDosOk) << name;
    // A read of 0 bytes is the end of the file: "a file" can come as 6 bytes, then 0.
    if (count == 0) break;
    content.append(buffer, count);
  }
  EXPECT_EQ(fs().Close(id), kDosOk) << name;
  return content;
}

std::vector<std::string> FileSystemContract::Names(const std::string& directory) {
  std::vector<std::string> names;
  EXPECT_EQ(fs().Find(directory + "\\*.*", kAttrDirectory, &names), kDosOk) << directory;
  return names;
}

}  // namespace keldrix::testing
