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

}  // namespace
}  // namespace keldrix
