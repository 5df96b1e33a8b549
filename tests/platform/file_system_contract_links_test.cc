// The cases of the FileSystem contract about a name that holds something
// else than a file the program made: a file is made anew only where the name
// holds nothing, never through a link, and an entry is erased by its name.
#include "platform/file_system_contract.h"

namespace keldrix::testing {
namespace {

using Strings = std::vector<std::string>;

// What a link leads to: a file outside with content, nothing, or a directory.
struct LinkCase {
  const char* what;
  const char* target;
  const char* content;  // the target file's content; nullptr for none
  bool directory;
};

const LinkCase kLinkCases[] = {
    {"a link to a file", "OUTSIDE.DAT", "keep me", false},
    {"a link that leads nowhere", "GONE.DAT", nullptr, false},
    {"a link to a directory", "SECRET", nullptr, true},
};

TEST_P(FileSystemContract, NoFileIsMadeAnewThroughALinkAndErasingOneKeepsItsTarget) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.what);
    if (c.content != nullptr) Write(std::string("C:\\") + c.target, c.content);
    if (c.directory) {
      ASSERT_EQ(fs().MakeDirectory(std::string("C:\\") + c.target), kDosOk);
    }
    if (!MakeLink("files.tmp", c.target)) {
      GTEST_SKIP() << "this host makes no symbolic links";
    }

    std::string target;
    ASSERT_EQ(fs().LinkTarget("C:\\files.tmp", &target), kDosOk);
    EXPECT_NE(target.find(c.target), std::string::npos) << target;
    FileId id = 0;
    EXPECT_EQ(fs().Open("C:\\files.tmp", OpenMode::kCreateNew, &id), kDosAccessDenied);

    EXPECT_EQ(fs().EraseEntry("C:\\files.tmp"), kDosOk);
    EXPECT_EQ(fs().LinkTarget("C:\\files.tmp", &target), kDosFileNotFound);
    EXPECT_EQ(Names("C:"), Strings(c.content != nullptr || c.directory ? 1 : 0, c.target));
    if (c.content != nullptr) {
      EXPECT_EQ(Content(std::string("C:\\") + c.target), c.content);
    }
    EntryKind kind = EntryKind::kOther;
    if (c.directory) {
      EXPECT_EQ(fs().GetEntryKind(std::string("C:\\") + c.target, &kind), kDosOk);
      EXPECT_EQ(kind, EntryKind::kDirectory);
    }

    // The name holds nothing now: the file is made there, and only there.
    ASSERT_EQ(fs().Open("C:\\files.tmp", OpenMode::kCreateNew, &id), kDosOk);
    size_t count = 0;
    EXPECT_EQ(fs().Write(id, "new", 3, &count), kDosOk);
    EXPECT_EQ(fs().Close(id), kDosOk);
    EXPECT_EQ(Content("C:\\files.tmp"), "new");
    if (c.content != nullptr) {
      EXPECT_EQ(Content(std::string("C:\\") + c.target), c.content);
    }
    if (c.content == nullptr && !c.directory) {
      EXPECT_EQ(fs().GetEntryKind(std::string("C:\\") + c.target, &kind), kDosFileNotFound);
    }
    EXPECT_EQ(fs().LinkTarget("C:\\files.tmp", &target), kDosOk);
    EXPECT_EQ(target, "");

    EXPECT_EQ(fs().EraseEntry("C:\\files.tmp"), kDosOk);
    if (c.content != nullptr) {
      EXPECT_EQ(fs().Erase(std::string("C:\\") + c.target), kDosOk);
    }
  }
}

TEST_P(FileSystemContract, EraseEntryErasesAFileWhateverItsModeAndNoDirectory) {
  Write("C:\\files.tmp", "left");
  Write("C:\\RDX.TMP", "left");
  MakeReadOnly("RDX.TMP");
  ASSERT_EQ(fs().MakeDirectory("C:\\RDX.OLD"), kDosOk);
  struct Case {
    const char* name;
    DosError error;
  };
  const Case cases[] = {
      {"C:\\files.tmp", kDosOk},
      {"C:\\rdx.tmp", kDosOk},
      {"C:\\rdx.old", kDosAccessDenied},
      {"C:\\MISSING.TMP", kDosFileNotFound},
      {"C:\\NODIR\\FILES.TMP", kDosPathNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(fs().EraseEntry(c.name), c.error) << c.name;
  EXPECT_EQ(Names("C:"), Strings{"RDX.OLD"});
  std::string target = "?";
  EXPECT_EQ(fs().LinkTarget("C:\\RDX.OLD", &target), kDosOk);
  EXPECT_EQ(target, "");
  EXPECT_EQ(fs().LinkTarget("C:\\RDX.TMP", &target), kDosFileNotFound);
}

}  // namespace
}  // namespace keldrix::testing
