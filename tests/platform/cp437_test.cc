#include "platform/cp437.h"

#include <gtest/gtest.h>

#include "util/utf8.h"

namespace keldrix {
namespace {

TEST(Cp437FromUnicode, GivesBackTheByteOfEveryGlyph) {
  for (int b = 1; b <= 0xFF; ++b) {
    std::string_view glyph = Cp437GlyphUtf8(static_cast<uint8_t>(b));
    Utf8Char c = DecodeUtf8Char(glyph, 0);
    ASSERT_EQ(c.length, glyph.size()) << b;
    EXPECT_EQ(Cp437FromUnicode(c.code_point), b) << b;
  }
}

TEST(Cp437FromUnicode, TakesCharactersBelowU0080AsTheirOwnByte) {
  for (char32_t c = 0; c < 0x80; ++c) EXPECT_EQ(Cp437FromUnicode(c), c) << static_cast<unsigned>(c);
}

TEST(Cp437FromUnicode, HasNoByteForCharactersCodePage437Lacks) {
  for (char32_t c :
       {U'€', U'\u0080', U'¦', U'ŝ', U'\u0308', U'\u2667', char32_t{0x1F600}, char32_t{0x10FFFF}}) {
    EXPECT_EQ(Cp437FromUnicode(c), std::nullopt) << static_cast<unsigned>(c);
  }
}

TEST(Cp437ToWide, GivesEveryByteBackFromItsCharacter) {
  for (int b = 1; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    std::string back;
    ASSERT_TRUE(WideToCp437(Cp437ToWide(byte), &back)) << b;
    EXPECT_EQ(back, byte) << b;
  }
}

TEST(Cp437ToWide, TakesHighBytesToTheirGlyphsAndLeavesTheOthers) {
  // 0x84 is "ä", 0xE1 "ß" and 0x7F "⌂"; a name holds no glyphs below 0x80.
  EXPECT_EQ(Cp437ToWide("\x84rger\xE1.txt"), L"\u00e4rger\u00df.txt");
  EXPECT_EQ(Cp437ToWide(std::string_view("\x01\x7F", 2)), std::wstring(L"\x01\x7F"));
}

TEST(WideToCp437, RefusesACharacterWithNoByteAboveAsciiAndLeavesTheTextAlone) {
  for (std::wstring_view wide : {L"\u4e2d", L"a\u20ac", L"\u263a", L"\u2302"}) {
    std::string unchanged = "kept";
    EXPECT_FALSE(WideToCp437(wide, &unchanged));
    EXPECT_EQ(unchanged, "kept");
  }
}

}  // namespace
}  // namespace keldrix
