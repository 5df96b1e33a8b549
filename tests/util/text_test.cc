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
