#include "formats/area_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace keldrix {
namespace {

// The A# column's four characters reach 9999 at most, so the top of the
// range is tested here, where the range is decided.
TEST(AreaRecord, AreaNumbersRunFrom1To52999) {
  struct Case {
    uint32_t number;
    bool is_area;
  };
  const Case cases[] = {{0, false},    {1, true},      {9999, true},
                        {52999, true}, {53000, false}, {65535, false}};
  for (const Case& c : cases) EXPECT_EQ(IsAreaNumber(c.number), c.is_area) << c.number;
}

// Texts of every length up to beyond 40 set over a record of another
// pattern: the length byte and the characters within it change, every
// other byte stays, and a longer text is cut to 40 characters.
TEST(AreaRecord, SetStringChangesTheLengthAndTheCharactersWithinIt) {
  std::string text;
  for (size_t i = 0; i < 45; ++i) text += static_cast<char>('A' + i);
  for (size_t offset : {area::kAreaName, area::kFilePath}) {
    for (size_t size = 0; size <= text.size(); ++size) {
      AreaRecord record;
      for (size_t i = 0; i < AreaRecord::kSize; ++i)
        record.bytes[i] = static_cast<uint8_t>(0x80 + i);
      AreaRecord before = record;
      record.SetString(offset, std::string_view(text).substr(0, size));
      size_t length = std::min<size_t>(size, area::kStringCapacity);
      EXPECT_EQ(record.Byte(offset), length) << size;
      EXPECT_EQ(record.StringView(offset), text.substr(0, length)) << size;
      for (size_t i = 0; i < AreaRecord::kSize; ++i) {
        if (i >= offset && i <= offset + length) continue;
        EXPECT_EQ(record.bytes[i], before.bytes[i]) << size << ", byte " << i;
      }
    }
  }
}

}  // namespace
}  // namespace keldrix
