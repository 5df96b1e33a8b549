/*
 * Tests write-behind on a File: small writes gather in memory and reach the disk in larger blocks.
 * One test compares the content and the disk write sizes over many patterns of writes; the other
 * fills the disk and expects the error to name the file.
 */
#include "util/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/memory_file_system.h"
#include "util/stop.h"

namespace keldrix {
namespace {

// The memory disk, remembering the size of every write that reaches it.
class RecordingFileSystem : public MemoryFileSystem {
 public:
  DosError Write(FileId id, const void* data, size_t size, size_t* count) override {
    writes.push_back(size);
    return MemoryFileSystem::Write(id, data, size, count);
  }
  std::vector<size_t> writes;
};

// The bytes repeat every 251, which does not divide the block size of 16384, so blocks that
// changed places would show. The seed shifts the start, which tells neighbouring chunks apart.
std::string Pattern(size_t size, size_t seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7) % 251);
  return bytes;
}

// Writes that collect into blocks reach the disk whole and in order, in
// disk writes of at most one block, but for a single write larger than that.
TEST(FileWriteBehindTest, EveryByteReachesTheDiskInBlocksOfAtMost16KiB) {
  constexpr size_t kBlock = 16384;
  // The sizes sit around the block limit: 16383 + 1 fills a block exactly and the next byte starts
  // another, while 16284 + 168 crosses the limit in the middle of a write.
  const std::vector<std::vector<size_t>> cases = {
      {},
      {1},
      {168, 168, 168},
      {kBlock},
      {kBlock - 1, 1, 1},
      {kBlock - 100, 168, 168},
      {390, 390, 70000, 390},
      {200000},
      std::vector<size_t>(2000, 168),
  };
  for (const std::vector<size_t>& sizes : cases) {
    RecordingFileSystem fs;
    File file = File::Open(fs, "C:\\FILES.TMP", OpenMode::kCreate);
    file.EnableWriteBehind();
    std::string expected;
    for (size_t i = 0; i < sizes.size(); ++i) {
      std::string chunk = Pattern(sizes[i], i);
      file.WriteExactly(chunk.data(), chunk.size());
      expected += chunk;
    }
    // Bytes may still be waiting in memory until Close, so the content is compared only
    // afterwards.
    file.Close();
    std::string label = std::to_string(sizes.size()) + " writes, first " +
                        (sizes.empty() ? "none" : std::to_string(sizes[0]));
    EXPECT_EQ(fs.Content("C:\\FILES.TMP"), expected) << label;
    size_t largest_single = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    for (size_t write : fs.writes) {
      EXPECT_TRUE(write <= kBlock || write == largest_single) << label << ": " << write;
    }
  }
}

TEST(FileWriteBehindTest, ADiskThatFillsUpIsADiskWriteErrorOnTheFile) {
  MemoryFileSystem fs;
  File file = File::Open(fs, "C:\\FILES.TMP", OpenMode::kCreate);
  file.EnableWriteBehind();
  fs.SetDiskSpace(100000);
  std::string chunk = Pattern(168, 1);
  try {
    for (int i = 0; i < 1000; ++i) file.WriteExactly(chunk.data(), chunk.size());
    // As bytes are held back, the error can surface in a later write or only here, so both are
    // inside the try.
    file.Close();
    FAIL() << "168000 bytes were taken by a disk with room for 100000";
  } catch (const IoStop& stop) {
    EXPECT_EQ(stop.code, kDosDiskWriteError);
    EXPECT_EQ(stop.location, "write C:\\FILES.TMP");
  }
}

}  // namespace
}  // namespace keldrix
