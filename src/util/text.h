// Small text routines shared by every part of the program; strings hold
// code page 437 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keldrix {

constexpr size_t kMaxStringLength = 255;

// Replaces "a" to "z" by their capitals; every other byte stays.
std::string UpperCase(std::string_view s);
// Appends "\" unless the text ends with one (or holds 255 characters already).
std::string AddBackslash(std::string_view s);
// The decimal text of a signed 32-bit value.
std::string LongToStr(int32_t value);
// The number of decimal digits of a value, at most kMaxDigitCount.
constexpr size_t kMaxDigitCount = 10;
inline size_t DigitCount(unsigned value) {
  size_t count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}
// Writes the decimal digits of a value into the DigitCount places before `end`.
inline void WriteDigitsBefore(char* end, unsigned value) {
  for (; value >= 10; value /= 10) *--end = static_cast<char>('0' + value % 10);
  *--end = static_cast<char>('0' + value);
}
// Whether any byte of the text is below 0x20, a control byte.
bool HoldsControlByte(std::string_view text);
// The position of the first byte from `at` on that is no printable ASCII
// character (0x20 to 0x7E); the text's size when there is none.
size_t SkipPrintableAscii(std::string_view text, size_t at);
// A byte as a detail row names it: "0x1A".
std::string HexByte(uint8_t byte);

}  // namespace keldrix
