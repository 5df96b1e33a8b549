/*
 * Tests the file operations on an in-memory disk: existence checks, moves, copies, the making of a
 * run's own files and the refusal of dangling links. Besides the results, some tests check the
 * steps taken, which WatchedFileSystem records while it passes each call on to MemoryFileSystem.
 * Failures arrive as exceptions, IoStop with a number or FatalStop with a message, and the tests
 * of failed moves then compare the disk with its state before. The table tests of moves and copies
 * build a new disk for each case, while the FileTests tables share one disk and clear its query
 * record instead.
 */
#include "util/file_ops.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/memory_file_system.h"
#include "util/stop.h"

namespace keldrix {
namespace {

// The in-memory disk, remembering the names whose attributes were asked
// for and the byte counts of every read and write.
class WatchedFileSystem : public MemoryFileSystem {
 public:
  DosError GetAttributes(std::string_view name, uint8_t* attributes) override {
    // Recorded before the lookup, so a name that is not found is remembered too.
    queried.emplace_back(name);
    return MemoryFileSystem::GetAttributes(name, attributes);
  }
  DosError Read(FileId id, void* data, size_t size, size_t* count) override {
    DosError error = MemoryFileSystem::Read(id, data, size, count);
    // This is the count delivered, known only after the call, not the size asked for; the read at
    // the end of a file is therefore recorded as 0.
    reads.push_back(*count);
    return error;
  }
  DosError Write(FileId id, const void* data, size_t size, size_t* count) override {
    // The size asked for, noted before the call, so a write the disk refuses would be recorded as
    // well.
    writes.push_back(size);
    return MemoryFileSystem::Write(id, data, size, count);
  }

  std::vector<std::string> queried;
  std::vector<size_t> reads;
  std::vector<size_t> writes;
};

// Byte i is (i * 31 + 7) mod 256, which gives 7, 38, 69 and so on. As 31 is odd, any 256 bytes in
// a row are all different, so a lost or doubled byte shows in a comparison.
std::string Bytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
  return bytes;
}

// Runs the call and answers the I/O error number it stopped with, or 0.
template <typename F>
int IoStopCode(F call) {
  // Just IoStop is turned into a number; an exception of an unrelated type passes through to the
  // test.
  try {
    call();
  } catch (const IoStop& stop) {
    return stop.code;
  }
  return 0;
}

// One disk with an entry for each kind of answer: a plain file, a hidden system file, a read-only
// file, a volume label, and a file whose name really contains an asterisk.
class FileTests : public ::testing::Test {
 protected:
  FileTests() {
    fs.AddDirectory("C:\\RA");
    fs.AddFile("C:\\RA\\FILES.RA", "records");
    fs.AddFile("C:\\RA\\HIDDEN.DAT", "h");
    fs.SetAttributes("C:\\RA\\HIDDEN.DAT", kAttrHidden | kAttrSystem);
    fs.AddFile("C:\\RA\\LOCKED.DAT", "r");
    fs.SetAttributes("C:\\RA\\LOCKED.DAT", kAttrReadOnly);
    fs.AddFile("C:\\RA\\LABEL", "");
    fs.SetAttributes("C:\\RA\\LABEL", kAttrVolumeLabel);
    fs.AddFile("C:\\ODD\\A*.TXT", "star");
  }

