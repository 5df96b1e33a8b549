// The cases of the FileSystem contract about names: letter case,
// renames, erasures, searches, comparisons and read-only files.
#include "platform/file_system_contract.h"

namespace keldrix::testing {
namespace {

using Strings = std::vector<std::string>;

// Each step uses another letter case or slash, so every name has to be found by meaning and not by
// bytes. Making "c:/RA/Fdb" has to land inside the directory made as "C:\\Ra"; a second directory
// "RA" beside it would show up in the one-entry lists at the end.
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

// The first rename meets an existing FILES.RA: the entry keeps its name, although the call says
// "files.ra", and takes over the content "new". The lists compare spelling exactly, so they tell
// the two apart.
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

// Source and target are one entry here. A rename that cleared the target first would lose "areas",
// and one that treated the target as free would leave the name as Files.Ra.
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
  // The second erase shows that the name is really gone, and FILES.BAK that a name with the same
  // stem is not touched.
  EXPECT_EQ(fs().Erase("C:\\FILES.RA"), kDosFileNotFound);
  EXPECT_EQ(Names("C:"), Strings({"FILES.BAK"}));
}

// Byte order puts capitals before small letters: FdB10.Qvr follows FDB3.QVR because 'D' is less
// than 'd', and fdb2.qvr comes last. FDB.QVR leads because '.' is less than '1'.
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
    // The mask adds directories to the files and does not filter the files out: the same pattern
    // finds FDB3.QVR with kAttrDirectory and leaves it out with 0.
    uint8_t mask;
    DosError error;
    Strings names;
  };
  // A '?' stands for exactly one character, so FDB?.QVR passes over FDB.QVR and FdB10.Qvr. "*.*"
  // also takes names without a dot, such as SUB, while "*" takes no name with an extension. A
  // search that matches nothing in an existing directory succeeds with an empty list.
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
    // The list starts with an entry so that a search which appends, or which fails without
    // clearing the list, is noticed: the failing rows expect an empty list too.
    Strings names = {"left over"};
    EXPECT_EQ(fs().Find(c.pattern, c.mask, &names), c.error) << c.pattern;
    // The mask is widened to int because a uint8_t would be printed as a character.
    EXPECT_EQ(names, c.names) << c.pattern << " mask " << int{c.mask};
  }
}

// Both files hold "a", so equal content must not count as the same file. A name that leads to
// nothing is not the same as anything, not even as itself.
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
    // Asked the other way round as well, since the answer may not depend on the order of the
    // names.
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
  // The target's read-only state protects it from being replaced, though the source is writable.
  // Both contents are checked afterwards, since a refused rename must leave both files as they
  // were.
  EXPECT_EQ(fs().Rename("C:\\FILES.TMP", "C:\\LOCKED.RA"), kDosAccessDenied);
  EXPECT_EQ(Content("C:\\LOCKED.RA"), "locked");
  EXPECT_EQ(Content("C:\\FILES.TMP"), "replacement");
  // The permissions of a read-only file make a copy read-only too.
  ASSERT_EQ(fs().CopyPermissions("C:\\LOCKED.RA", "C:\\FILES.TMP"), kDosOk);
  uint8_t attributes = 0;
  ASSERT_EQ(fs().GetAttributes("C:\\FILES.TMP", &attributes), kDosOk);
  EXPECT_EQ(attributes, kAttrArchive | kAttrReadOnly);
}

}  // namespace
}  // namespace keldrix::testing
