#include "util/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace keldrix {
namespace {

struct TextCase {
  std::string in;
  std::string out;
};

TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
  const TextCase cases[] = {
      {"abc-XYZ{z", "ABC-XYZ{Z"},
      // The neighbours of the lower-case range stay as they are.
      {"`{", "`{"},
      {"@[", "@["},
      {"", ""},
      {"c:\\ra\\files.ra", "C:\\RA\\FILES.RA"},
      // Accented letters of the code page are not letters to UpperCase.
      {"\x81\x82\x84\xA4", "\x81\x82\x84\xA4"},
      {"0123456789 !$", "0123456789 !$"},
      {std::string(255, 'q'), std::string(255, 'Q')},
  };
  for (const TextCase& c : cases) EXPECT_EQ(UpperCase(c.in), c.out) << c.in;
}

// Every byte at every place of texts of 1 to 41 bytes, so that each place
// of the eight-byte words and of the tail after them is looked at.
TEST(HoldsControlByte, FindsAByteBelow0x20WhereverItStands) {
  EXPECT_FALSE(HoldsControlByte(""));
  for (size_t size = 1; size <= 41; ++size) {
    for (size_t at = 0; at < size; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(size, byte == 0x20 ? '~' : ' ');
        text[at] = static_cast<char>(byte);
        ASSERT_EQ(HoldsControlByte(text), byte < 0x20) << size << " " << at << " " << byte;
      }
    }
  }
  // Neighbours of a byte below 0x20 that are far above it do not hide it.
  EXPECT_TRUE(HoldsControlByte("\xFF\xFF\xFF\x1F\xFF\xFF\xFF\xFF"));
  EXPECT_TRUE(HoldsControlByte(std::string("\x80\x00\x80\x80\x80\x80\x80\x80", 8)));
  EXPECT_FALSE(HoldsControlByte("\x20\x21\x7F\x80\xFF\x20\x20\x20\x20"));
}

TEST(SkipPrintableAscii, StopsAtTheFirstByteOutside0x20To0x7E) {
  EXPECT_EQ(SkipPrintableAscii("", 0), 0u);
  for (size_t size = 1; size <= 41; ++size) {
    for (size_t at = 0; at < size; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text(size, 'a');
        text[at] = static_cast<char>(byte);
        bool printable = byte >= 0x20 && byte <= 0x7E;
        ASSERT_EQ(SkipPrintableAscii(text, 0), printable ? size : at)
            << size << " " << at << " " << byte;
      }
    }
  }
  // From a place in the text; two bytes outside, the first counts.
  EXPECT_EQ(SkipPrintableAscii(std::string("ab\x01") + "cdefghijklmn", 3), 15u);
  EXPECT_EQ(SkipPrintableAscii("abcdefghij\xFF\x7Eklm", 2), 10u);
  EXPECT_EQ(SkipPrintableAscii("abcdefgh\x7F\xFF", 0), 8u);
  EXPECT_EQ(SkipPrintableAscii("abcdefg\xFF\x7E", 0), 7u);
}

TEST(DigitsOfANumber, CountedAndWrittenAsLongToStrWritesThem) {
  for (unsigned value :
       {0u, 1u, 9u, 10u, 99u, 100u, 255u, 999u, 1000u, 9999u, 10000u, 65535u, 4294967295u}) {
    std::string expected = std::to_string(value);
    EXPECT_EQ(DigitCount(value), expected.size()) << value;
    std::string text(kMaxDigitCount + 2, '#');
    WriteDigitsBefore(text.data() + 1 + expected.size(), value);
    EXPECT_EQ(text.substr(0, expected.size() + 2), "#" + expected + "#") << value;
  }
}

TEST(AddBackslash, AppendsOneSeparatorWhenMissingAndRoomIsLeft) {
  const TextCase cases[] = {
      {"", "\\"},
      {"C:\\RA", "C:\\RA\\"},
      {"C:\\RA\\", "C:\\RA\\"},
      {"C:", "C:\\"},
      {"C:\\RA\\\\", "C:\\RA\\\\"},
      // A slash is no backslash.
      {"C:/RA/", "C:/RA/\\"},
      {std::string(254, 'a'), std::string(254, 'a') + "\\"},
      // The added character does not fit behind 255.
      {std::string(255, 'a'), std::string(255, 'a')},
  };
  for (const TextCase& c : cases) EXPECT_EQ(AddBackslash(c.in), c.out) << c.in;
}

TEST(LongToStr, DecimalWithoutLeadingZerosOrBlanks) {
  struct Case {
    int32_t value;
    std::string text;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {255, "255"},
      {65535, "65535"},
      {-1, "-1"},
      {std::numeric_limits<int32_t>::max(), "2147483647"},
      {std::numeric_limits<int32_t>::min(), "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(LongToStr(c.value), c.text) << c.value;
  EXPECT_EQ(LongToStr(std::numeric_limits<int32_t>::min()).size(), 11u);
}

}  // namespace
}  // namespace keldrix
