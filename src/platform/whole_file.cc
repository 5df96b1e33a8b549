// Reads a whole file through a FileSystem in blocks, closing it whatever
// the reads answered.
#include "platform/whole_file.h"

#include <algorithm>
#include <cstdint>

namespace keldrix {
namespace {

constexpr size_t kLoadBlockSize = 64 * 1024;

}  // namespace

DosError ReadWholeFile(FileSystem& fs, std::string_view name, std::string* content) {
  FileId id = -1;
  DosError error = fs.Open(name, OpenMode::kReadOnly, &id);
  if (error != kDosOk) return error;
  // Read straight into room for the size the file has and a byte more, so
  // that the read that finds its end needs no more; a file that has grown
  // meanwhile gets more room, a block at a time.
  uint64_t size = 0;
  if (fs.Size(id, &size) != kDosOk) size = 0;
  content->resize(std::max<size_t>(static_cast<size_t>(size) + 1, kLoadBlockSize));
  size_t filled = 0;
  for (;;) {
    if (filled == content->size()) content->resize(filled + kLoadBlockSize);
    size_t count = 0;
    error = fs.Read(id, content->data() + filled, content->size() - filled, &count);
    if (error != kDosOk || count == 0) break;
    filled += count;
  }
  content->resize(filled);
  DosError close_error = fs.Close(id);
  return error != kDosOk ? error : close_error;
}

}  // namespace keldrix
