// The cases of the FileSystem contract, run here on the memory file system;
// the host file systems run them from their own contract tests.
#include "platform/file_system_contract.h"

#include "support/memory_file_system.h"

namespace keldrix::testing {

void FileSystemContract::Write(std::string_view name, const std::string& content) {
  FileId id = 0;
  ASSERT_EQ(fs().Open(name, OpenMode::kCreate, &id), kDosOk) << name;
  size_t count = 0;
  EXPECT_EQ(fs().Write(id, content.data(), content.size(), &count), kDosOk) << name;
  EXPECT_EQ(count, content.size()) << name;
  EXPECT_EQ(fs().Close(id), kDosOk) << name;
}

std::optional<std::string> FileSystemContract::Content(std::string_view name) {
  FileId id = 0;
  if (fs().Open(name, OpenMode::kReadOnly, &id) != kDosOk) return std::nullopt;
  std::string content;
  char buffer[7];  // small, so that a read of several blocks is exercised
  for (;;) {
    size_t count = 0;
    EXPECT_EQ(fs().Read(id, buffer, sizeof buffer, &count), kDosOk) << name;
    if (count == 0) break;
    content.append(buffer, count);
  }
  EXPECT_EQ(fs().Close(id), kDosOk) << name;
  return content;
}

std::vector<std::string> FileSystemContract::Names(const std::string& directory) {
  std::vector<std::string> names;
  EXPECT_EQ(fs().Find(directory + "\\*.*", kAttrDirectory, &names), kDosOk) << directory;
  return names;
}

namespace {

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
  }
  return "?";
}

using Strings = std::vector<std::string>;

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
    if (error == kDosOk) {
      EXPECT_EQ(fs().Close(id), kDosOk);
    }
  }
  EXPECT_EQ(Content("C:\\READONLY.DAT"), "keep me");
  EXPECT_EQ(Content("C:\\FILES.RA"), "areas");
  EXPECT_EQ(Names("C:"), Strings({"FILES.RA", "RA", "READONLY.DAT"}));
  EXPECT_EQ(Names("C:\\RA"), Strings());
}

