// Reads a whole file through a FileSystem in blocks, closing it whatever
// the reads answered.
#include "platform/whole_file.h"

#include <vector>

namespace keldrix {
namespace {

constexpr size_t kLoadBlockSize = 64 * 1024;

}  // namespace

DosError ReadWholeFile(FileSystem& fs, std::string_view name, std::string* content) {
  FileId id = -1;
  DosError error = fs.Open(name, OpenMode::kReadOnly, &id);
  if (error != kDosOk) return error;
  content->clear();
  std::vector<char> block(kLoadBlockSize);
  for (;;) {
    size_t count = 0;
    error = fs.Read(id, block.data(), block.size(), &count);
    if (error != kDosOk || count == 0) break;
    content->append(block.data(), count);
  }
  DosError close_error = fs.Close(id);
  return error != kDosOk ? error : close_error;
}

}  // namespace keldrix
