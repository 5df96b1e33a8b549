#include "formats/area_store.h"

namespace keldrix {

bool AtEndOfStore(File& store) { return store.AtEnd(); }

void ReadAreaRecord(File& store, AreaRecord& record) {
  store.ReadExactly(record.bytes.data(), record.bytes.size());
}

void WriteAreaRecord(File& store, const AreaRecord& record) {
  store.WriteExactly(record.bytes.data(), record.bytes.size());
}

void WriteIndexWord(File& index, uint16_t value) {
  uint8_t word[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  index.WriteExactly(word, sizeof word);
}

}  // namespace keldrix