TEST_P(FileSystemContract, NameOperationsAnswerTheDosErrorOfEachFailure) {
  Write("C:\\FILES.RA", "areas");
  Write("C:\\FILES.TMP", "new areas");
  ASSERT_EQ(fs().MakeDirectory("C:\\RA"), kDosOk);
  Write("C:\\READONLY.DAT", "keep me");
  MakeReadOnly("READONLY.DAT");
  struct Case {
    const char* what;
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
  EXPECT_EQ(Names("C:"), Strings({"FILES.RA", "FILES.TMP", "RA", "READONLY.DAT"}));
  EXPECT_EQ(Content("C:\\READONLY.DAT"), "keep me");
  EXPECT_EQ(Content("C:\\FILES.TMP"), "new areas");
}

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

TEST_P(FileSystemContract, HandlesAnswerFileNotOpenOnceClosedOrUnknown) {
  FileId id = -1;
  ASSERT_EQ(fs().Open("C:\\A.DAT", OpenMode::kCreate, &id), kDosOk);
  ASSERT_EQ(fs().Close(id), kDosOk);
  char byte = 'x';
  size_t count = 0;
  uint64_t size = 0;
  for (FileId unknown : {id, FileId{-1}, FileId{0}, FileId{12345}}) {
    EXPECT_EQ(fs().Read(unknown, &byte, 1, &count), kDosFileNotOpen) << unknown;
    EXPECT_EQ(fs().Write(unknown, &byte, 1, &count), kDosFileNotOpen) << unknown;
    EXPECT_EQ(fs().Size(unknown, &size), kDosFileNotOpen) << unknown;
    EXPECT_EQ(fs().Seek(unknown, 0), kDosFileNotOpen) << unknown;
    EXPECT_EQ(fs().Sync(unknown), kDosFileNotOpen) << unknown;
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
  ASSERT_EQ(fs().Read(id, buffer, 3, &count), kDosOk);
  EXPECT_EQ(std::string(buffer, count), "3ab");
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
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(fs().Close(id), kDosOk);
  EXPECT_EQ(Content("C:\\DATA.BIN"), "Z123ab6789");

  // Create empties an existing file; create-new makes only new ones.
  ASSERT_EQ(fs().Open("C:\\Data.Bin", OpenMode::kCreate, &id), kDosOk);
  ASSERT_EQ(fs().Size(id, &size), kDosOk);
  EXPECT_EQ(size, 0u);
  ASSERT_EQ(fs().Close(id), kDosOk);
  EXPECT_EQ(Content("C:\\DATA.BIN"), "");
  ASSERT_EQ(fs().Open("C:\\NEW.BIN", OpenMode::kCreateNew, &id), kDosOk);
  ASSERT_EQ(fs().Close(id), kDosOk);
  EXPECT_EQ(Names("C:"), Strings({"DATA.BIN", "NEW.BIN"}));
}

TEST_P(FileSystemContract, NamesIgnoreCaseAndTakeEitherSlash) {
  ASSERT_EQ(fs().MakeDirectory("C:\\Ra"), kDosOk);
  ASSERT_EQ(fs().MakeDirectory("c:/RA/Fdb"), kDosOk);
  Write("C:\\ra\\FDB\\Fdb1.Hdr", "header");
  EXPECT_EQ(Content("c:/RA/fdb/FDB1.HDR"), "header");
  EXPECT_EQ(Content("C:\\RA\\FDB\\..\\FDB\\fdb1.hdr"), "header");
  EXPECT_EQ(Content("C:\\RA\\.\\FDB\\FDB1.HDR"), "header");
  // Names keep the spelling they were made with.
  EXPECT_EQ(Names("C:"), Strings({"Ra"}));
  EXPECT_EQ(Names("C:\\RA"), Strings({"Fdb"}));
  EXPECT_EQ(Names("C:\\RA\\FDB"), Strings({"Fdb1.Hdr"}));
}

TEST_P(FileSystemContract, RenameReplacesTheTargetAndKeepsItsSpelling) {
  ASSERT_EQ(fs().MakeDirectory("C:\\RA"), kDosOk);
  Write("C:\\RA\\FILES.RA", "old");
  Write("C:\\RA\\files.tmp", "new");
  ASSERT_EQ(fs().Rename("C:\\ra\\FILES.TMP", "C:\\ra\\files.ra"), kDosOk);
  EXPECT_EQ(Names("C:\\RA"), Strings({"FILES.RA"}));
  EXPECT_EQ(Content("C:\\RA\\FILES.RA"), "new");
  // A name that stood for nothing takes the spelling it is given.
  ASSERT_EQ(fs().Rename("C:\\RA\\FILES.RA", "C:\\RA\\Files.Bak"), kDosOk);
  EXPECT_EQ(Names("C:\\RA"), Strings({"Files.Bak"}));
}

TEST_P(FileSystemContract, RenameOfAFileToItselfInAnotherSpellingChangesNothing) {
  Write("C:\\FILES.RA", "areas");
  EXPECT_EQ(fs().Rename("C:\\files.ra", "C:\\Files.Ra"), kDosOk);
  EXPECT_EQ(Names("C:"), Strings({"FILES.RA"}));
  EXPECT_EQ(Content("C:\\FILES.RA"), "areas");
}

TEST_P(FileSystemContract, EraseRemovesAFileAndNothingElse) {
  Write("C:\\FILES.RA", "areas");
  Write("C:\\FILES.BAK", "old areas");
  ASSERT_EQ(fs().Erase("C:\\files.ra"), kDosOk);
  EXPECT_EQ(Content("C:\\FILES.RA"), std::nullopt);
  EXPECT_EQ(fs().Erase("C:\\FILES.RA"), kDosFileNotFound);
  EXPECT_EQ(Names("C:"), Strings({"FILES.BAK"}));
}

TEST_P(FileSystemContract, FindListsMatchingEntriesInByteOrder) {
  ASSERT_EQ(fs().MakeDirectory("C:\\RA"), kDosOk);
  ASSERT_EQ(fs().MakeDirectory("C:\\RA\\FDB3.QVR"), kDosOk);  // a directory that matches
  ASSERT_EQ(fs().MakeDirectory("C:\\RA\\SUB"), kDosOk);
  for (const char* name :
       {"FDB1.QVR", "fdb2.qvr", "FdB10.Qvr", "FDB1.HDR", "XFDB1.QVR", "FDB.QVR"}) {
    Write(std::string("C:\\RA\\") + name, "");
  }
  struct Case {
    const char* pattern;
    uint8_t mask;
    DosError error;
    Strings names;
  };
  const Case cases[] = {
      {"C:\\RA\\FDB*.QVR", 0, kDosOk, {"FDB.QVR", "FDB1.QVR", "FdB10.Qvr", "fdb2.qvr"}},
      {"C:\\ra\\fdb*.qvr", 0, kDosOk, {"FDB.QVR", "FDB1.QVR", "FdB10.Qvr", "fdb2.qvr"}},
      {"C:\\RA\\FDB*.QVR",
       kAttrDirectory,
       kDosOk,
       {"FDB.QVR", "FDB1.QVR", "FDB3.QVR", "FdB10.Qvr", "fdb2.qvr"}},
      {"C:\\RA\\FDB?.QVR", 0, kDosOk, {"FDB1.QVR", "fdb2.qvr"}},
      {"C:\\RA\\FDB1.*", 0, kDosOk, {"FDB1.HDR", "FDB1.QVR"}},
      {"C:\\RA\\fdb1.hdr", 0, kDosOk, {"FDB1.HDR"}},
      {"C:\\RA\\*.*",
       kAttrDirectory,
       kDosOk,
       {"FDB.QVR", "FDB1.HDR", "FDB1.QVR", "FDB3.QVR", "FdB10.Qvr", "SUB", "XFDB1.QVR",
        "fdb2.qvr"}},
      {"C:\\RA\\*", kAttrDirectory, kDosOk, {"SUB"}},
      {"C:\\RA\\*.TXT", kAttrAny, kDosOk, {}},
      {"C:\\*.*", kAttrDirectory, kDosOk, {"RA"}},
      {"C:*.*", kAttrDirectory, kDosOk, {"RA"}},
      {"C:\\*.*", 0, kDosOk, {}},
      {"C:\\NODIR\\FDB*.QVR", 0, kDosPathNotFound, {}},
      {"C:\\RA\\FDB1.QVR\\*.*", 0, kDosPathNotFound, {}},
      {"Q:\\FDB*.QVR", 0, kDosPathNotFound, {}},
  };
  for (const Case& c : cases) {
    Strings names = {"left over"};
    EXPECT_EQ(fs().Find(c.pattern, c.mask, &names), c.error) << c.pattern;
    EXPECT_EQ(names, c.names) << c.pattern << " mask " << int{c.mask};
  }
}

TEST_P(FileSystemContract, SameFileComparesWhatTheNamesLeadTo) {
  ASSERT_EQ(fs().MakeDirectory("C:\\RA"), kDosOk);
  Write("C:\\RA\\FILES.RA", "a");
  Write("C:\\RA\\FILES.BAK", "a");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"C:\\RA\\FILES.RA", "C:\\RA\\FILES.RA", true},
      {"C:\\RA\\FILES.RA", "c:/ra/files.ra", true},
      {"C:\\RA\\FILES.RA", "C:\\RA\\..\\Ra\\Files.Ra", true},
      {"C:\\RA", "C:\\ra\\.", true},
      {"C:\\RA\\FILES.RA", "C:\\RA\\FILES.BAK", false},
      {"C:\\RA\\FILES.RA", "C:\\RA\\MISSING.RA", false},
      {"C:\\RA\\MISSING.RA", "C:\\RA\\MISSING.RA", false},
      {"C:\\RA\\FILES.RA", "Q:\\RA\\FILES.RA", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fs().SameFile(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(fs().SameFile(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

TEST_P(FileSystemContract, AReadOnlyFileIsKeptUntilItMayBeWrittenAgain) {
  Write("C:\\LOCKED.RA", "locked");
  Write("C:\\FILES.TMP", "replacement");
  MakeReadOnly("LOCKED.RA");
  FileId id = -1;
  EXPECT_EQ(fs().Open("C:\\LOCKED.RA", OpenMode::kReadWrite, &id), kDosAccessDenied);
  EXPECT_EQ(fs().Open("C:\\LOCKED.RA", OpenMode::kCreate, &id), kDosAccessDenied);
  EXPECT_EQ(fs().Erase("C:\\LOCKED.RA"), kDosAccessDenied);
  EXPECT_EQ(fs().Rename("C:\\FILES.TMP", "C:\\LOCKED.RA"), kDosAccessDenied);
  EXPECT_EQ(Content("C:\\LOCKED.RA"), "locked");
  EXPECT_EQ(Content("C:\\FILES.TMP"), "replacement");
  // The permissions of a read-only file make a copy read-only too.
  ASSERT_EQ(fs().CopyPermissions("C:\\LOCKED.RA", "C:\\FILES.TMP"), kDosOk);
  uint8_t attributes = 0;
  ASSERT_EQ(fs().GetAttributes("C:\\FILES.TMP", &attributes), kDosOk);
  EXPECT_EQ(attributes, kAttrArchive | kAttrReadOnly);
}

TEST_P(FileSystemContract, ClearReadOnlyMakesAFileWritableAgain) {
  Write("C:\\LOCKED.RA", "locked");
  MakeReadOnly("LOCKED.RA");
  EXPECT_EQ(fs().ClearReadOnly("C:\\locked.ra"), kDosOk);
  uint8_t attributes = 0;
  ASSERT_EQ(fs().GetAttributes("C:\\LOCKED.RA", &attributes), kDosOk);
  EXPECT_EQ(attributes, kAttrArchive);
  Write("C:\\LOCKED.RA", "written");
  EXPECT_EQ(Content("C:\\LOCKED.RA"), "written");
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
    ASSERT_EQ(fs().Open("C:\\KELDRIX.LCK", OpenMode::kReadOnly, &holder), kDosOk);
    ASSERT_EQ(fs().Open("C:\\keldrix.lck", OpenMode::kReadOnly, &other), kDosOk);
    EXPECT_EQ(fs().Lock(holder, c.first), kDosOk) << what;
    EXPECT_EQ(fs().Lock(other, c.second), c.error) << what;
    // Closing the holder lets its lock go.
    EXPECT_EQ(fs().Close(holder), kDosOk);
    EXPECT_EQ(fs().Lock(other, c.second), kDosOk) << what;
    EXPECT_EQ(fs().Close(other), kDosOk);
  }
  EXPECT_EQ(fs().Lock(12345, LockMode::kShared), kDosFileNotOpen);
}

class MemoryHost : public ContractHost {
 public:
  FileSystem& fs() override { return fs_; }
  void MakeReadOnly(const std::string& name) override {
    uint8_t attributes = 0;
    ASSERT_EQ(fs_.GetAttributes("C:\\" + name, &attributes), kDosOk) << name;
    fs_.SetAttributes("C:\\" + name, attributes | kAttrReadOnly);
  }

 private:
  MemoryFileSystem fs_;
};

INSTANTIATE_TEST_SUITE_P(Memory, FileSystemContract,
                         ::testing::Values(ContractHostMaker{
                             "Memory", [] { return std::make_unique<MemoryHost>(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldrix::testing
