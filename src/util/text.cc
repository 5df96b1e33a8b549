#include "util/text.h"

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

std::string HexByte(uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

}  // namespace keldrix