  WatchedFileSystem fs;
};

TEST_F(FileTests, FileExistsIsTrueForPlainFilesOnlyAndQueriesTheNameAsWritten) {
  struct Case {
    const char* name;
    bool exists;
  };
  // Hidden, system and read-only files count as existing; a volume label and a directory do not,
  // with or without a trailing backslash. Letter case does not matter for finding a file.
  const Case cases[] = {
      {"C:\\RA\\FILES.RA", true},
      {"c:\\ra\\files.ra", true},
      {"C:\\RA\\HIDDEN.DAT", true},
      {"C:\\RA\\LOCKED.DAT", true},
      {"C:\\RA\\LABEL", false},
      {"C:\\RA", false},
      {"C:\\RA\\", false},
      {"C:\\", false},
      {"C:\\RA\\MISSING.DAT", false},
      {"C:\\NOWHERE\\FILES.RA", false},
      {"D:\\RA\\FILES.RA", false},
      // Wildcards are characters like any other, never expanded.
      {"C:\\RA\\FILES.*", false},
      {"C:\\RA\\FILE?.RA", false},
      {"C:\\ODD\\A*.TXT", true},
  };
  for (const Case& c : cases) {
    // The disk is shared by all cases, so names left from the case before would spoil the
    // comparison below.
    fs.queried.clear();
    EXPECT_EQ(FileExists(fs, c.name), c.exists) << c.name;
    // Exactly one query, in the caller's own spelling: "c:\ra\files.ra" has to arrive in lower
    // case, neither normalised nor followed by a second lookup.
    EXPECT_EQ(fs.queried, std::vector<std::string>{c.name}) << c.name;
  }
}

TEST_F(FileTests, DirExistsTestsThePathFollowedByBackslashDot) {
  // With its 3-character prefix this path has 78 characters. Adding "\." would make 80, so the cut
  // to 79 keeps the backslash and loses the dot.
  const std::string path78 = "C:\\" + std::string(75, 'D');
  // This one already has 79 characters, so nothing of the added "\." survives the cut, and the
  // name tested is the path itself.
  const std::string path79 = "C:\\" + std::string(76, 'D');
  struct Case {
    std::string path;
    std::string queried;
    bool exists;
  };
  const Case cases[] = {
      {"C:\\RA", "C:\\RA\\.", true},
      {"C:\\RA\\", "C:\\RA\\.", true},
      {"c:\\ra", "c:\\ra\\.", true},
      // Only one trailing backslash is dropped.
      {"C:\\RA\\\\", "C:\\RA\\\\.", true},
      {"C:\\", "C:\\.", true},
      {"C:", "C:\\.", true},
      {"", "\\.", true},
      {"C:\\RA\\FILES.RA", "C:\\RA\\FILES.RA\\.", false},
      {"C:\\NOWHERE", "C:\\NOWHERE\\.", false},
      {"D:\\", "D:\\.", false},
      // The test name is cut to 79 characters.
      {path78, path78 + "\\", false},
      {path79, path79, false},
      {path79 + "\\TAIL", path79, false},
  };
  for (const Case& c : cases) {
    fs.queried.clear();
    EXPECT_EQ(DirExists(fs, c.path), c.exists) << c.path;
    EXPECT_EQ(fs.queried, std::vector<std::string>{c.queried}) << c.path;
  }
}

TEST_F(FileTests, DirExistsFindsADirectoryWhoseTestNameFillsTheLimit) {
  const std::string dir = "C:\\" + std::string(74, 'D');  // 77 + "\." = 79
  fs.AddDirectory(dir);
  EXPECT_TRUE(DirExists(fs, dir));
  // Here the path has 78 characters, but its trailing backslash is dropped before "\." is added,
  // so the name tested is the same 79 characters as above.
  EXPECT_TRUE(DirExists(fs, dir + "\\"));
}

TEST(MoveFile, CopiesInBlocksOf2048BytesUntilAReadReturnsNothing) {
  struct Case {
    size_t size;
    std::vector<size_t> reads;
    std::vector<size_t> writes;
  };
  // Only a read of 0 bytes ends the loop, not a short one. A file of 2049 bytes is read as 2048, 1
  // and 0 and written as 2048 and 1; an empty file has one read and no write, yet the dest is
  // still made.
  const Case cases[] = {
      {0, {0}, {}},
      {1, {1, 0}, {1}},
      {2047, {2047, 0}, {2047}},
      {2048, {2048, 0}, {2048}},
      {2049, {2048, 1, 0}, {2048, 1}},
      {5000, {2048, 2048, 904, 0}, {2048, 2048, 904}},
  };
  for (const Case& c : cases) {
    WatchedFileSystem fs;
    fs.AddFile("C:\\SRC\\FDB7.HDR", Bytes(c.size));
    // The dest is in another directory because a move within one directory is a rename and would
    // record no blocks at all.
    fs.AddDirectory("C:\\DST");
    MoveFile(fs, "C:\\SRC\\FDB7.HDR", "C:\\DST\\FDB9.HDR");
    EXPECT_EQ(fs.Content("C:\\DST\\FDB9.HDR"), Bytes(c.size)) << c.size;
    EXPECT_FALSE(fs.Content("C:\\SRC\\FDB7.HDR")) << c.size;
    EXPECT_EQ(fs.reads, c.reads) << c.size;
    EXPECT_EQ(fs.writes, c.writes) << c.size;
    // The emptied source directory stays, and the exact list also proves that no temporary file is
    // left behind.
    EXPECT_EQ(fs.List(),
              (std::vector<std::string>{"C:", "C:\\DST", "C:\\DST\\FDB9.HDR", "C:\\SRC"}))
        << c.size;
    EXPECT_EQ(fs.OpenFileCount(), 0u);
  }
}

TEST(MoveFile, ReplacesAnExistingDestAndKeepsItsPermissions) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\A.TXT", "new");
  fs.SetMode("C:\\A.TXT", 0640);
  // The old content is longer than the new, so a dest overwritten without being shortened would
  // keep a visible tail.
  fs.AddFile("C:\\B.TXT", "a much longer old content");
  fs.SetMode("C:\\B.TXT", 0600);
  MoveFile(fs, "C:\\A.TXT", "C:\\B.TXT");
  EXPECT_EQ(fs.Content("C:\\B.TXT"), "new");
  // The two files start with different modes, 0640 and 0600, so the result tells whose was kept.
  EXPECT_EQ(fs.Mode("C:\\B.TXT"), 0600);
  EXPECT_FALSE(fs.Content("C:\\A.TXT"));
}

