/*
 * Checks a set of directory entries that is filled, edited and asked for names without regard to
 * ASCII letter case. Small fixed cases pin down counts, spellings and the order of a walk, and two
 * large ones mix appends with lookups, so that names arriving after a lookup must still be found.
 * The last test applies a repeatable random mix of edits to the entries and to a plain map side by
 * side, and compares the two along the way.
 */
#include "platform/directory_entries.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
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
    // The kind is written as its number, so the expected strings below rest on the values of the
    // enum: 0 for kFile, 1 for kDirectory, 3 for kUnsure.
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
    // Null where no entry or more than one answers; name and kind are then not compared.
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
  // The spellings come back in byte order, upper case first, though fdb2.hdr was appended before
  // FDB2.HDR; the walk below keeps the order of appending.
  EXPECT_EQ(entries.NamesAlike("FDB2.hdr"), (std::vector<std::string>{"FDB2.HDR", "fdb2.hdr"}));
  EXPECT_EQ(Walked(entries),
            (std::vector<std::string>{"FDB1.HDR 0", "Area1 1", "fdb2.hdr 0", "FDB2.HDR 3"}));
}

TEST(DirectoryEntries, KeepsRightForNamesMadeAndRemoved) {
  DirectoryEntries entries;
  entries.Append("FDB1.HDR", Kind::kFile);
  entries.Append("fdb1.hdr", Kind::kFile);
  DirectoryEntries::Entry entry{};

  // Remove goes by the exact spelling, so the upper-case twin must survive it; RemoveAlike further
  // down takes both.
  entries.Remove("fdb1.hdr");
  ASSERT_EQ(entries.FindAlike("FDB1.HDR", &entry), 1u);
  EXPECT_EQ(entry.name, "FDB1.HDR");
  // A name made again is one entry, with what it is now.
  entries.Add("fdb1.hdr", Kind::kDirectory);
  entries.Add("fdb1.hdr", Kind::kFile, Writing::kNo);
  // Two, not three: FDB1.HDR and the one fdb1.hdr that was added twice.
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
  // The last lookup of the loop above comes at 19425 (25 * 777), so the final 575 names are first
  // asked for here.
  for (int n = 1; n <= 20000; ++n) {
    ASSERT_EQ(entries.FindAlike("fdb" + std::to_string(n) + ".txt", &entry), 1u) << n;
    ASSERT_EQ(entry.name, "FDB" + std::to_string(n) + ".TXT");
  }
  EXPECT_EQ(entries.CountAlike("FDB20001.TXT"), 0u);
}

TEST(DirectoryEntries, FindsEveryOneOfManyNamesWithoutANumber) {
  DirectoryEntries entries;
  DirectoryEntries::Entry entry{};
  auto name_of = [](int n) {
    std::string name = "F";
    // Writes n in base 26 with the lowest digit first, A for 0: 1 gives FB.TXT, 26 gives FAB.TXT.
    // The last letter is never A, so no two numbers share a name.
    for (; n > 0; n /= 26) name += static_cast<char>('A' + n % 26);
    return name + ".TXT";
  };
  for (int n = 1; n <= 20000; ++n) {
    entries.Append(name_of(n), Kind::kFile);
    if (n % 777 == 0) {
      EXPECT_EQ(entries.FindAlike("fb.txt", &entry), 1u);
    }
  }
  for (int n = 1; n <= 20000; ++n) {
    std::string name = name_of(n);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    ASSERT_EQ(entries.FindAlike(lower, &entry), 1u) << name;
    ASSERT_EQ(entry.name, name);
  }
}

