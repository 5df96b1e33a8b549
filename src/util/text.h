// Small text routines shared by every part of the program; strings hold
// code page 437 bytes.
#pragma once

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
// A byte as a detail row names it: "0x1A".
std::string HexByte(uint8_t byte);

}  // namespace keldrix