TEST(MoveFile, ACopyToAnotherDirectoryTakesNoAttributesOrPermissionsFromTheSource) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\A.TXT", "data");
  fs.AddDirectory("C:\\OTHER");
  fs.SetMode("C:\\A.TXT", 0600);
  fs.SetAttributes("C:\\A.TXT", kAttrHidden);
  MoveFile(fs, "C:\\A.TXT", "C:\\OTHER\\B.TXT");
  uint8_t attributes = 0;
  ASSERT_EQ(fs.GetAttributes("C:\\OTHER\\B.TXT", &attributes), kDosOk);
  EXPECT_EQ(attributes & kAttrHidden, 0);
  // The source's 0600 is what must not appear; which mode a new file gets instead is left open
  // here.
  EXPECT_NE(fs.Mode("C:\\OTHER\\B.TXT"), 0600);
}

// Within one directory a move is a rename: nothing is copied, so it needs no
// room on the disk, and the file stays the same file.
TEST(MoveFile, WithinADirectoryRenamesWithoutCopying) {
  WatchedFileSystem fs;
  fs.AddFile("C:\\RA\\FDB\\HDR\\FDB3.HDR", Bytes(5000));
  fs.SetMode("C:\\RA\\FDB\\HDR\\FDB3.HDR", 0600);
  // The file's own 5000 bytes already fill the disk, so a second copy could not be written even
  // for a moment.
  fs.SetDiskSpace(5000);
  // The dest spells the directory in lower case, so the two directories have to be recognised as
  // one despite the difference.
  MoveFile(fs, "C:\\RA\\FDB\\HDR\\FDB3.HDR", "c:\\ra\\fdb\\hdr\\FDB2.QVR");
  EXPECT_EQ(fs.Content("C:\\RA\\FDB\\HDR\\FDB2.QVR"), Bytes(5000));
  EXPECT_FALSE(fs.Content("C:\\RA\\FDB\\HDR\\FDB3.HDR"));
  EXPECT_EQ(fs.Mode("C:\\RA\\FDB\\HDR\\FDB2.QVR"), 0600);
  EXPECT_TRUE(fs.reads.empty());
  EXPECT_TRUE(fs.writes.empty());
  EXPECT_EQ(fs.OpenFileCount(), 0u);
}

TEST(MoveFile, MovesBetweenDrives) {
  MemoryFileSystem fs;
  fs.AddDrive('D');
  fs.AddFile("D:\\CD\\FDB3.TXT", Bytes(3000));
  fs.AddDirectory("C:\\RA");
  MoveFile(fs, "D:\\CD\\FDB3.TXT", "C:\\RA\\FDB3.TXT");
  EXPECT_EQ(fs.Content("C:\\RA\\FDB3.TXT"), Bytes(3000));
  EXPECT_FALSE(fs.Content("D:\\CD\\FDB3.TXT"));
}

