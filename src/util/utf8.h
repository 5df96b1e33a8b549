// UTF-8 as today's editors write it: one character taken from a string of
// bytes at a time, with the fault named when the bytes form none.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keldrix {

enum class Utf8Fault {
  kNone,
  // The byte cannot begin a character: a continuation byte standing alone,
  // or 0xC0, 0xC1, 0xF5 to 0xFF.
  kNoStart,
  // A first byte whose continuation bytes are missing or end early.
  kCutShort,
  // Well-formed bytes that stand for no character: an overlong form, a
  // surrogate, or a value above U+10FFFF.
  kNoCharacter,
};

struct Utf8Char {
  char32_t code_point = 0;
  // The bytes taken; for a fault, the bytes that form the faulty sequence.
  size_t length = 0;
  Utf8Fault fault = Utf8Fault::kNone;
};

// The character that starts at `at` (which is inside `text`).
Utf8Char DecodeUtf8Char(std::string_view text, size_t at);

// The position of the first byte from `at` on that is no ASCII character;
// the text's size when there is none.
size_t SkipAscii(std::string_view text, size_t at);

// Whether the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// The number of bytes of the first `characters` characters of well-formed
// UTF-8 text; the whole length when it holds fewer.
size_t Utf8PrefixLength(std::string_view text, size_t characters);

// The number of characters of well-formed UTF-8 text: of its bytes those
// that are no continuation byte.
size_t Utf8Length(std::string_view text);

// Appends the UTF-8 bytes of a character.
void AppendUtf8Char(char32_t c, std::string* utf8);

}  // namespace keldrix
