// The cases of the FileSystem contract about handles, locks and the DOS
// errors of each call, and the contract run on the memory file system; the
// host file systems run it from their own contract tests.
#include "platform/file_system_contract.h"

#include "support/memory_file_system.h"

namespace keldrix::testing {
namespace {

// Words for the failure messages. The switch has no default, so the last return is reached just
// for a value that is none of the cases.
std::string ModeName(OpenMode mode) {
  switch (mode) {
    case OpenMode::kReadOnly:
      return "read-only";
    case OpenMode::kReadWrite:
      return "read-write";
    case OpenMode::kCreate:
      return "create";
    case OpenMode::kCreateNew:
      return "create new";
    case OpenMode::kWriteOnly:
      return "write-only";
  }
  return "?";
}

using Strings = std::vector<std::string>;

// The rows separate a missing last name (file not found) from a missing or impossible directory on
// the way (path not found). "C:\\FILES.RA\\X" is of the second kind, because a file cannot hold
// entries. A directory, the root included, answers access denied in each mode tried.
TEST_P(FileSystemContract, OpenAnswersTheDosErrorOfEachFailure) {
  Write("C:\\FILES.RA", "areas");
  ASSERT_EQ(fs().MakeDirectory("C:\\RA"), kDosOk);
  Write("C:\\READONLY.DAT", "keep me");
  MakeReadOnly("READONLY.DAT");
  struct Case {
    const char* name;
    OpenMode mode;
    DosError error;
  };
  // The read-only cases hold for a user who may write any file on the host too.
  const Case cases[] = {
      {"C:\\MISSING.RA", OpenMode::kReadOnly, kDosFileNotFound},
      {"C:\\MISSING.RA", OpenMode::kReadWrite, kDosFileNotFound},
      {"C:\\NODIR\\FILES.RA", OpenMode::kReadOnly, kDosPathNotFound},
      {"C:\\NODIR\\FILES.RA", OpenMode::kCreate, kDosPathNotFound},
      {"C:\\FILES.RA\\X", OpenMode::kReadOnly, kDosPathNotFound},
      {"C:\\FILES.RA\\X", OpenMode::kCreate, kDosPathNotFound},
      {"Q:\\FILES.RA", OpenMode::kReadOnly, kDosPathNotFound},
      {"Q:\\FILES.RA", OpenMode::kCreate, kDosPathNotFound},
      {"C:\\RA", OpenMode::kReadOnly, kDosAccessDenied},
      {"C:\\ra", OpenMode::kReadWrite, kDosAccessDenied},
      {"C:\\RA", OpenMode::kCreate, kDosAccessDenied},
      {"C:\\RA\\.", OpenMode::kReadOnly, kDosAccessDenied},
      {"C:\\", OpenMode::kReadOnly, kDosAccessDenied},
      {"C:", OpenMode::kCreate, kDosAccessDenied},
      {"C:\\READONLY.DAT", OpenMode::kReadWrite, kDosAccessDenied},
      {"C:\\readonly.dat", OpenMode::kCreate, kDosAccessDenied},
      {"C:\\files.ra", OpenMode::kCreateNew, kDosAccessDenied},
      {"C:\\ra", OpenMode::kCreateNew, kDosAccessDenied},
      {"C:\\readonly.dat", OpenMode::kCreateNew, kDosAccessDenied},
      {"C:\\NODIR\\NEW.RA", OpenMode::kCreateNew, kDosPathNotFound},
      {"C:\\READONLY.DAT", OpenMode::kReadOnly, kDosOk},
      {"C:\\FILES.RA", OpenMode::kReadWrite, kDosOk},
  };
  for (const Case& c : cases) {
    FileId id = -1;
    DosError error = fs().Open(c.name, c.mode, &id);
    EXPECT_EQ(error, c.error) << c.name << " " << ModeName(c.mode);
    // This goes by the answer received, not the one expected, so that an open which wrongly
    // succeeds is still closed and does not disturb the later rows.
    if (error == kDosOk) {
      EXPECT_EQ(fs().Close(id), kDosOk);
    }
  }
  // A refused kCreate must not have emptied the file before it was refused. The lists below show
  // in the same way that no failed open left a new entry behind, neither in the root nor in RA.
  EXPECT_EQ(Content("C:\\READONLY.DAT"), "keep me");
  EXPECT_EQ(Content("C:\\FILES.RA"), "areas");
  EXPECT_EQ(Names("C:"), Strings({"FILES.RA", "RA", "READONLY.DAT"}));
  EXPECT_EQ(Names("C:\\RA"), Strings());
}

// Every row expects an error, so no row may change the disk and all of them can share one setup. A
// row that is meant to succeed would alter what the later rows and the final checks see.
TEST_P(FileSystemContract, NameOperationsAnswerTheDosErrorOfEachFailure) {
  Write("C:\\FILES.RA", "areas");
  Write("C:\\FILES.TMP", "new areas");
  ASSERT_EQ(fs().MakeDirectory("C:\\RA"), kDosOk);
  Write("C:\\READONLY.DAT", "keep me");
  MakeReadOnly("READONLY.DAT");
  struct Case {
    const char* what;
    // Wrapping each call in a function lets calls with different arguments stand in one table. The
    // file system is passed in, so the lambdas need no capture.
    std::function<DosError(FileSystem&)> run;
    DosError error;
  };
  const Case cases[] = {
      {"erase missing", [](FileSystem& fs) { return fs.Erase("C:\\MISSING.RA"); },
       kDosFileNotFound},
      {"erase in missing dir", [](FileSystem& fs) { return fs.Erase("C:\\NODIR\\FILES.RA"); },
       kDosPathNotFound},
      {"erase below a file", [](FileSystem& fs) { return fs.Erase("C:\\FILES.RA\\X"); },
       kDosPathNotFound},
      {"erase unmapped", [](FileSystem& fs) { return fs.Erase("Q:\\FILES.RA"); }, kDosPathNotFound},
      {"erase directory", [](FileSystem& fs) { return fs.Erase("C:\\ra"); }, kDosAccessDenied},
      {"erase root", [](FileSystem& fs) { return fs.Erase("C:\\"); }, kDosAccessDenied},
      {"erase read-only", [](FileSystem& fs) { return fs.Erase("C:\\READONLY.DAT"); },
       kDosAccessDenied},
      {"mkdir existing", [](FileSystem& fs) { return fs.MakeDirectory("C:\\RA"); },
       kDosAccessDenied},
      {"mkdir existing other case", [](FileSystem& fs) { return fs.MakeDirectory("C:\\ra"); },
       kDosAccessDenied},
      {"mkdir over a file", [](FileSystem& fs) { return fs.MakeDirectory("C:\\files.ra"); },
       kDosAccessDenied},
      {"mkdir root", [](FileSystem& fs) { return fs.MakeDirectory("C:\\"); }, kDosAccessDenied},
      {"mkdir missing parent", [](FileSystem& fs) { return fs.MakeDirectory("C:\\A\\B"); },
       kDosPathNotFound},
      {"mkdir unmapped", [](FileSystem& fs) { return fs.MakeDirectory("Q:\\A"); },
       kDosPathNotFound},
      {"rename missing",
       [](FileSystem& fs) { return fs.Rename("C:\\MISSING.TMP", "C:\\FILES.RA"); },
       kDosFileNotFound},
      {"rename into missing dir",
       [](FileSystem& fs) { return fs.Rename("C:\\FILES.TMP", "C:\\NODIR\\FILES.RA"); },
       kDosPathNotFound},
      {"rename over read-only",
       [](FileSystem& fs) { return fs.Rename("C:\\FILES.TMP", "C:\\readonly.dat"); },
       kDosAccessDenied},
      {"rename over directory", [](FileSystem& fs) { return fs.Rename("C:\\FILES.TMP", "C:\\RA"); },
       kDosAccessDenied},
      {"rename directory", [](FileSystem& fs) { return fs.Rename("C:\\RA", "C:\\RB"); },
       kDosAccessDenied},
      {"attributes of missing",
       [](FileSystem& fs) {
         // The call needs somewhere to put its result; the row judges just the error.
         uint8_t a = 0;
         return fs.GetAttributes("C:\\MISSING.RA", &a);
       },
       kDosFileNotFound},
      {"attributes below a file",
       [](FileSystem& fs) {
         uint8_t a = 0;
         return fs.GetAttributes("C:\\FILES.RA\\FILES.RA", &a);
       },
       kDosPathNotFound},
      {"copy permissions from missing",
       [](FileSystem& fs) { return fs.CopyPermissions("C:\\MISSING.RA", "C:\\FILES.RA"); },
       kDosFileNotFound},
      {"copy permissions to missing",
       [](FileSystem& fs) { return fs.CopyPermissions("C:\\FILES.RA", "C:\\MISSING.RA"); },
       kDosFileNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(fs()), c.error) << c.what;
  // FILES.TMP is the source of several refused renames and must still be there with its content.
  // RA shows that the directory was neither renamed to RB nor replaced.
  EXPECT_EQ(Names("C:"), Strings({"FILES.RA", "FILES.TMP", "RA", "READONLY.DAT"}));
  EXPECT_EQ(Content("C:\\READONLY.DAT"), "keep me");
  EXPECT_EQ(Content("C:\\FILES.TMP"), "new areas");
}

// A trailing "\\." names the directory itself, so "C:\\RA\\." answers as RA does. After a file it
// is a path through something that is no directory: "C:\\FILES.RA\\." answers path not found, not
// the file's attributes.
TEST_P(FileSystemContract, EntriesAreOfTheirKindAndAReadOnlyFileSaysSo) {
  Write("C:\\FILES.RA", "areas");
  Write("C:\\LOCKED.RA", "locked");
  MakeReadOnly("LOCKED.RA");
  ASSERT_EQ(fs().MakeDirectory("C:\\RA"), kDosOk);
  struct Case {
    const char* name;
    DosError error;
    uint8_t attributes;
    EntryKind kind;
  };
  const Case cases[] = {
      {"C:\\files.ra", kDosOk, kAttrArchive, EntryKind::kFile},
      {"C:\\Locked.Ra", kDosOk, kAttrArchive | kAttrReadOnly, EntryKind::kFile},
      {"C:\\ra", kDosOk, kAttrDirectory, EntryKind::kDirectory},
      {"C:\\RA\\.", kDosOk, kAttrDirectory, EntryKind::kDirectory},
      {"C:\\MISSING.RA", kDosFileNotFound, 0, EntryKind::kOther},
      {"C:\\NODIR\\FILES.RA", kDosPathNotFound, 0, EntryKind::kOther},
      {"C:\\FILES.RA\\.", kDosPathNotFound, 0, EntryKind::kOther},
  };
  for (const Case& c : cases) {
    // No row expects 0xFF, so a call that answers kDosOk without storing the attributes fails the
    // comparison. The kind below starts as kOther for the same reason. In the failing rows neither
    // value is compared.
    uint8_t attributes = 0xFF;
    EXPECT_EQ(fs().GetAttributes(c.name, &attributes), c.error) << c.name;
    if (c.error == kDosOk) {
      EXPECT_EQ(attributes, c.attributes) << c.name;
    }
    EntryKind kind = EntryKind::kOther;
    EXPECT_EQ(fs().GetEntryKind(c.name, &kind), c.error) << c.name;
    if (c.error == kDosOk) {
      EXPECT_EQ(kind, c.kind) << c.name;
    }
  }
}

// The file is closed before the loop, so no handle is open and each number tried must be refused
// by each call. The first one was valid a moment ago, which catches a file system that keeps
// serving a closed handle.
TEST_P(FileSystemContract, HandlesAnswerFileNotOpenOnceClosedOrUnknown) {
  FileId id = -1;
  ASSERT_EQ(fs().Open("C:\\A.DAT", OpenMode::kCreate, &id), kDosOk);
  ASSERT_EQ(fs().Close(id), kDosOk);
  char byte = 'x';
  size_t count = 0;
  uint64_t size = 0;
  // The braces give all elements the type FileId, which the loop needs to deduce one list type.
  for (FileId unknown : {id, FileId{-1}, FileId{0}, FileId{12345}}) {
    EXPECT_EQ(fs().Read(unknown, &byte, 1, &count), kDosFileNotOpen) << unknown;
    EXPECT_EQ(fs().Write(unknown, &byte, 1, &count), kDosFileNotOpen) << unknown;
    EXPECT_EQ(fs().Size(unknown, &size), kDosFileNotOpen) << unknown;
    EXPECT_EQ(fs().Seek(unknown, 0), kDosFileNotOpen) << unknown;
    EXPECT_EQ(fs().Sync(unknown), kDosFileNotOpen) << unknown;
    // For the id from above this is a second close, which has to be refused and not repeated.
    EXPECT_EQ(fs().Close(unknown), kDosFileNotOpen) << unknown;
  }
}

TEST_P(FileSystemContract, ReadsWritesSeeksSizesAndSyncsThroughHandles) {
  FileId id = -1;
  ASSERT_EQ(fs().Open("C:\\DATA.BIN", OpenMode::kCreate, &id), kDosOk);
  const std::string text = "0123456789";
  size_t count = 0;
  ASSERT_EQ(fs().Write(id, text.data(), text.size(), &count), kDosOk);
  EXPECT_EQ(count, text.size());
  uint64_t size = 0;
  ASSERT_EQ(fs().Size(id, &size), kDosOk);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(fs().Sync(id), kDosOk);
  ASSERT_EQ(fs().Close(id), kDosOk);
  EXPECT_EQ(Content("C:\\DATA.BIN"), text);

  // Read and write share the file position, as on DOS.
  ASSERT_EQ(fs().Open("C:\\data.bin", OpenMode::kReadWrite, &id), kDosOk);
  // The four bytes read leave the position at 4, so "ab" overwrites "45" and the file becomes
  // "0123ab6789". The next read starts at 6 and gets "6789", fewer bytes than the buffer holds. A
  // further read at the end succeeds with a count of 0; the end of the file is not an error.
  char buffer[16] = {};
  ASSERT_EQ(fs().Read(id, buffer, 4, &count), kDosOk);
  EXPECT_EQ(std::string(buffer, count), "0123");
  ASSERT_EQ(fs().Write(id, "ab", 2, &count), kDosOk);
  ASSERT_EQ(fs().Read(id, buffer, sizeof buffer, &count), kDosOk);
  EXPECT_EQ(std::string(buffer, count), "6789");
  ASSERT_EQ(fs().Read(id, buffer, sizeof buffer, &count), kDosOk);
  EXPECT_EQ(count, 0u);
  // A seek sets the position from the start of the file, beyond its end too.
  ASSERT_EQ(fs().Seek(id, 3), kDosOk);
  // Bytes 3 to 5 are the untouched "3" and the "ab" written before, which shows that the write
  // went to the shared position.
  ASSERT_EQ(fs().Read(id, buffer, 3, &count), kDosOk);
  EXPECT_EQ(std::string(buffer, count), "3ab");
  // Position 40 lies beyond the ten bytes. The seek itself succeeds, the read there gives nothing,
  // and the file does not grow: the content checked after the close still has ten characters.
  ASSERT_EQ(fs().Seek(id, 40), kDosOk);
  ASSERT_EQ(fs().Read(id, buffer, sizeof buffer, &count), kDosOk);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(fs().Seek(id, 0), kDosOk);
  ASSERT_EQ(fs().Write(id, "Z", 1, &count), kDosOk);
  ASSERT_EQ(fs().Close(id), kDosOk);
  EXPECT_EQ(Content("C:\\DATA.BIN"), "Z123ab6789");

  // Writing through a handle opened for reading is refused.
  ASSERT_EQ(fs().Open("C:\\DATA.BIN", OpenMode::kReadOnly, &id), kDosOk);
  EXPECT_EQ(fs().Write(id, "zz", 2, &count), kDosAccessDenied);
  // The count was 1 after the last write, so a refused write has to set it to 0 and not leave the
  // old value standing.
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(fs().Close(id), kDosOk);
  EXPECT_EQ(Content("C:\\DATA.BIN"), "Z123ab6789");

  // Create empties an existing file; create-new makes only new ones.
  ASSERT_EQ(fs().Open("C:\\Data.Bin", OpenMode::kCreate, &id), kDosOk);
  // The size is asked before anything is written or closed, so the open itself must have emptied
  // the file.
  ASSERT_EQ(fs().Size(id, &size), kDosOk);
  EXPECT_EQ(size, 0u);
  ASSERT_EQ(fs().Close(id), kDosOk);
  EXPECT_EQ(Content("C:\\DATA.BIN"), "");
  ASSERT_EQ(fs().Open("C:\\NEW.BIN", OpenMode::kCreateNew, &id), kDosOk);
  ASSERT_EQ(fs().Close(id), kDosOk);
  // DATA.BIN was emptied through the spelling Data.Bin and keeps the name it was made with.
  EXPECT_EQ(Names("C:"), Strings({"DATA.BIN", "NEW.BIN"}));
}

TEST_P(FileSystemContract, ClearReadOnlyMakesAFileWritableAgain) {
  Write("C:\\LOCKED.RA", "locked");
  MakeReadOnly("LOCKED.RA");
  EXPECT_EQ(fs().ClearReadOnly("C:\\locked.ra"), kDosOk);
  uint8_t attributes = 0;
  ASSERT_EQ(fs().GetAttributes("C:\\LOCKED.RA", &attributes), kDosOk);
  // Just the read-only flag goes; the archive flag stays.
  EXPECT_EQ(attributes, kAttrArchive);
  Write("C:\\LOCKED.RA", "written");
  EXPECT_EQ(Content("C:\\LOCKED.RA"), "written");
  // The file is writable by now. Clearing a flag that is not set counts as success, while a
  // missing file or directory is still an error.
  EXPECT_EQ(fs().ClearReadOnly("C:\\LOCKED.RA"), kDosOk);
  EXPECT_EQ(fs().ClearReadOnly("C:\\MISSING.RA"), kDosFileNotFound);
  EXPECT_EQ(fs().ClearReadOnly("C:\\NODIR\\FILES.RA"), kDosPathNotFound);
}

// Locks belong to an open file: two opens of one file hold two locks,
// which conflict as shared and exclusive locks do.
TEST_P(FileSystemContract, LocksOfTwoOpenFilesConflictUnlessBothAreShared) {
  Write("C:\\KELDRIX.LCK", "");
  struct Case {
    LockMode first;
    LockMode second;
    DosError error;
  };
  // Two shared locks are the one pair that can be held together. Mixed pairs are tried in both
  // orders, since either side may come first.
  const Case cases[] = {
      {LockMode::kShared, LockMode::kShared, kDosOk},
      {LockMode::kShared, LockMode::kExclusive, kDosLockViolation},
      {LockMode::kExclusive, LockMode::kShared, kDosLockViolation},
      {LockMode::kExclusive, LockMode::kExclusive, kDosLockViolation},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.first == LockMode::kShared ? "shared" : "exclusive") +
                       " then " + (c.second == LockMode::kShared ? "shared" : "exclusive");
    FileId holder = -1;
    FileId other = -1;
    // Both handles are opened for reading, so an exclusive lock may not depend on the right to
    // write. The second open uses another spelling, so the lock has to belong to the file and not
    // to the text of its name.
    ASSERT_EQ(fs().Open("C:\\KELDRIX.LCK", OpenMode::kReadOnly, &holder), kDosOk);
    ASSERT_EQ(fs().Open("C:\\keldrix.lck", OpenMode::kReadOnly, &other), kDosOk);
    EXPECT_EQ(fs().Lock(holder, c.first), kDosOk) << what;
    // The conflicting lock must answer at once. The holder is closed further down in this same
    // thread, so a call that waited for it would never return.
    EXPECT_EQ(fs().Lock(other, c.second), c.error) << what;
    // Closing the holder lets its lock go.
    EXPECT_EQ(fs().Close(holder), kDosOk);
    // In the refused rows this is a second try, which now succeeds. In the shared row the handle
    // already holds its lock, so asking again for the same mode must succeed as well.
    EXPECT_EQ(fs().Lock(other, c.second), kDosOk) << what;
    // This releases the second lock, so the next row starts with the file unlocked.
    EXPECT_EQ(fs().Close(other), kDosOk);
  }
  EXPECT_EQ(fs().Lock(12345, LockMode::kShared), kDosFileNotOpen);
}

// Gives the shared cases a memory file system to run on. The cases pass bare names such as
// "RDX.TMP" to the two helpers, which put them in the root of C:. Each host owns its file system,
// so nothing carries over from one host to the next.
class MemoryHost : public ContractHost {
 public:
  FileSystem& fs() override { return fs_; }
  void MakeReadOnly(const std::string& name) override {
    uint8_t attributes = 0;
    // The present attributes are read first and the flag is added to them, because the cases
    // expect a read-only file to keep its archive flag. A failed ASSERT leaves just this helper,
    // before any attribute is set, and the calling test goes on with the failure recorded.
    ASSERT_EQ(fs_.GetAttributes("C:\\" + name, &attributes), kDosOk) << name;
    fs_.SetAttributes("C:\\" + name, attributes | kAttrReadOnly);
  }
  // The target is given without a drive and becomes a full name here. The answer is true in every
  // case, so the link tests, which skip on false, run in full on this host.
  bool MakeLink(const std::string& name, const std::string& target) override {
    fs_.AddLink("C:\\" + name, "C:\\" + target);
    return true;
  }

 private:
  MemoryFileSystem fs_;
};

// The maker is a function and not a finished host, so a new, empty file system can be made
// whenever one is asked for. The last argument turns the host's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Memory, FileSystemContract,
                         ::testing::Values(ContractHostMaker{
                             "Memory", [] { return std::make_unique<MemoryHost>(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldrix::testing
