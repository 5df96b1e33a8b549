/*
 * Walks UTF-8 text byte by byte and encodes code points back into it. Decoding takes the length
 * from the first byte, gathers the continuation bytes, then checks the value; validation
 * alternates this with a quick skip over ASCII. The two counting routines only tell continuation
 * bytes from others and do not check that the text is well formed.
 */
#include "util/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace keldrix {
namespace {

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the character a first byte announces; 0 when it begins none.
size_t AnnouncedLength(uint8_t first) {
  if (first < 0x80) return 1;
  // 0xC0 and 0xC1 could only begin overlong forms, and from 0xF5 on the value would pass 0x10FFFF.
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) return 3;
  if (first >= 0xF0 && first <= 0xF4) return 4;
  return 0;
}

// The smallest value each length may carry; anything below is overlong.
constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

size_t SkipAscii(std::string_view text, size_t at) {
  // Eight bytes at a time while none of them has its top bit set.
  constexpr uint64_t kTopBits = 0x8080808080808080ull;
  while (at + 8 <= text.size()) {
    uint64_t block;
    std::memcpy(&block, text.data() + at, 8);
    if (block & kTopBits) break;
    at += 8;
  }
  while (at < text.size() && static_cast<uint8_t>(text[at]) < 0x80) ++at;
  return at;
}

// `at` must be below the text's size: the first byte is read without a check.
Utf8Char DecodeUtf8Char(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t first = byte(at);
  size_t length = AnnouncedLength(first);
  if (length == 0) return {first, 1, Utf8Fault::kNoStart};
  if (length == 1) return {first, 1, Utf8Fault::kNone};
  // Keeps the first byte's value bits: for length 3 the mask is 0x0F, so 0xE2 gives 2.
  char32_t value = first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (at + i >= text.size() || !IsContinuation(byte(at + i))) {
      // Counts only the bytes that fitted, so stepping by it lands on the offending byte: E2 82 41
      // gives 2.
      return {0, i, Utf8Fault::kCutShort};
    }
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (value < kSmallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    return {value, length, Utf8Fault::kNoCharacter};
  }
  return {value, length, Utf8Fault::kNone};
}

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    at = SkipAscii(text, at);
    if (at == text.size()) break;
    Utf8Char c = DecodeUtf8Char(text, at);
    if (c.fault != Utf8Fault::kNone) return false;
    at += c.length;
  }
  return true;
}

size_t Utf8PrefixLength(std::string_view text, size_t characters) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (IsContinuation(static_cast<uint8_t>(text[at]))) continue;
    // Stopping only at the next character's first byte keeps the last one whole: 61 C3 A9 62 with
    // 2 characters gives 3.
    if (characters == 0) return at;
    --characters;
  }
  return text.size();
}

size_t Utf8Length(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return !IsContinuation(static_cast<uint8_t>(c)); }));
}

// For example, 0x20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8Char(char32_t c, std::string* utf8) {
  if (c < 0x80) {
    *utf8 += static_cast<char>(c);
  } else if (c < 0x800) {
    *utf8 += static_cast<char>(0xC0 | (c >> 6));
    *utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *utf8 += static_cast<char>(0xE0 | (c >> 12));
    *utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *utf8 += static_cast<char>(0xF0 | (c >> 18));
    *utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *utf8 += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace keldrix
