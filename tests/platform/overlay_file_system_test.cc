// The overlay answers every call as the disk below it would after the same
// calls, while the disk itself stays as it was.
#include "platform/overlay_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

#include "support/memory_file_system.h"

namespace keldrix {
namespace {

// The disk of every case: a board's directory with two files, one read-only.
void FillDisk(MemoryFileSystem& fs) {
  // The tests fill several disks with this and compare them with each other, so it has to give the
  // same result on every call.
  fs.AddFile("C:\\RA\\FILES.RA", "old records");
  fs.AddFile("C:\\RA\\FDB\\HDR\\FDB9.HDR", "header 9");
  fs.AddFile("C:\\RA\\LOCKED.TXT", "locked");
  fs.SetAttributes("C:\\RA\\LOCKED.TXT", kAttrReadOnly | kAttrArchive);
  fs.AddDirectory("C:\\FILES");
}

// Answers the error of the open, or else that of the write, as an int so that it fits into a
// case's list of codes. The text goes to the start of the file; whether the old content survives
// behind it depends on the mode.
int WriteFile(FileSystem& fs, std::string_view name, OpenMode mode, std::string_view text) {
  FileId id = 0;
  DosError error = fs.Open(name, mode, &id);
  if (error != kDosOk) return error;
  size_t count = 0;
  error = fs.Write(id, text.data(), text.size(), &count);
  fs.Close(id);
  return error;
}

// What a name shows: its error or attributes, and its content.
std::string Probe(FileSystem& fs, std::string_view name) {
  // A directory has attributes but cannot be read as a file, so its text ends in the code of the
  // failed read. That keeps it apart from an empty file, whose text ends in "content " and nothing
  // more.
  uint8_t attributes = 0;
  DosError error = fs.GetAttributes(name, &attributes);
  if (error != kDosOk) return "error " + std::to_string(error);
  std::string content;
  int read = ReadWholeFile(fs, name, &content);
  return "attributes " + std::to_string(attributes) +
         (read == kDosOk ? " content " + content : " read " + std::to_string(read));
}

// The error is part of the text, so a search that fails and one that finds nothing do not look
// alike. kAttrAny brings in directories as well as files.
std::string Listed(FileSystem& fs, std::string_view pattern) {
  std::vector<std::string> names;
  DosError error = fs.Find(pattern, kAttrAny, &names);
  // The order of a search is the disk's own.
  std::sort(names.begin(), names.end());
  std::string text = "error " + std::to_string(error) + ":";
  for (const std::string& name : names) text += " " + name;
  return text;
}

// What one read of a directory shows: its error, then each entry with what
// it is and whether it may be written (asked where the read leaves it
// open), in name order.
std::string Shown(FileSystem& fs, std::string_view directory, DosError error,
                  const DirectoryEntries& entries) {
  std::vector<std::string> shown;
  entries.ForEach([&](const DirectoryEntries::Entry& e) {
    bool writable = e.writing == DirectoryEntries::Writing::kYes;
    // A read may leave the question of writing open, and the overlay and the plain disk need not
    // do so for the same entries. Asking here brings both to the same words, so that just the
    // answers are compared.
    if (e.writing == DirectoryEntries::Writing::kAsk) {
      std::string name = std::string(directory);
      // The directories come with and without a final backslash, as "C:\\RA\\FDB\\HDR\\" and
      // "C:\\RA" do. The directory must not be empty, since back() needs a character.
      if (name.back() != '\\') name += '\\';
      fs.MayWrite(name + std::string(e.name), &writable);
    }
    shown.push_back(std::string(e.name) + " " + std::to_string(static_cast<int>(e.kind)) +
                    (writable ? " writable" : " read-only"));
  });
  std::sort(shown.begin(), shown.end());
  std::string text = "error " + std::to_string(error) + ":";
  for (const std::string& entry : shown) text += " " + entry;
  return text;
}

// Reads the directory in a single call. The test uses this on the plain disk as the yardstick for
// reads that were begun earlier and finished later.
std::string ReadWhole(FileSystem& fs, std::string_view directory) {
  DirectoryEntries entries;
  DosError error = fs.ReadDirectory(directory, EntryDetail::kKindsAndWriting, &entries);
  return Shown(fs, directory, error, entries);
}

// The same, through a read begun by StartDirectoryRead and finished now.
std::string FinishedRead(FileSystem& fs, std::string_view directory, DirectoryRead& read) {
  DirectoryEntries entries;
  DosError error = read.Finish(&entries);
  return Shown(fs, directory, error, entries);
}

// One run of calls, made once on the overlay and once on a plain disk. The two lists of codes are
// compared with each other, so a case needs no expected codes of its own.
struct OverlayCase {
  const char* name;
  // The calls, answering their codes in order.
  std::function<std::vector<int>(FileSystem&)> calls;
};

// GoogleTest finds this by its name and argument type and prints the case's name in messages
// instead of the bytes of the struct.
void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.name; }

// Names that the cases make, move, erase or leave alone, in several spellings. All are probed
// after every case, so a change that reaches a name the case did not mean to touch shows up as
// well.
const std::vector<std::string> kProbes = {
    "C:\\RA\\FILES.RA",           "C:\\RA\\files.tmp",     "c:\\ra\\fdb\\hdr\\fdb9.hdr",
    "C:\\RA\\FDB\\HDR\\FDB8.HDR", "C:\\RA\\LOCKED.TXT",    "C:\\FILES\\NEW",
    "C:\\FILES\\NEW\\.",          "C:\\FILES\\NEW\\A.TXT", "C:\\NOWHERE\\X",
    "C:\\RA\\FDB\\HDR\\FDB9.QVR"};

const OverlayCase kCases[] = {
    {"CreateWriteAndReplace",
     [](FileSystem& fs) {
       // The elements of a braced list are evaluated from left to right, so the calls run in the
       // order written. The second rename finds its source already moved away.
       return std::vector<int>{WriteFile(fs, "C:\\RA\\files.tmp", OpenMode::kCreate, "new"),
                               fs.Rename("C:\\RA\\files.tmp", "C:\\RA\\files.ra"),
                               fs.Rename("C:\\RA\\files.tmp", "C:\\RA\\files.ra")};
     }},
    {"MovesThroughATemporary",
     [](FileSystem& fs) {
       // FDB9.HDR reaches FDB8.HDR by way of FDB8.QVR. The overlay has to follow the content,
       // which still lies on the disk under the first name, through both moves. The erase then
       // aims at a name that holds nothing any more.
       return std::vector<int>{
           fs.Rename("C:\\RA\\FDB\\HDR\\FDB9.HDR", "C:\\RA\\FDB\\HDR\\FDB8.QVR"),
           fs.Rename("C:\\RA\\FDB\\HDR\\FDB8.QVR", "C:\\RA\\FDB\\HDR\\FDB8.HDR"),
           fs.Erase("C:\\RA\\FDB\\HDR\\FDB9.HDR")};
     }},
    {"DirectoriesAndFilesInThem",
     [](FileSystem& fs) {
       // The directory and the file in it exist just in the overlay, so the repeated calls must be
       // judged by what the run made and not by the disk below.
       return std::vector<int>{fs.MakeDirectory("C:\\FILES\\NEW"),
                               fs.MakeDirectory("C:\\FILES\\NEW"),
                               WriteFile(fs, "C:\\FILES\\NEW\\A.TXT", OpenMode::kCreateNew, "a"),
                               WriteFile(fs, "C:\\FILES\\NEW\\A.TXT", OpenMode::kCreateNew, "b"),
                               fs.MakeDirectory("C:\\NOWHERE\\X"),
                               WriteFile(fs, "C:\\NOWHERE\\X", OpenMode::kCreate, "x"),
                               fs.Erase("C:\\FILES\\NEW")};
     }},
    {"RefusalsOfTheDisk",
     [](FileSystem& fs) {
       return std::vector<int>{WriteFile(fs, "C:\\RA\\LOCKED.TXT", OpenMode::kReadWrite, "x"),
                               WriteFile(fs, "C:\\RA\\LOCKED.TXT", OpenMode::kCreate, "x"),
                               fs.Erase("C:\\RA\\LOCKED.TXT"),
                               fs.Rename("C:\\RA\\FILES.RA", "C:\\RA\\LOCKED.TXT"),
                               fs.Erase("C:\\RA\\files.tmp"),
                               fs.Rename("C:\\RA\\files.tmp", "C:\\RA\\x")};
     }},
    {"WriteIntoAFileOfTheDisk",
     [](FileSystem& fs) {
       // The open does not empty the file, so three bytes are replaced and the rest has to come
       // from the disk: "old records" becomes "NEW records".
       return std::vector<int>{WriteFile(fs, "C:\\RA\\FILES.RA", OpenMode::kReadWrite, "NEW")};
     }},
    {"EraseAndMakeAgain",
     [](FileSystem& fs) {
       // The disk below still has the file after the erase. The overlay must remember that the
       // name is gone, or the read-write open would reach the old content and the create-new would
       // be refused.
       return std::vector<int>{fs.Erase("C:\\RA\\FILES.RA"),
                               WriteFile(fs, "C:\\RA\\FILES.RA", OpenMode::kReadWrite, "x"),
                               WriteFile(fs, "C:\\RA\\FILES.RA", OpenMode::kCreateNew, "again")};
     }},
};

class OverlayFileSystemTest : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(OverlayFileSystemTest, AnswersAsTheDiskWouldAndLeavesItAsItWas) {
  MemoryFileSystem direct;
  FillDisk(direct);
  MemoryFileSystem disk;
  FillDisk(disk);
  std::vector<std::string> before = disk.List();
  OverlayFileSystem overlay(disk);
  // Begun before the run changes anything: finished, they show the changes.
  const char* kOnDisk[] = {"C:\\RA", "C:\\RA\\FDB\\HDR\\", "C:\\FILES"};
  // These reads stay open across the calls below. Each is held by a pointer and finished in the
  // same order, so index i stands for the same directory in both lists.
  std::vector<std::unique_ptr<DirectoryRead>> begun;
  for (const char* directory : kOnDisk) {
    begun.push_back(overlay.StartDirectoryRead(directory, EntryDetail::kKindsAndWriting));
  }

