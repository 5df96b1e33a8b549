/*
 * Reads and writes whole area records in file order, and builds the index in memory before writing
 * it.
 */
#include "formats/area_store.h"

#include <vector>

#include "util/little_endian.h"

namespace keldrix {

bool AtEndOfStore(File& store) { return store.AtEnd(); }

void ReadAreaRecord(File& store, AreaRecord& record) {
  store.ReadExactly(record.bytes.data(), record.bytes.size());
}

void WriteAreaRecord(File& store, const AreaRecord& record) {
  store.WriteExactly(record.bytes.data(), record.bytes.size());
}

void WriteIndex(File& index, uint16_t area_count) {
  std::vector<uint8_t> words(2u * area_count);
  // k is 32 bits wide so that a count of 65535 still ends the loop; 16 bits would wrap to 0.
  for (uint32_t k = 1; k <= area_count; ++k) {
    StoreWord(&words[2 * (k - 1)], static_cast<uint16_t>(k));
  }
  index.WriteExactly(words.data(), words.size());
}

}  // namespace keldrix
