#include "formats/fdb_names.h"

#include <gtest/gtest.h>

#include <string>

#include "util/text.h"

namespace keldrix {
namespace {

TEST(FdbNames, FileTempAndPatternOfEachKind) {
  struct Case {
    std::string base;
    std::string kind;
    int number;
    std::string file;
    std::string temp;
    std::string pattern;
  };
  const Case cases[] = {
      {"C:\\RA\\FDB\\", "HDR", 7, "C:\\RA\\FDB\\HDR\\FDB7.HDR", "C:\\RA\\FDB\\HDR\\FDB7.QVR",
       "C:\\RA\\FDB\\HDR\\FDB*.QVR"},
      {"C:\\RA\\FDB\\", "IDX", 12, "C:\\RA\\FDB\\IDX\\FDB12.IDX", "C:\\RA\\FDB\\IDX\\FDB12.QVR",
       "C:\\RA\\FDB\\IDX\\FDB*.QVR"},
      {"C:\\RA\\FDB\\", "TXT", 9999, "C:\\RA\\FDB\\TXT\\FDB9999.TXT",
       "C:\\RA\\FDB\\TXT\\FDB9999.QVR", "C:\\RA\\FDB\\TXT\\FDB*.QVR"},
      {"D:\\", "HDR", 100, "D:\\HDR\\FDB100.HDR", "D:\\HDR\\FDB100.QVR", "D:\\HDR\\FDB*.QVR"},
      // Plain concatenation: a base without its final backslash is glued on.
      {"C:\\RA\\FDB", "HDR", 1, "C:\\RA\\FDBHDR\\FDB1.HDR", "C:\\RA\\FDBHDR\\FDB1.QVR",
       "C:\\RA\\FDBHDR\\FDB*.QVR"},
  };
  for (const Case& c : cases) {
    // The number as the area-number text: no leading zeros.
    std::string number = LongToStr(c.number);
    EXPECT_EQ(FdbFileName(c.base, c.kind, number), c.file);
    EXPECT_EQ(FdbTempName(c.base, c.kind, number), c.temp);
    EXPECT_EQ(FdbTempPattern(c.base, c.kind), c.pattern);
    // The name in its directory, with or without a string of its own.
    std::string leaf = c.file.substr(c.file.rfind('\\') + 1);
    EXPECT_EQ(FdbFileLeaf(c.kind, number), leaf);
    EXPECT_EQ(FdbLeaf(c.kind, number).view(), leaf);
  }
  // A name too long for the room still comes whole.
  for (std::string number : {"1234567890123456", "12345678901234567", "123456789012345678"}) {
    EXPECT_EQ(FdbLeaf("HDR", number).view(), "FDB" + number + ".HDR") << number;
  }
}

TEST(FdbNames, FinalNameOfATemporaryKeepsItsNameUpToTheFirstDot) {
  struct Case {
    std::string entry;
    std::string kind;
    std::string final_name;
  };
  const Case cases[] = {
      {"FDB12.QVR", "IDX", "FDB12.IDX"},
      {"FDB7.QVR", "HDR", "FDB7.HDR"},
      {"fdb3.qvr", "TXT", "fdb3.TXT"},
      {"FDB1.2.QVR", "TXT", "FDB1.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(FdbFinalNameOfTemp(c.entry, c.kind), c.final_name);
}

}  // namespace
}  // namespace keldrix