  // The same calls run on two separate disks, so "direct" ends up as what the overlay has to look
  // like from here on.
  EXPECT_EQ(GetParam().calls(overlay), GetParam().calls(direct));
  for (size_t i = 0; i < begun.size(); ++i) {
    EXPECT_EQ(FinishedRead(overlay, kOnDisk[i], *begun[i]), ReadWhole(direct, kOnDisk[i]))
        << "begun before, " << kOnDisk[i];
  }
  for (const std::string& name : kProbes) {
    EXPECT_EQ(Probe(overlay, name), Probe(direct, name)) << name;
  }
  for (const char* pattern : {"C:\\RA\\*.*", "C:\\RA\\FDB\\HDR\\FDB*.*", "C:\\FILES\\NEW\\*.*"}) {
    EXPECT_EQ(Listed(overlay, pattern), Listed(direct, pattern)) << pattern;
  }
  // Besides the directories of the disk, this takes one that a case makes, one that never exists
  // and a file in place of a directory, so the errors are compared too. Each is read both in one
  // call and in two steps.
  for (const char* directory : {"C:\\RA", "C:\\RA\\FDB\\HDR\\", "C:\\FILES", "C:\\FILES\\NEW",
                                "C:\\NOWHERE", "C:\\RA\\FILES.RA"}) {
    EXPECT_EQ(ReadWhole(overlay, directory), ReadWhole(direct, directory)) << directory;
    std::unique_ptr<DirectoryRead> read =
        overlay.StartDirectoryRead(directory, EntryDetail::kKindsAndWriting);
    EXPECT_EQ(FinishedRead(overlay, directory, *read), ReadWhole(direct, directory)) << directory;
  }
  EXPECT_EQ(disk.List(), before);
  // A newly filled disk shows what the lower disk must still look like: the probes compare
  // attributes and content name by name, in addition to the list above.
  MemoryFileSystem pristine;
  FillDisk(pristine);
  for (const std::string& name : kProbes) {
    EXPECT_EQ(Probe(disk, name), Probe(pristine, name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Overlay, OverlayFileSystemTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One line for each change: the kind as a number, the name and, where there is a source, " <- "
// and the source. Keeping the order of the changes makes that order part of what the test checks.
std::string Describe(const std::vector<OverlayChange>& changes) {
  std::string text;
  for (const OverlayChange& c : changes) {
    text +=
        std::to_string(c.kind) + " " + c.name + (c.source.empty() ? "" : " <- " + c.source) + "\n";
  }
  return text;
}

TEST(OverlayFileSystem, ChangesTellMovesFromWritesAndLeaveOutPassingTemporaries) {
  MemoryFileSystem disk;
  FillDisk(disk);
  OverlayFileSystem overlay(disk);
  WriteFile(overlay, "C:\\RA\\files.tmp", OpenMode::kCreate, "new");
  overlay.Rename("C:\\RA\\files.tmp", "C:\\RA\\files.ra");
  overlay.Rename("C:\\RA\\FDB\\HDR\\FDB9.HDR", "C:\\RA\\FDB\\HDR\\FDB8.QVR");
  overlay.Rename("C:\\RA\\FDB\\HDR\\FDB8.QVR", "C:\\RA\\FDB\\HDR\\FDB8.HDR");
  overlay.MakeDirectory("C:\\FILES\\NEW");

  // The two renames of the header come out as one move from the first name to the last, and
  // FDB8.QVR is not mentioned; the name left behind has a line of its own. files.tmp is missing
  // too: its content counts as written to FILES.RA, in the disk's spelling though the rename said
  // "files.ra".
  EXPECT_EQ(Describe(overlay.Changes()),
            "0 C:\\FILES\\NEW\n"
            "3 C:\\RA\\FDB\\HDR\\FDB8.HDR <- C:\\RA\\FDB\\HDR\\FDB9.HDR\n"
            "1 C:\\RA\\FDB\\HDR\\FDB9.HDR\n"
            "2 C:\\RA\\FILES.RA\n");
}

// What a name the run has not touched stands for is what the disk tells:
// a named pipe is no device; a name the run made is a file or a directory.
TEST(OverlayFileSystem, NodeKindsOfNamesNotTouchedAreTheDisks) {
  class DiskWithAPipe : public MemoryFileSystem {
   public:
    DosError GetNodeKind(std::string_view name, NodeKind* kind) override {
      // The name is compared byte for byte, so the pipe is known by this one spelling, which is
      // the one the table below asks for. Every other name gets the answer of the memory disk.
      if (name != "C:\\FILES\\PIPE") return MemoryFileSystem::GetNodeKind(name, kind);
      *kind = NodeKind::kNamedPipe;
      return kDosOk;
    }
  } disk;
  FillDisk(disk);
  // The entry is added as an ordinary file so that the name exists; just the override above makes
  // it a pipe. An overlay that worked out the kind from attributes would therefore answer wrongly.
  disk.AddFile("C:\\FILES\\PIPE", "");
  OverlayFileSystem overlay(disk);
  overlay.MakeDirectory("C:\\FILES\\NEW");
  WriteFile(overlay, "C:\\RA\\files.tmp", OpenMode::kCreate, "new");
  const struct {
    const char* name;
    NodeKind kind;
  } cases[] = {{"C:\\FILES\\PIPE", NodeKind::kNamedPipe},
               {"C:\\FILES\\NEW", NodeKind::kDirectory},
               {"C:\\RA\\files.tmp", NodeKind::kFile},
               {"C:\\RA\\FILES.RA", NodeKind::kFile}};
  for (const auto& c : cases) {
    // kSocket is no row's answer, so a call that succeeds without storing a kind is noticed.
    NodeKind kind = NodeKind::kSocket;
    EXPECT_EQ(overlay.GetNodeKind(c.name, &kind), kDosOk) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
}

// No disk is involved: the names are compared as text, once case, slashes, "." and ".." are evened
// out. "C:\\RA\\FDB\\..\\files.ra" and "C:\\RA\\.\\files.ra" both come to files.ra in RA. The
// drive letter counts, so the last pair differs.
TEST(OverlayFileSystem, SameNameMeetsEverySpelling) {
  EXPECT_TRUE(OverlayFileSystem::SameName("C:\\RA\\files.ra", "c:/ra/FILES.RA"));
  EXPECT_TRUE(OverlayFileSystem::SameName("C:\\RA\\FDB\\..\\files.ra", "C:\\RA\\.\\files.ra"));
  EXPECT_FALSE(OverlayFileSystem::SameName("C:\\RA\\files.ra", "D:\\RA\\files.ra"));
}

}  // namespace
}  // namespace keldrix