// Names of one shape but for their number are looked up by the number; the
// answers must stay those of a search through every entry, whatever was
// added, made again or removed, and in whatever order.
TEST(DirectoryEntries, AnswersNumberedNamesAsASearchOfEveryEntryDoes) {
  // Many of these are near misses. FDB07 and FDB7 have the same number but are different names,
  // and the pairs [ and {, @ and `, 0xC8 and 0xE8, 0x17 and 7 differ by 0x20 just as letter cases
  // do, yet must not count as alike.
  const std::vector<std::string> pool = {
      "FDB7.HDR",
      "fdb7.hdr",
      "Fdb7.Hdr",
      "FDB07.HDR",
      "FDB70.HDR",
      "FDB7.HD",
      "FDB7.HDRX",
      "FDB8.HDR",
      "FDB0.HDR",
      "FDB00.HDR",
      "FDB65535.HDR",
      "FDB65536.HDR",
      "FDB123456.HDR",
      "7",
      "A7",
      "a7",
      "B1",
      "C1",
      "D1",
      "E1",
      "FDB7.QVR",
      "fdb7.qvr",
      "FDB\x17.HDR",
      "FDB@7.HDR",
      "FDB`7.HDR",
      "FDB7.H0R",
      "FDB7.HDR\xE9",
      "FDB7.HDR7",
      "FDB7A7.HDR",
      "fdb7a7.hdr",
      "FDB7.HD\xC8",
      "fdb7.hd\xE8",
      "FDB7.HD[",
      "fdb7.hd{",
      "FDB7.HD@",
      "fdb7.hd`",
      "FDB7.HDZ",
      "fdb7.hdz",
      "LongPrefix7.Hdr",
      "LONGPREFIX7.HDR",
      "LONGPREFIX7.HD",
      "fdb9999.hdr",
      "FDB9999.HDR",
  };
  // The yardstick for the answers: equal length, and equal bytes once a to z are raised to upper
  // case. Bytes above 0x7F are compared as they are.
  auto alike = [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; };
      if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
  };
  // Each round makes and asks the names in another order: the shapes of the
  // first names made are the ones indexed, those after them left to the
  // table of names.
  for (uint32_t round = 0; round * 5 < pool.size(); ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> asking(pool.begin() + round * 5, pool.end());
    asking.insert(asking.end(), pool.begin(), pool.begin() + round * 5);
    DirectoryEntries entries;
    // What a search through every entry would find: the live names as spelled.
    std::map<std::string, std::pair<Kind, Writing>> live;
    // Spellings entered at any time in this round, kept even after a removal: Append is used only
    // for a spelling that is new to the round, and a repeat falls through to Add.
    std::set<std::string> appended;
    uint32_t seed = 12345 + round;
    auto next = [&](uint32_t n) {
      // Unsigned arithmetic wraps, and the seed depends on the round alone, so a failing step
      // comes back on the next run. The upper 16 bits are used because the low bits of such a
      // generator repeat quickly.
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    for (int step = 0; step < 4000; ++step) {
      const std::string& name = asking[next(static_cast<uint32_t>(asking.size()))];
      Kind kind = static_cast<Kind>(next(4));
      Writing writing = static_cast<Writing>(next(3));
      uint32_t op = next(10);
      if (op < 3 && appended.count(name) == 0) {
        entries.Append(name, kind, writing);
        appended.insert(name);
        live[name] = {kind, writing};
      } else if (op < 6) {
        entries.Add(name, kind, writing);
        appended.insert(name);
        live[name] = {kind, writing};
      } else if (op < 8) {
        // The name may not be live at this point; the removal must then change nothing, as the
        // erase on the map does.
        entries.Remove(name);
        live.erase(name);
      } else if (op < 9) {
        entries.RemoveAlike(name);
        for (auto it = live.begin(); it != live.end();) {
          // Erasing ends the life of the iterator, so the walk goes on from the one erase returns.
          it = alike(it->first, name) ? live.erase(it) : std::next(it);
        }
      }
      // Lookups come now and then, so that the shapes are made at different times.
      if (op == 9 || step % 97 == 0) {
        for (const std::string& asked : asking) {
          std::vector<std::string> expected;
          // The map is sorted by spelling, which gives the expected list the byte order that
          // NamesAlike must return.
          for (const auto& [spelled, what] : live) {
            if (alike(spelled, asked)) expected.push_back(spelled);
          }
          DirectoryEntries::Entry entry{};
          ASSERT_EQ(entries.FindAlike(asked, &entry), expected.size()) << step << " " << asked;
          EXPECT_EQ(entries.NamesAlike(asked), expected) << step << " " << asked;
          // With no match or several, only the count and the spellings are compared, since no
          // single entry is the answer.
          if (expected.size() == 1) {
            ASSERT_EQ(entry.name, expected[0]) << step << " " << asked;
            EXPECT_EQ(entry.kind, live[expected[0]].first) << step << " " << asked;
            EXPECT_EQ(entry.writing, live[expected[0]].second) << step << " " << asked;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace keldrix
