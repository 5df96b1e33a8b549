/*
 * Checks that a name index finds host entries by DOS names whatever the case of their ASCII
 * letters, and goes on doing so as names come and go. The table cases fill an index, remove names
 * from it and then look entries up. Two further tests check the list of spellings that fold alike
 * and the index after thousands of removals and additions.
 */
#include "platform/posix_name_index.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace keldrix {
namespace {

// What FindEntry answers for a DOS name: nothing, or the name on disk and
// what it is.
struct Lookup {
  std::string component;
  bool found;
  std::string actual;
  HostEntryType type;
};

// Additions run first, in the order listed, then removals, then lookups. The order of additions
// matters when a name is listed twice, since the later type replaces the earlier one.
struct NameIndexCase {
  const char* label;
  std::vector<std::pair<std::string, HostEntryType>> added;
  std::vector<std::string> removed;
  std::vector<Lookup> lookups;
};

void PrintTo(const NameIndexCase& c, std::ostream* os) { *os << c.label; }

class NameIndexTest : public testing::TestWithParam<NameIndexCase> {};

TEST_P(NameIndexTest, FindsTheEntryADosNameStandsFor) {
  const NameIndexCase& c = GetParam();
  NameIndex index;
  for (const auto& [name, type] : c.added) index.Add(name, type);
  for (const std::string& name : c.removed) index.Remove(name);
  for (const Lookup& lookup : c.lookups) {
    // No case expects this value, so a miss that writes to the output string shows up below.
    std::string actual = "untouched";
    HostEntryType type = kEntryUnknown;
    ASSERT_EQ(index.FindEntry(lookup.component, &actual, &type), lookup.found) << lookup.component;
    if (!lookup.found) {
      EXPECT_EQ(actual, "untouched") << lookup.component;
      continue;
    }
    EXPECT_EQ(actual, lookup.actual) << lookup.component;
    EXPECT_EQ(type, lookup.type) << lookup.component;
  }
}

// fILES was not added, so it falls to FILES, the lowest in byte order because capitals sort before
// small letters. Removing FDB3.TXT, which was not added, must leave the other names alone. Bytes
// 0x84 and 0x8E stay different, since neither is an ASCII letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameIndexTest,
    testing::Values(
        NameIndexCase{"AnyCase",
                      {{"fdb12.hdr", kEntryFile}},
                      {},
                      {{"FDB12.HDR", true, "fdb12.hdr", kEntryFile},
                       {"Fdb12.Hdr", true, "fdb12.hdr", kEntryFile},
                       {"FDB12.HD", false, "", kEntryUnknown},
                       {"FDB12.HDRX", false, "", kEntryUnknown}}},
        NameIndexCase{"ExactSpellingWinsElseFirstInByteOrder",
                      {{"files", kEntryDirectory}, {"Files", kEntryFile}, {"FILES", kEntryUnknown}},
                      {},
                      {{"Files", true, "Files", kEntryFile},
                       {"files", true, "files", kEntryDirectory},
                       {"fILES", true, "FILES", kEntryUnknown}}},
        NameIndexCase{"AddingASpellingAgainTellsWhatItIsNow",
                      {{"FDB1.TXT", kEntryUnknown}, {"FDB1.TXT", kEntryFile}},
                      {},
                      {{"fdb1.txt", true, "FDB1.TXT", kEntryFile}}},
        NameIndexCase{
            "RemovedNamesAreGoneAndOnlyThey",
            {{"FDB1.TXT", kEntryFile}, {"fdb1.txt", kEntryFile}, {"FDB2.TXT", kEntryFile}},
            {"FDB1.TXT", "FDB2.TXT", "FDB3.TXT"},
            {{"FDB1.TXT", true, "fdb1.txt", kEntryFile}, {"FDB2.TXT", false, "", kEntryUnknown}}},
        NameIndexCase{"OnlyAsciiLettersFold",
                      {{"\x84rger", kEntryFile}},
                      {},
                      {{"\x84RGER", true, "\x84rger", kEntryFile},
                       {"\x8E"
                        "RGER",
                        false, "", kEntryUnknown}}}),
    [](const testing::TestParamInfo<NameIndexCase>& info) { return info.param.label; });

TEST(NameIndex, FindsEveryNameThatFoldsAlikeInByteOrder) {
  NameIndex index;
  for (const char* name : {"fdb1.idx", "FDB1.IDX", "Fdb1.Idx", "FDB10.IDX", "FDB1.HDR"}) {
    index.Add(name, kEntryFile);
  }
  // F is 0x46 and f is 0x66, so capitals come first whatever the order of adding.
  EXPECT_EQ(index.Find("fdb1.IDX"), (std::vector<std::string>{"FDB1.IDX", "Fdb1.Idx", "fdb1.idx"}));
  EXPECT_EQ(index.Find("FDB2.IDX"), std::vector<std::string>{});
}

TEST(NameIndex, KeepsAsManyNamesAsItHoldsThroughThousandsOfRenames) {
  // RENUM moves every area's FDB files to a new number in one directory.
  NameIndex index;
  for (int n = 1; n <= 9999; ++n) index.Add("FDB" + std::to_string(n) + ".TXT", kEntryFile);
  // Counts down so that each new name is free: FDB9999 becomes FDB10000 before FDB9998 becomes
  // FDB9999. Counting up would turn FDB1 into FDB2 while that name is still held.
  for (int n = 9999; n >= 1; --n) {
    index.Remove("FDB" + std::to_string(n) + ".TXT");
    index.Add("FDB" + std::to_string(n + 1) + ".TXT", kEntryFile);
  }
  EXPECT_EQ(index.size(), 9999u);
  std::string actual;
  HostEntryType type = kEntryUnknown;
  EXPECT_FALSE(index.FindEntry("FDB1.TXT", &actual, &type));
  EXPECT_TRUE(index.FindEntry("fdb10000.txt", &actual, &type));
  EXPECT_EQ(actual, "FDB10000.TXT");
  // The map drops repeated names, so its size matches only if ForEach gives 9999 different ones.
  std::map<std::string, HostEntryType> all;
  index.ForEach([&](std::string_view name, HostEntryType t) { all.emplace(name, t); });
  EXPECT_EQ(all.size(), 9999u);
  EXPECT_EQ(all.count("FDB2.TXT"), 1u);
}

}  // namespace
}  // namespace keldrix
