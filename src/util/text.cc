#include "util/text.h"

#include <cstring>

namespace keldrix {

std::string UpperCase(std::string_view s) {
  std::string upper(s);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return upper;
}

std::string AddBackslash(std::string_view s) {
  std::string result(s);
  if ((result.empty() || result.back() != '\\') && result.size() < kMaxStringLength) {
    result += '\\';
  }
  return result;
}

std::string LongToStr(int32_t value) { return std::to_string(value); }

bool HoldsControlByte(std::string_view text) {
  // Eight bytes at a time: (word - 0x20 in each byte) & ~word has the high
  // bit of some byte set exactly when some byte is below 0x20.
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (((word - kOnes * 0x20) & ~word & kHighBits) != 0) return true;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x20) return true;
  }
  return false;
}

std::string HexByte(uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

}  // namespace keldrix