TEST(MoveFile, RefusesAndChangesNothing) {
  struct Case {
    const char* what;
    const char* source;
    const char* dest;
    int code;
  };
  // In the second case the dest uses forward slashes and a "." step, so comparing the two names as
  // text, even without regard to case, would not show that they are one file.
  const Case cases[] = {
      {"same file, other case", "C:\\RA\\A.TXT", "c:\\ra\\a.txt", 5},
      {"same file, other separators", "C:\\RA\\A.TXT", "C:/RA/./A.TXT", 5},
      {"read-only source", "C:\\RA\\LOCKED.TXT", "C:\\RA\\B.TXT", 5},
      {"missing source", "C:\\RA\\NONE.TXT", "C:\\RA\\B.TXT", 2},
      {"missing dest directory", "C:\\RA\\A.TXT", "C:\\NOWHERE\\B.TXT", 3},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("C:\\RA\\A.TXT", "source content");
    fs.AddFile("C:\\RA\\B.TXT", "dest content");
    fs.AddFile("C:\\RA\\LOCKED.TXT", "locked content");
    fs.SetAttributes("C:\\RA\\LOCKED.TXT", kAttrReadOnly);
    // Taken before the move, so that a dest made too early or a leftover temporary file shows up
    // as a difference afterwards.
    const std::vector<std::string> before = fs.List();
    EXPECT_EQ(IoStopCode([&] { MoveFile(fs, c.source, c.dest); }), c.code) << c.what;
    EXPECT_EQ(fs.Content("C:\\RA\\A.TXT"), "source content") << c.what;
    EXPECT_EQ(fs.Content("C:\\RA\\B.TXT"), "dest content") << c.what;
    EXPECT_EQ(fs.Content("C:\\RA\\LOCKED.TXT"), "locked content") << c.what;
    EXPECT_EQ(fs.List(), before) << c.what;
    EXPECT_EQ(fs.OpenFileCount(), 0u) << c.what;
  }
}

TEST(MoveFile, AFullDiskStopsWithWriteErrorAndKeepsSourceAndDest) {
  // Both forms matter: a failed copy must not leave a partial new file, nor damage a dest that was
  // there before.
  for (bool dest_exists : {false, true}) {
    SCOPED_TRACE(dest_exists ? "dest exists" : "no dest");
    MemoryFileSystem fs;
    fs.AddFile("C:\\WORK\\FILES.TMP", Bytes(5000));
    fs.AddDirectory("C:\\RA");
    if (dest_exists) fs.AddFile("C:\\RA\\FILES.RA", "old");
    const std::vector<std::string> before = fs.List();
    // Room for one block and a part of the second.
    fs.SetDiskSpace(5000 + (dest_exists ? 3 : 0) + 3000);
    // Of the 3000 bytes left free, the first block of 2048 leaves 952, too few for the second, so
    // the move stops halfway through the copying.
    EXPECT_EQ(IoStopCode([&] { MoveFile(fs, "C:\\WORK\\FILES.TMP", "C:\\RA\\FILES.RA"); }), 101);
    EXPECT_EQ(fs.Content("C:\\WORK\\FILES.TMP"), Bytes(5000));
    if (dest_exists) {
      // The old content can survive only if the dest is not overwritten before the whole copy is
      // on the disk.
      EXPECT_EQ(fs.Content("C:\\RA\\FILES.RA"), "old");
    } else {
      EXPECT_FALSE(fs.Content("C:\\RA\\FILES.RA"));
    }
    EXPECT_EQ(fs.List(), before);
    EXPECT_EQ(fs.OpenFileCount(), 0u);
  }
}

TEST(KeepCopy, CopiesASourceItMayOnlyReadAndLeavesItAsItWas) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\LISTS\\AREAS.LST", Bytes(5000));
  // MoveFile refuses a read-only source with code 5; KeepCopy must accept it, because it does not
  // remove the source.
  fs.SetAttributes("C:\\LISTS\\AREAS.LST", kAttrReadOnly);
  fs.AddFile("C:\\LISTS\\AREAS.BAK", "older");

  KeepCopy(fs, "C:\\LISTS\\AREAS.LST", "C:\\LISTS\\AREAS.BAK");

  EXPECT_EQ(fs.Content("C:\\LISTS\\AREAS.BAK"), Bytes(5000));
  EXPECT_EQ(fs.Content("C:\\LISTS\\AREAS.LST"), Bytes(5000));
  EXPECT_EQ(fs.List(), (std::vector<std::string>{"C:", "C:\\LISTS", "C:\\LISTS\\AREAS.BAK",
                                                 "C:\\LISTS\\AREAS.LST"}));
}

