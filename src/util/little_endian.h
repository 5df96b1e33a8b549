// 16-bit words in little-endian byte order, the order of every number in
// FILES.RA, FILES.RDX and CONFIG.RA, read and written at explicit offsets.
#pragma once

#include <cstdint>

namespace keldrix {

inline uint16_t LoadWord(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline void StoreWord(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value & 0xFF);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace keldrix
