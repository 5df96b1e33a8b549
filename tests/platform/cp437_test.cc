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

TEST(Cp437ToUtf8, WritesEachByteAsTheGlyphOfTheDosScreen) {
  struct Case {
    std::string_view bytes;
    std::string_view utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"Benchmark 1: DLsec 59 -> 60", "Benchmark 1: DLsec 59 -> 60"},
      {"Benchmark \xA0rea 1 \xC4 M\x81sik", "Benchmark área 1 ─ Müsik"},
      // Box characters and shades: three bytes each in UTF-8.
      {"\xDA\xC4\xBF\xB3\xC0\xD9\xC9\xCD\xBB\xB0\xB1\xB2\xDB", "┌─┐│└┘╔═╗░▒▓█"},
      {"\x80\x9A\xE1\xE0\xFE", "ÇÜßα■"},
      // The glyphs of control bytes, of 0x7F and of 0xFF, the no-break space.
      {std::string_view("\x00\x01\x1A\x7F\xFF", 5), " ☺→⌂\u00A0"},
      // A glyph last, after a run of ASCII.
      {"abcdefghijklmnop\xC4", "abcdefghijklmnop─"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUtf8(c.bytes), c.utf8) << c.utf8;
}

TEST(Cp437ToUtf8, GivesEveryGlyphItsBytesInAnyText) {
  // A text of every byte in turn, then each byte 300 times over: each
  // glyph as Cp437GlyphUtf8 names it, and nothing else.
  std::string all;
  std::string expected;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
    expected += Cp437GlyphUtf8(static_cast<uint8_t>(b));
  }
  EXPECT_EQ(Cp437ToUtf8(all), expected);
  for (int b = 0; b < 256; ++b) {
    std::string glyph(Cp437GlyphUtf8(static_cast<uint8_t>(b)));
    std::string many;
    for (int i = 0; i < 300; ++i) many += glyph;
    ASSERT_EQ(Cp437ToUtf8(std::string(300, static_cast<char>(b))), many) << b;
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

TEST(InvisibleByteText, NamesTheBytesWhoseGlyphASysopCannotSee) {
  struct Case {
    uint8_t byte;
    std::string_view text;
  };
  const Case cases[] = {
      {0x00, "a NUL byte (0x00)"},
      {0x09, "a tab (0x09)"},
      {0xFF, "a no-break space (U+00A0)"},
      // The numbers of Unicode's no-break space and soft hyphen are glyphs
      // a sysop sees in code page 437: "á" and "¡".
      {0xA0, ""},
      {0xAD, ""},
      {0x20, ""},
      {0x41, ""},
      {0x1A, ""},
      {0xE1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(InvisibleByteText(c.byte), c.text) << int{c.byte};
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

// The command line and the environment of Windows: a character code page
// 437 lacks is named, never turned into another one ("?" or a look-alike).
TEST(HostTextToCp437, NamesTheCharactersCodePage437Lacks) {
  struct Case {
    std::wstring wide;
    std::string text;
    char32_t lacking;
  };
  const Case cases[] = {
      {L"KELDRIX.LST", "KELDRIX.LST", 0},
      {L"\u00c4rger.lst", "\x8Erger.lst", 0},
      {L"Preis-\u20ac.lst", "Preis-<U+20AC>.lst", 0x20AC},
      {L"\u20ac\u4e2d", "<U+20AC><U+4E2D>", 0x20AC},
      // The glyph of a control byte names no byte in a name.
      {L"a\u263a", "a<U+263A>", 0x263A},
      // A character beyond U+FFFF in its two UTF-16 units.
      {std::wstring{L'x', wchar_t(0xD83D), wchar_t(0xDE00)}, "x<U+1F600>", 0x1F600},
      {std::wstring{wchar_t(0xDE00)}, "<U+DE00>", 0xDE00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char32_t lacking = 1;
    EXPECT_EQ(HostTextToCp437(c.wide, &lacking), c.text);
    EXPECT_EQ(lacking, c.lacking);
  }
}

TEST(CodePointName, IsUPlusFourHexDigitsAtLeast) {
  EXPECT_EQ(CodePointName(0x20AC), "U+20AC");
  EXPECT_EQ(CodePointName(0xE9), "U+00E9");
  EXPECT_EQ(CodePointName(0x1F600), "U+1F600");
}

}  // namespace
}  // namespace keldrix