// A backup takes the permissions of the file it copies, whatever the backup
// it replaces had; a move takes those of the file it replaces.
TEST(CopyFileOver, CopiesTakeThePermissionsOfTheirSourceAndMovesThoseTheyReplace) {
  using Copy = void (*)(FileSystem&, std::string_view, std::string_view);
  struct Case {
    const char* what;
    Copy copy;
    // Without a value there is no dest beforehand, and the copy has to make a new file.
    std::optional<int> old_dest_mode;
    int source_mode;
    int mode;
  };
  // The read-only case shows that the source's mode is not taken blindly: 0440 arrives as 0640,
  // with the owner's write bit added. In the last case the move keeps the dest's 0600 and ignores
  // the source's 0664.
  const Case cases[] = {
      {"a new backup", CopyFileOver, std::nullopt, 0660, 0660},
      {"a backup over an older one", CopyFileOver, 0600, 0660, 0660},
      {"a kept listing", KeepCopy, 0644, 0640, 0640},
      {"a backup of a read-only file", CopyFileOver, 0600, 0440, 0640},
      {"a move over a file of another directory", MoveFile, 0600, 0664, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.AddFile("C:\\RA\\FILES.RA", "records");
    fs.SetMode("C:\\RA\\FILES.RA", c.source_mode);
    fs.AddDirectory("C:\\BACKUP");
    if (c.old_dest_mode) {
      fs.AddFile("C:\\BACKUP\\FILESRA.QVR", "older");
      fs.SetMode("C:\\BACKUP\\FILESRA.QVR", *c.old_dest_mode);
    }
    c.copy(fs, "C:\\RA\\FILES.RA", "C:\\BACKUP\\FILESRA.QVR");
    EXPECT_EQ(fs.Content("C:\\BACKUP\\FILESRA.QVR"), "records");
    EXPECT_EQ(fs.Mode("C:\\BACKUP\\FILESRA.QVR"), c.mode);
  }
}

// What stands at the name of a file a run makes anew: a leftover file
// (read-only or not) or a link is removed by its name and the file made
// there; what a link leads to keeps its bytes. A directory stops the run.
TEST(CreateAnew, RemovesALeftoverByItsNameAndNeverWritesThroughALink) {
  struct Case {
    const char* what;
    // Puts the leftover in place. The lambdas capture nothing, so they convert to this plain
    // function pointer, and the disk has to be passed in.
    void (*plant)(MemoryFileSystem& fs);
    const char* refusal;  // nothing: the file is made
  };
  const Case cases[] = {
      {"nothing", [](MemoryFileSystem&) {}, nullptr},
      {"a leftover file", [](MemoryFileSystem& fs) { fs.AddFile("C:\\RA\\files.tmp", "old"); },
       nullptr},
      {"a read-only leftover",
       [](MemoryFileSystem& fs) {
         fs.AddFile("C:\\RA\\files.tmp", "old");
         fs.SetAttributes("C:\\RA\\files.tmp", kAttrReadOnly);
       },
       nullptr},
      {"a link to the outside file",
       [](MemoryFileSystem& fs) { fs.AddLink("C:\\RA\\files.tmp", "C:\\ETC\\PASSWD"); }, nullptr},
      {"a link that leads nowhere",
       [](MemoryFileSystem& fs) { fs.AddLink("C:\\RA\\files.tmp", "C:\\ETC\\GONE"); }, nullptr},
      {"a link to a directory",
       [](MemoryFileSystem& fs) { fs.AddLink("C:\\RA\\files.tmp", "C:\\ETC"); }, nullptr},
      {"a directory", [](MemoryFileSystem& fs) { fs.AddDirectory("C:\\RA\\files.tmp"); },
       "C:\\RA\\files.tmp is a directory where KELDRIX makes a file of its own; remove it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.AddFile("C:\\ETC\\PASSWD", "root:x:0:0");
    fs.AddDirectory("C:\\RA");
    c.plant(fs);
    if (c.refusal != nullptr) {
      try {
        CreateAnew(fs, "C:\\RA\\files.tmp");
        // ADD_FAILURE records the failure without leaving the test, so the list below is still
        // checked.
        ADD_FAILURE() << "not refused";
      } catch (const FatalStop& stop) {
        EXPECT_EQ(stop.message, c.refusal);
      }
      // The directory is still in the list: a refusal does not remove what stands in the way.
      EXPECT_EQ(fs.List(), (std::vector<std::string>{"C:", "C:\\ETC", "C:\\ETC\\PASSWD", "C:\\RA",
                                                     "C:\\RA\\files.tmp"}));
      continue;
    }
    File file = CreateAnew(fs, "C:\\RA\\files.tmp");
    file.WriteExactly("records", 7);
    file.Close();
    // Looked up in upper case although made in lower case, while the list below shows the spelling
    // the file was made with.
    EXPECT_EQ(fs.Content("C:\\RA\\FILES.TMP"), "records");
    EXPECT_EQ(fs.Content("C:\\ETC\\PASSWD"), "root:x:0:0");
    std::string target;
    EXPECT_EQ(fs.LinkTarget("C:\\RA\\FILES.TMP", &target), kDosOk);
    EXPECT_EQ(target, "");
    // Writing through the link that leads nowhere would have made C:\ETC\GONE, which this exact
    // list would reveal.
    EXPECT_EQ(fs.List(), (std::vector<std::string>{"C:", "C:\\ETC", "C:\\ETC\\PASSWD", "C:\\RA",
                                                   "C:\\RA\\files.tmp"}));
  }
}

// A backup, or the kept listing, whose name is a link replaces the link:
// the file it led to keeps its bytes, and no replacement goes beside it.
TEST(CopyFileOver, ALinkAtTheCopysNameIsReplacedItselfNotWhereItLeads) {
  using Copy = void (*)(FileSystem&, std::string_view, std::string_view);
  for (Copy copy : {static_cast<Copy>(CopyFileOver), static_cast<Copy>(KeepCopy)}) {
    MemoryFileSystem fs;
    fs.AddFile("C:\\RA\\FILES.RA", "records");
    fs.AddFile("C:\\ETC\\PASSWD", "root:x:0:0");
    fs.AddLink("C:\\RA\\FILESRA.QVR", "C:\\ETC\\PASSWD");
    // A second link stands beside the copy's name, leading to a file that does not exist. The list
    // at the end has neither this link nor C:\ETC\SHADOW, so the link was removed and nothing was
    // written through it.
    fs.AddLink("C:\\RA\\FILESRA.QVR.kx~", "C:\\ETC\\SHADOW");
    copy(fs, "C:\\RA\\FILES.RA", "C:\\RA\\FILESRA.QVR");
    EXPECT_EQ(fs.Content("C:\\RA\\FILESRA.QVR"), "records");
    std::string target;
    EXPECT_EQ(fs.LinkTarget("C:\\RA\\FILESRA.QVR", &target), kDosOk);
    EXPECT_EQ(target, "");
    EXPECT_EQ(fs.Content("C:\\ETC\\PASSWD"), "root:x:0:0");
    EXPECT_EQ(fs.List(), (std::vector<std::string>{"C:", "C:\\ETC", "C:\\ETC\\PASSWD", "C:\\RA",
                                                   "C:\\RA\\FILES.RA", "C:\\RA\\FILESRA.QVR"}));
  }
}

TEST(RefuseDanglingLink, NamesALinkThatLeadsNowhereAndWhereItPoints) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\RA\\FDB\\HDR\\FDB1.HDR", "");
  fs.AddFile("C:\\SRV\\X", "");
  fs.AddLink("C:\\RA\\FDB\\HDR\\FDB2.HDR", "C:\\SRV\\X");
  fs.AddLink("C:\\RA\\FDB\\HDR\\FDB13.HDR", "C:\\SRV\\Y");
  // None of these is a dangling link: a plain file, a link to a file that exists, a name that
  // holds nothing, and a name in a directory that does not exist.
  for (const char* name : {"C:\\RA\\FDB\\HDR\\FDB1.HDR", "C:\\RA\\FDB\\HDR\\FDB2.HDR",
                           "C:\\RA\\FDB\\HDR\\FDB3.HDR", "C:\\NODIR\\FDB1.HDR"}) {
    EXPECT_NO_THROW(RefuseDanglingLink(fs, name)) << name;
  }
  try {
    RefuseDanglingLink(fs, "C:\\RA\\FDB\\HDR\\FDB13.HDR");
    ADD_FAILURE() << "not refused";
  } catch (const FatalStop& stop) {
    // The message has to give both the link and its target, so that the user can find and remove
    // the right entry.
    EXPECT_EQ(stop.message,
              "C:\\RA\\FDB\\HDR\\FDB13.HDR is a link to C:\\SRV\\Y that does not exist; remove it");
  }
}

}  // namespace
}  // namespace keldrix
