// Reads a whole file through a FileSystem in blocks, closing it whatever
// the reads answered.
#include "platform/whole_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace keldrix {
namespace {

constexpr size_t kLoadBlockSize = 64 * 1024;

}  // namespace

DosError ReadWholeFile(FileSystem& fs, std::string_view name, std::string* content) {
  FileId id = -1;
  DosError error = fs.Open(name, OpenMode::kReadOnly, &id);
  if (error != kDosOk) return error;
  content->clear();
  // Read in room for the size the file has (left unfilled until the reads
  // fill it), then in blocks should it have grown meanwhile.
  uint64_t size = 0;
  if (fs.Size(id, &size) != kDosOk) size = 0;
  size_t room = std::max<size_t>(static_cast<size_t>(size) + 1, kLoadBlockSize);
  std::unique_ptr<char[]> block(new char[room]);
  size_t filled = 0;
  for (;;) {
    size_t count = 0;
    error = fs.Read(id, block.get() + filled, room - filled, &count);
    if (error != kDosOk || count == 0) break;
    filled += count;
    if (filled < room) continue;
    content->append(block.get(), filled);
    filled = 0;
  }
  content->append(block.get(), filled);
  DosError close_error = fs.Close(id);
  return error != kDosOk ? error : close_error;
}

}  // namespace keldrix
