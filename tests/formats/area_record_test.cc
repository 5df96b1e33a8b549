#include "formats/area_record.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace keldrix
