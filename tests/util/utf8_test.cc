/*
 * Checks UTF-8 handling in three steps: decoding one character at a byte offset, judging a whole
 * text, and turning a number of characters into a number of bytes. Inputs beyond ASCII are written
 * as byte escapes, so the expected lengths can be counted by hand.
 */
#include "util/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace keldrix {
namespace {

TEST(DecodeUtf8Char, TakesOneCharacterOrNamesItsFault) {
  struct Case {
    const char* what;
    std::string text;
    size_t at;
    Utf8Char expected;
  };
  // Expected values are code point, length in bytes and fault. A byte that starts nothing is
  // returned itself with length 1. For a cut character the length covers only the bytes that
  // belong to it: 2 for "\xE2\x82 x", without the blank.
  const Case cases[] = {
      {"ASCII", "A", 0, {U'A', 1, Utf8Fault::kNone}},
      {"two bytes", "x\xC3\xA4y", 1, {U'ä', 2, Utf8Fault::kNone}},
      {"three bytes", "\xE2\x82\xAC", 0, {U'€', 3, Utf8Fault::kNone}},
      {"four bytes", "\xF0\x9F\x98\x80", 0, {0x1F600, 4, Utf8Fault::kNone}},
      {"highest character", "\xF4\x8F\xBF\xBF", 0, {0x10FFFF, 4, Utf8Fault::kNone}},
      {"lone continuation byte", "a\x80z", 1, {0x80, 1, Utf8Fault::kNoStart}},
      {"0xC0 starts nothing", "\xC0\x80", 0, {0xC0, 1, Utf8Fault::kNoStart}},
      {"0xF5 starts nothing", "\xF5\x80\x80\x80", 0, {0xF5, 1, Utf8Fault::kNoStart}},
      {"0xFF starts nothing", "\xFF", 0, {0xFF, 1, Utf8Fault::kNoStart}},
      {"cut short by the end", "\xE2\x82", 0, {0, 2, Utf8Fault::kCutShort}},
      {"cut short by a blank", "\xE2\x82 x", 0, {0, 2, Utf8Fault::kCutShort}},
      {"first byte alone", "\xC3", 0, {0, 1, Utf8Fault::kCutShort}},
      {"overlong", "\xE0\x80\xAF", 0, {0x2F, 3, Utf8Fault::kNoCharacter}},
      {"surrogate", "\xED\xA0\x80", 0, {0xD800, 3, Utf8Fault::kNoCharacter}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, {0x110000, 4, Utf8Fault::kNoCharacter}},
  };
  for (const Case& c : cases) {
    Utf8Char got = DecodeUtf8Char(c.text, c.at);
    EXPECT_EQ(got.fault, c.expected.fault) << c.what;
    EXPECT_EQ(got.length, c.expected.length) << c.what;
    // A cut character has no complete code point, so the 0 in those rows is a filler and is not
    // compared.
    if (c.expected.fault != Utf8Fault::kCutShort) {
      EXPECT_EQ(got.code_point, c.expected.code_point) << c.what;
    }
  }
}

TEST(IsValidUtf8, AcceptsWellFormedTextOnly) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("A# \xE2\x94\x8C\xE2\x94\x80 M\xC3\xBCsik"));
  // 0xDA announces a two-byte character, but 0xC4 does not continue it.
  EXPECT_FALSE(IsValidUtf8("A# \xDA\xC4\xC4\xBF"));  // code page 437 box characters
  EXPECT_FALSE(IsValidUtf8("ok\xE2\x94"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
}

TEST(Utf8PrefixLength, CountsCharactersNotBytes) {
  const std::string text = "a\xC3\xA4\xE2\x94\x80z";  // a ä ─ z
  EXPECT_EQ(Utf8PrefixLength(text, 0), 0u);
  EXPECT_EQ(Utf8PrefixLength(text, 1), 1u);
  EXPECT_EQ(Utf8PrefixLength(text, 2), 3u);
  EXPECT_EQ(Utf8PrefixLength(text, 3), 6u);
  EXPECT_EQ(Utf8PrefixLength(text, 4), 7u);
  // A count beyond the four characters gives the whole length, 7 bytes.
  EXPECT_EQ(Utf8PrefixLength(text, 255), 7u);
}

}  // namespace
}  // namespace keldrix
