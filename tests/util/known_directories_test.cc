// The tests of names answered from one read of each directory: the same
// answers as the tests of each name, and the file system asked only where
// the read cannot tell.
#include "util/known_directories.h"

#include <gtest/gtest.h>

#include "support/memory_file_system.h"
#include "util/file_ops.h"

namespace keldrix {
namespace {

// A memory disk that counts the tests of single names.
class CountingFileSystem : public MemoryFileSystem {
 public:
  DosError GetAttributes(std::string_view name, uint8_t* attributes) override {
    ++tests;
    return MemoryFileSystem::GetAttributes(name, attributes);
  }
  DosError MayWrite(std::string_view name, bool* writable) override {
    ++tests;
    return MemoryFileSystem::MayWrite(name, writable);
  }
  int tests = 0;
};

void FillBoard(MemoryFileSystem& fs) {
  fs.AddFile("C:\\RA\\FDB\\HDR\\FDB1.HDR", "");
  fs.AddFile("C:\\RA\\FDB\\HDR\\fdb2.hdr", "");
  fs.AddFile("C:\\RA\\FDB\\HDR\\FDB3.HDR", "");
  fs.SetAttributes("C:\\RA\\FDB\\HDR\\FDB3.HDR", kAttrReadOnly | kAttrArchive);
  fs.AddDirectory("C:\\RA\\FDB\\HDR\\FDB4.HDR");
  fs.AddLink("C:\\RA\\FDB\\HDR\\FDB5.HDR", "C:\\GONE");
  fs.AddLink("C:\\RA\\FDB\\HDR\\FDB6.HDR", "C:\\RA\\FDB\\HDR\\FDB1.HDR");
  fs.AddDirectory("C:\\FILES\\AREA1");
  fs.AddFile("C:\\FILES\\AREA2", "a file, no directory");
  fs.AddLink("C:\\FILES\\AREA3", "C:\\FILES\\AREA1");
}

TEST(KnownDirectories, AnswersEveryNameAsItsOwnTestDoes) {
  MemoryFileSystem fs;
  FillBoard(fs);
  KnownDirectories known(fs, EntryDetail::kKindsAndWriting);
  for (int n = 1; n <= 7; ++n) {
    std::string leaf = "fdb" + std::to_string(n) + ".hdr";
    std::string name = "C:\\RA\\FDB\\HDR\\" + leaf;
    SCOPED_TRACE(name);
    EXPECT_EQ(known.FileExists("C:\\RA\\FDB\\HDR\\", leaf), FileExists(fs, name));
    EXPECT_EQ(known.DirExists(name), DirExists(fs, name));
    bool writable = false;
    fs.MayWrite(name, &writable);
    EXPECT_EQ(known.MayWrite(name), writable);
    // A directory, and a link the read cannot follow, may hold the name of
    // a file to be made; a file, and a name that holds nothing, do not.
    EXPECT_EQ(known.MayHoldOther("C:\\RA\\FDB\\HDR\\", leaf), n >= 4 && n <= 6);
  }
  const std::string long_path = "C:\\FILES\\" + std::string(80, 'A') + "\\AREA1";
  for (const std::string& path : std::vector<std::string>{
           "C:\\FILES\\AREA1", "c:\\files\\area1\\", "C:\\FILES\\AREA2\\", "C:\\FILES\\AREA3\\",
           "C:\\FILES\\AREA4", "C:\\FILES\\..\\FILES\\AREA1", "C:\\NOWHERE\\AREA1",
           "C:\\FILES\\AREA1\\.", "C:\\FILES/AREA1", long_path}) {
    EXPECT_EQ(known.DirExists(path), DirExists(fs, path)) << path;
  }
}

TEST(KnownDirectories, ReadsEachDirectoryOnceAndAsksOnlyForWhatTheReadCannotTell) {
  CountingFileSystem fs;
  FillBoard(fs);
  KnownDirectories known(fs, EntryDetail::kKindsAndWriting);
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(known.FileExists("C:\\RA\\FDB\\HDR\\", "FDB1.HDR"));
    EXPECT_TRUE(known.FileExists("C:\\RA\\FDB\\HDR\\", "FDB2.HDR"));
    EXPECT_FALSE(known.FileExists("C:\\RA\\FDB\\HDR\\", "FDB9.HDR"));
    EXPECT_FALSE(known.MayWrite("C:\\RA\\FDB\\HDR\\FDB3.HDR"));
    EXPECT_TRUE(known.DirExists("C:\\FILES\\AREA1\\"));
    EXPECT_FALSE(known.DirExists("C:\\FILES\\AREA9"));
  }
  EXPECT_EQ(fs.tests, 0);
  // A link is told by a test of its own name.
  EXPECT_TRUE(known.FileExists("C:\\RA\\FDB\\HDR\\", "FDB6.HDR"));
  EXPECT_GT(fs.tests, 0);
}

TEST(KnownDirectories, SeesWhatTheRunMadeThroughEverySpellingOfItsDirectory) {
  MemoryFileSystem fs;
  FillBoard(fs);
  KnownDirectories known(fs);
  EXPECT_FALSE(known.DirExists("C:\\FILES\\NEW\\"));
  EXPECT_FALSE(known.DirExists("c:\\files\\new"));
  EXPECT_FALSE(known.FileExists("C:\\RA\\FDB\\HDR\\", "FDB9.HDR"));

  ASSERT_EQ(fs.MakeDirectory("C:\\FILES\\NEW"), kDosOk);
  known.Made("C:\\FILES\\NEW\\", DirectoryEntries::Kind::kDirectory);
  FileId id = 0;
  ASSERT_EQ(fs.Open("C:\\RA\\FDB\\HDR\\FDB9.HDR", OpenMode::kCreateNew, &id), kDosOk);
  fs.Close(id);
  known.Made("C:\\RA\\FDB\\HDR\\FDB9.HDR", DirectoryEntries::Kind::kFile);

  EXPECT_TRUE(known.DirExists("C:\\FILES\\NEW"));
  EXPECT_TRUE(known.DirExists("c:\\files\\new\\"));
  // A spelling of the directory read for the first time now sees it too.
  EXPECT_TRUE(known.DirExists("C:\\Files\\New"));
  EXPECT_TRUE(known.FileExists("C:\\RA\\FDB\\HDR\\", "fdb9.hdr"));
  EXPECT_FALSE(known.FileExists("C:\\RA\\FDB\\HDR\\", "fdb8.hdr"));
}

// What the run makes and erases after a read has begun is seen by later
// tests, whether the read found it or not.
TEST(KnownDirectories, ChangesAfterAReadAheadAreSeen) {
  MemoryFileSystem fs;
  FillBoard(fs);
  KnownDirectories known(fs);
  known.ReadAhead("C:\\RA\\FDB\\HDR\\");
  known.ReadAheadParentOf("C:\\FILES\\NEW\\");
  // This disk reads at once: what follows is not in the reads.
  FileId id = -1;
  ASSERT_EQ(fs.Open("C:\\RA\\FDB\\HDR\\FDB9.HDR", OpenMode::kCreateNew, &id), kDosOk);
  fs.Close(id);
  known.Made("C:\\RA\\FDB\\HDR\\FDB9.HDR", DirectoryEntries::Kind::kFile);
  ASSERT_EQ(fs.EraseEntry("C:\\RA\\FDB\\HDR\\FDB1.HDR"), kDosOk);
  known.Erased("C:\\RA\\FDB\\HDR\\FDB1.HDR");
  ASSERT_EQ(fs.MakeDirectory("C:\\FILES\\NEW"), kDosOk);
  known.Made("C:\\FILES\\NEW\\", DirectoryEntries::Kind::kDirectory);

  EXPECT_TRUE(known.FileExists("C:\\RA\\FDB\\HDR\\", "FDB9.HDR"));
  EXPECT_FALSE(known.FileExists("C:\\RA\\FDB\\HDR\\", "FDB1.HDR"));
  EXPECT_TRUE(known.FileExists("C:\\RA\\FDB\\HDR\\", "FDB2.HDR"));
  EXPECT_TRUE(known.DirExists("C:\\FILES\\NEW\\"));
  EXPECT_TRUE(known.DirExists("C:\\FILES\\AREA1"));
  EXPECT_EQ(fs.DirectoryReads("C:\\RA\\FDB\\HDR\\"), 1u);
  EXPECT_EQ(fs.DirectoryReads("C:\\FILES\\"), 1u);

  // A read begun and forgotten before its use is not waited for by a test.
  known.ReadAhead("C:\\RA\\FDB\\IDX\\");
  known.Clear();
  EXPECT_TRUE(known.FileExists("C:\\RA\\FDB\\HDR\\", "FDB9.HDR"));
  EXPECT_EQ(fs.DirectoryReads("C:\\RA\\FDB\\HDR\\"), 2u);
}

TEST(KnownDirectories, AHostThatCannotReadADirectoryWholeHasEachNameTested) {
  // A host without its own read of a directory answers through the base class.
  class OneByOne : public MemoryFileSystem {
   public:
    DosError ReadDirectory(std::string_view directory, EntryDetail detail,
                           DirectoryEntries* entries) override {
      return FileSystem::ReadDirectory(directory, detail, entries);
    }
  } fs;
  FillBoard(fs);
  KnownDirectories known(fs);
  EXPECT_TRUE(known.FileExists("C:\\RA\\FDB\\HDR\\", "FDB1.HDR"));
  EXPECT_FALSE(known.FileExists("C:\\RA\\FDB\\HDR\\", "FDB4.HDR"));
  EXPECT_TRUE(known.MayHoldOther("C:\\RA\\FDB\\HDR\\", "FDB9.HDR"));
  EXPECT_TRUE(known.DirExists("C:\\FILES\\AREA1"));
  EXPECT_FALSE(known.DirExists("C:\\FILES\\AREA2"));
}

}  // namespace
}  // namespace keldrix
