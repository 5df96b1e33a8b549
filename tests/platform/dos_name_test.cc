#include "platform/dos_name.h"

#include <gtest/gtest.h>

#include <string_view>

namespace keldrix {
namespace {

struct DotCase {
  std::string_view name;
  bool ends_with_dot;
};

TEST(EndsWithDot, TellsANameWhoseLastComponentIsADot) {
  const DotCase cases[] = {
      {"C:\\RA\\.", true},
      {"C:\\RA\\.\\", true},
      {"C:/RA/./", true},
      {"C:.", true},
      {".", true},
      {"\\.", true},
      {"C:\\RA", false},
      {"C:\\RA\\..", false},
      {"C:\\RA\\FILES.", false},
      {"C:\\RA\\.\\FDB", false},
      {"C:\\RA\\.LST", false},
      {"", false},
  };
  for (const DotCase& c : cases) EXPECT_EQ(EndsWithDot(c.name), c.ends_with_dot) << c.name;
}

TEST(ParseDosName, TakesBothSeparatorsAndDropsEmptyAndDotComponents) {
  DosName parsed = ParseDosName("c:\\RA/.//FDB\\..\\files.ra");
  EXPECT_EQ(parsed.drive, 'C');
  EXPECT_TRUE(parsed.rooted);
  EXPECT_EQ(parsed.components, (std::vector<std::string>{"RA", "FDB", "..", "files.ra"}));
}

}  // namespace
}  // namespace keldrix
