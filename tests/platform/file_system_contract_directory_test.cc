// The case of the FileSystem contract about the read of a whole directory:
// it answers for each name as a test of that name would.
#include <algorithm>
#include <memory>

#include "platform/file_system_contract.h"

namespace keldrix::testing {
namespace {

TEST_P(FileSystemContract, AReadOfADirectoryAnswersAsATestOfEachName) {
  ASSERT_EQ(fs().MakeDirectory("C:\\D"), kDosOk);
  Write("C:\\D\\PLAIN.DAT", "plain");
  Write("C:\\D\\LOCKED.DAT", "locked");
  MakeReadOnly("D/LOCKED.DAT");
  ASSERT_EQ(fs().MakeDirectory("C:\\D\\SUB"), kDosOk);
  Write("C:\\OUTSIDE.DAT", "outside");
  bool links = MakeLink("D/TOFILE.DAT", "OUTSIDE.DAT") && MakeLink("D/NOWHERE.DAT", "GONE.DAT");

  DirectoryEntries entries;
  DosError error = fs().ReadDirectory("C:\\D", EntryDetail::kKindsAndWriting, &entries);
  if (error == kDosInvalidFunction) GTEST_SKIP() << "this host tests its names one by one";
  ASSERT_EQ(error, kDosOk);
  DirectoryEntries with_separator;
  ASSERT_EQ(fs().ReadDirectory("c:\\d\\", EntryDetail::kKinds, &with_separator), kDosOk);
  EXPECT_EQ(with_separator.identity(), entries.identity());
  EXPECT_EQ(fs().ReadDirectory("C:\\NONE", EntryDetail::kKinds, &with_separator), kDosPathNotFound);
  EXPECT_EQ(fs().ReadDirectory("C:\\D\\PLAIN.DAT", EntryDetail::kKinds, &with_separator),
            kDosPathNotFound);

  std::vector<std::string> names = {"PLAIN.DAT", "plain.dat", "LOCKED.DAT", "SUB", "MISSING.DAT"};
  if (links) names.insert(names.end(), {"TOFILE.DAT", "NOWHERE.DAT"});
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string full = "C:\\D\\" + name;
    EntryKind kind = EntryKind::kOther;
    DosError tested = fs().GetEntryKind(full, &kind);
    std::string target;
    bool link = fs().LinkTarget(full, &target) == kDosOk && !target.empty();
    DirectoryEntries::Entry entry;
    size_t alike = entries.FindAlike(name, &entry);
    if (alike == 0) {
      // A name the read leaves out holds nothing, not even a link.
      EXPECT_TRUE(entries.complete());
      EXPECT_EQ(tested, kDosFileNotFound);
      EXPECT_FALSE(link);
      continue;
    }
    ASSERT_EQ(alike, 1u);
    if (entry.kind == DirectoryEntries::Kind::kUnsure) {
      // Only a link leaves the read unsure of what it is.
      EXPECT_TRUE(link);
      continue;
    }
    ASSERT_EQ(tested, kDosOk);
    EXPECT_EQ(kind, entry.kind == DirectoryEntries::Kind::kFile        ? EntryKind::kFile
                    : entry.kind == DirectoryEntries::Kind::kDirectory ? EntryKind::kDirectory
                                                                       : EntryKind::kOther);
    bool writable = false;
    ASSERT_EQ(fs().MayWrite(full, &writable), kDosOk);
    if (entry.writing != DirectoryEntries::Writing::kAsk) {
      EXPECT_EQ(entry.writing == DirectoryEntries::Writing::kYes, writable);
    }
  }
  DirectoryEntries::Entry entry;
  ASSERT_EQ(entries.FindAlike("locked.dat", &entry), 1u);
  EXPECT_EQ(entry.writing, DirectoryEntries::Writing::kNo);
  ASSERT_EQ(entries.FindAlike("plain.dat", &entry), 1u);
  EXPECT_EQ(entry.name, "PLAIN.DAT");
  EXPECT_EQ(entry.kind, DirectoryEntries::Kind::kFile);
  ASSERT_EQ(entries.FindAlike("Sub", &entry), 1u);
  EXPECT_EQ(entry.kind, DirectoryEntries::Kind::kDirectory);
}

// Several directories read side by side answer as a read of each would,
// and a read dropped before it is finished leaves nothing behind.
TEST_P(FileSystemContract, ReadsBegunTogetherAnswerAsReadsOneByOne) {
  for (const char* directory : {"C:\\A", "C:\\B", "C:\\C"}) {
    ASSERT_EQ(fs().MakeDirectory(directory), kDosOk);
    for (int n = 1; n <= 300; ++n) {
      Write(std::string(directory) + "\\FDB" + std::to_string(n) + ".HDR", "");
    }
  }
  ASSERT_EQ(fs().MakeDirectory("C:\\B\\SUB"), kDosOk);
  DirectoryEntries probe;
  if (fs().ReadDirectory("C:\\A", EntryDetail::kKinds, &probe) == kDosInvalidFunction) {
    GTEST_SKIP() << "this host tests its names one by one";
  }
  std::vector<std::unique_ptr<DirectoryRead>> reads;
  for (const char* directory : {"C:\\A", "c:\\b\\", "C:\\C", "C:\\NONE", "C:\\A\\FDB1.HDR"}) {
    reads.push_back(fs().StartDirectoryRead(directory, EntryDetail::kKinds));
  }
  // Never finished: dropped with the reads still going.
  fs().StartDirectoryRead("C:\\C", EntryDetail::kKinds);
  std::vector<DosError> errors;
  std::vector<DirectoryEntries> read(reads.size());
  for (size_t i = 0; i < reads.size(); ++i) errors.push_back(reads[i]->Finish(&read[i]));
  EXPECT_EQ(errors,
            (std::vector<DosError>{kDosOk, kDosOk, kDosOk, kDosPathNotFound, kDosPathNotFound}));
  const char* spelled[] = {"C:\\A", "c:\\b\\", "C:\\C"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(spelled[i]);
    DirectoryEntries one_by_one;
    ASSERT_EQ(fs().ReadDirectory(spelled[i], EntryDetail::kKinds, &one_by_one), kDosOk);
    EXPECT_EQ(read[i].identity(), one_by_one.identity());
    EXPECT_TRUE(read[i].complete());
    std::vector<std::string> names, expected;
    read[i].ForEach([&](const DirectoryEntries::Entry& e) { names.emplace_back(e.name); });
    one_by_one.ForEach([&](const DirectoryEntries::Entry& e) { expected.emplace_back(e.name); });
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(names.size(), i == 1 ? 301u : 300u);
  }
  DirectoryEntries::Entry entry;
  ASSERT_EQ(read[1].FindAlike("sub", &entry), 1u);
  EXPECT_EQ(entry.kind, DirectoryEntries::Kind::kDirectory);
}

}  // namespace
// A run that stops takes back the directories it made: an empty one goes,
// one that holds anything, or a file, stays.
TEST_P(FileSystemContract, RemovesAnEmptyDirectoryOnly) {
  ASSERT_EQ(fs().MakeDirectory("C:\\EMPTY"), kDosOk);
  ASSERT_EQ(fs().MakeDirectory("C:\\FULL"), kDosOk);
  Write("C:\\FULL\\KEPT.DAT", "kept");
  Write("C:\\FILE.DAT", "a file");

  EXPECT_EQ(fs().EraseDirectory("c:\\empty"), kDosOk);
  EntryKind kind = EntryKind::kOther;
  EXPECT_EQ(fs().GetEntryKind("C:\\EMPTY", &kind), kDosFileNotFound);
  EXPECT_EQ(fs().EraseDirectory("C:\\FULL"), kDosAccessDenied);
  EXPECT_EQ(Content("C:\\FULL\\KEPT.DAT"), "kept");
  EXPECT_EQ(fs().EraseDirectory("C:\\FILE.DAT"), kDosAccessDenied);
  EXPECT_EQ(Content("C:\\FILE.DAT"), "a file");
  // The name is free again for a new directory.
  EXPECT_EQ(fs().MakeDirectory("C:\\EMPTY"), kDosOk);
}

}  // namespace keldrix::testing
