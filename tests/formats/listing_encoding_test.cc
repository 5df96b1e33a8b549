#include "formats/listing_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/listing_layout.h"
#include "platform/cp437.h"
#include "util/stop.h"

namespace keldrix {
namespace {

std::string Utf8(std::string_view cp437) {
  std::string utf8;
  AppendUtf8Line(cp437, &utf8);
  return utf8;
}

std::string Decoded(std::string_view utf8, size_t line_number) {
  std::string line = "what an earlier line left";
  DecodeUtf8Line(utf8, line_number, &line);
  return line;
}

TEST(DetectListingEncoding, TellsUtf8ByItsMarkOrItsHeader) {
  const std::string header = ListingHeaderLine();
  const std::string utf8_header = Utf8(header);
  struct Case {
    const char* what;
    std::string first_line;
    bool utf8;
    bool byte_order_mark;
  };
  const Case cases[] = {
      {"header of code page 437", header, false, false},
      {"header in UTF-8", utf8_header, true, false},
      {"header in UTF-8 after the mark", std::string(kByteOrderMark) + utf8_header, true, true},
      {"the mark before anything", std::string(kByteOrderMark) + "\xDA\xC4", true, true},
      {"the mark alone", std::string(kByteOrderMark), true, true},
      {"a header of plain ASCII", "A#   AreaName   FilePath", false, false},
      {"UTF-8 without all three box characters", "\xE2\x94\x8C AreaName \xE2\x94\x90", false,
       false},
      {"box characters behind a code page 437 byte", "\x81 " + utf8_header, false, false},
      {"empty", "", false, false},
  };
  for (const Case& c : cases) {
    ListingEncoding got = DetectListingEncoding(c.first_line, false);
    EXPECT_EQ(got.utf8, c.utf8) << c.what;
    EXPECT_EQ(got.byte_order_mark, c.byte_order_mark) << c.what;
  }
}

TEST(DetectListingEncoding, LeavesOutACharacterSplitByTheCut) {
  std::string cut = Utf8(ListingHeaderLine()) + "\xE2\x94";
  EXPECT_TRUE(DetectListingEncoding(cut, true).utf8);
  EXPECT_FALSE(DetectListingEncoding(cut, false).utf8);
}

TEST(AppendUtf8Line, WritesEveryByteAsTheGlyphTheScreenShows) {
  EXPECT_EQ(Utf8("Plain text 0-9 ~"), "Plain text 0-9 ~");
  EXPECT_EQ(Utf8("M\x81sik \x01\x0D\x0A\x1A\x7F\xFF"),
            "M\xC3\xBCsik \xE2\x98\xBA\xE2\x99\xAA\xE2\x97\x99\xE2\x86\x92\xE2\x8C\x82\xC2\xA0");
  EXPECT_EQ(Utf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  for (int b = 0x80; b <= 0xFF; ++b) {
    EXPECT_EQ(Utf8(std::string(1, static_cast<char>(b))), Cp437GlyphUtf8(static_cast<uint8_t>(b)));
  }
}

TEST(DecodeUtf8Line, GivesBackEveryByteOfCodePage437) {
  std::string every;
  for (int b = 0; b <= 0xFF; ++b) every += static_cast<char>(b);
  EXPECT_EQ(Decoded(Utf8(every.substr(0, 200)), 2), every.substr(0, 200));
  EXPECT_EQ(Decoded(Utf8(every.substr(200)), 2), every.substr(200));
}

TEST(DecodeUtf8Line, TakesControlCharactersAsTheirOwnBytes) {
  // As iconv writes them: 0x01 to 0x1F and 0x7F stay as they are.
  EXPECT_EQ(Decoded("\x01\x09\x1F\x7F", 2), "\x01\x09\x1F\x7F");
  EXPECT_EQ(Decoded("\xE2\x98\xBA\xE2\x97\x8B", 2), "\x01\x09");
}

TEST(DecodeUtf8Line, CutsTheLineTo255Characters) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += "\xE2\x96\x91";  // ░
  EXPECT_EQ(Decoded(line, 2), std::string(255, '\xB0'));
  // What stands behind the 255th character is not looked at.
  EXPECT_EQ(Decoded(std::string(255, 'x') + "\xE2\x82\xAC\x80", 2), std::string(255, 'x'));
}

TEST(DecodeUtf8Line, RefusesWhatCodePage437CannotCarryNamingLineAndColumn) {
  struct Case {
    const char* what;
    std::string line;
    const char* detail;
  };
  const Case cases[] = {
      {"euro sign", "1    Pay \xE2\x82\xAC",
       "line 7, column 10: U+20AC is no character of code page 437"},
      {"columns count characters", "\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC",
       "line 7, column 4: U+20AC is no character of code page 437"},
      {"combining mark", "a\xCC\x88", "line 7, column 2: U+0308 is no character of code page 437"},
      {"four bytes", "x\xF0\x9F\x98\x80",
       "line 7, column 2: U+1F600 is no character of code page 437"},
      {"lone continuation byte", "ab\x80",
       "line 7, column 3: the byte 0x80 starts no UTF-8 character"},
      {"code page 437 byte", "M\x81sik",
       "line 7, column 2: the byte 0x81 starts no UTF-8 character"},
      {"cut short at the line end", "Caf\xC3",
       "line 7, column 4: the UTF-8 character 0xC3 is cut short"},
      {"cut short inside the line", "x\xE2\x82 y",
       "line 7, column 2: the UTF-8 character 0xE2 0x82 is cut short"},
      {"overlong", "/\xC0\xAF", "line 7, column 2: the byte 0xC0 starts no UTF-8 character"},
      {"overlong of three bytes", "/\xE0\x80\xAF",
       "line 7, column 2: 0xE0 0x80 0xAF is no UTF-8 character"},
      {"surrogate", "\xED\xB2\x80", "line 7, column 1: 0xED 0xB2 0x80 is no UTF-8 character"},
  };
  for (const Case& c : cases) {
    try {
      Decoded(c.line, 7);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, "the supplied file is incorrect and unusable!") << c.what;
      EXPECT_EQ(stop.detail, c.detail) << c.what;
    }
  }
}

}  // namespace
}  // namespace keldrix
