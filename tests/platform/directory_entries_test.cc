#include "platform/directory_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keldrix {
namespace {

using Kind = DirectoryEntries::Kind;
using Writing = DirectoryEntries::Writing;

// Every entry in the order of the read, as "name kind".
std::vector<std::string> Walked(const DirectoryEntries& entries) {
  std::vector<std::string> walked;
  entries.ForEach([&](const DirectoryEntries::Entry& e) {
    walked.push_back(std::string(e.name) + " " + std::to_string(static_cast<int>(e.kind)));
  });
  return walked;
}

TEST(DirectoryEntries, FindsANameWhateverItsLetterCaseAndCountsItsSpellings) {
  DirectoryEntries entries;
  entries.Append("FDB1.HDR", Kind::kFile, Writing::kYes);
  entries.Append("Area1", Kind::kDirectory);
  entries.Append("fdb2.hdr", Kind::kFile, Writing::kNo);
  entries.Append("FDB2.HDR", Kind::kUnsure);

  struct Case {
    const char* name;
    size_t alike;
    const char* found;
    Kind kind;
  };
  const Case cases[] = {
      {"FDB1.HDR", 1, "FDB1.HDR", Kind::kFile},  {"fdb1.hdr", 1, "FDB1.HDR", Kind::kFile},
      {"AREA1", 1, "Area1", Kind::kDirectory},   {"Fdb2.Hdr", 2, nullptr, Kind::kFile},
      {"FDB3.HDR", 0, nullptr, Kind::kFile},     {"FDB1.HD", 0, nullptr, Kind::kFile},
      {"FDB1.HDR\xE9", 0, nullptr, Kind::kFile},
  };
  for (const Case& c : cases) {
    DirectoryEntries::Entry entry{};
    ASSERT_EQ(entries.FindAlike(c.name, &entry), c.alike) << c.name;
    EXPECT_EQ(entries.CountAlike(c.name), c.alike) << c.name;
    if (c.found != nullptr) {
      EXPECT_EQ(entry.name, c.found) << c.name;
      EXPECT_EQ(entry.kind, c.kind) << c.name;
    }
  }
  EXPECT_EQ(entries.NamesAlike("FDB2.hdr"), (std::vector<std::string>{"FDB2.HDR", "fdb2.hdr"}));
  EXPECT_EQ(Walked(entries),
            (std::vector<std::string>{"FDB1.HDR 0", "Area1 1", "fdb2.hdr 0", "FDB2.HDR 3"}));
}

TEST(DirectoryEntries, KeepsRightForNamesMadeAndRemoved) {
  DirectoryEntries entries;
  entries.Append("FDB1.HDR", Kind::kFile);
  entries.Append("fdb1.hdr", Kind::kFile);
  DirectoryEntries::Entry entry{};

  entries.Remove("fdb1.hdr");
  ASSERT_EQ(entries.FindAlike("FDB1.HDR", &entry), 1u);
  EXPECT_EQ(entry.name, "FDB1.HDR");
  // A name made again is one entry, with what it is now.
  entries.Add("fdb1.hdr", Kind::kDirectory);
  entries.Add("fdb1.hdr", Kind::kFile, Writing::kNo);
  EXPECT_EQ(entries.CountAlike("FDB1.HDR"), 2u);
  entries.RemoveAlike("Fdb1.Hdr");
  EXPECT_EQ(entries.CountAlike("FDB1.HDR"), 0u);
  entries.Add("NEW", Kind::kDirectory);
  ASSERT_EQ(entries.FindAlike("new", &entry), 1u);
  EXPECT_EQ(entry.kind, Kind::kDirectory);
  EXPECT_EQ(Walked(entries), (std::vector<std::string>{"NEW 1"}));
}

TEST(DirectoryEntries, FindsEveryOneOfManyEntriesAppendedBetweenLookups) {
  DirectoryEntries entries;
  DirectoryEntries::Entry entry{};
  for (int n = 1; n <= 20000; ++n) {
    entries.Append("FDB" + std::to_string(n) + ".TXT", Kind::kFile);
    // A lookup now and then puts the names appended so far in the table.
    if (n % 777 == 0) {
      EXPECT_EQ(entries.FindAlike("fdb1.txt", &entry), 1u);
    }
  }
  for (int n = 1; n <= 20000; ++n) {
    ASSERT_EQ(entries.FindAlike("fdb" + std::to_string(n) + ".txt", &entry), 1u) << n;
    ASSERT_EQ(entry.name, "FDB" + std::to_string(n) + ".TXT");
  }
  EXPECT_EQ(entries.CountAlike("FDB20001.TXT"), 0u);
}

}  // namespace
}  // namespace keldrix
