// The Windows file system on a real temporary directory (under Wine in
// scripts/windows): drive mapping, letter case, code page 437 names; the
// DOS error numbers every file system answers alike are in the FileSystem contract.
#include "platform/windows_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ops/board.h"
#include "ops/board_drive.h"
#include "platform/cp437.h"
#include "platform/system.h"
#include "support/screen_console.h"

namespace keldrix {
namespace {

namespace fs = std::filesystem;

// A temporary directory tree; drive X: is its subdirectory "c".
class WindowsFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("keldrix-fs-" + std::to_string(random()));
    fs::create_directories(root_ / "c" / "RA" / "FDB");
    ASSERT_TRUE(WideToCp437(Host("").wstring(), &drive_dir_));
    env_ = {{"KELDRIX_DRIVE_X", drive_dir_}};
    system_ = MakeFileSystem(env_);
    WriteHost("RA/FILES.RA", "records");
  }

  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(root_, ignored);
  }

  // A path below the directory of drive X:.
  fs::path Host(const std::string& relative) const {
    return relative.empty() ? root_ / "c" : root_ / "c" / fs::path(relative).make_preferred();
  }
  void WriteHost(const std::string& relative, const std::string& content) const {
    std::ofstream(Host(relative), std::ios::binary) << content;
  }
  std::string ReadHost(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The entries of a host directory, as spelled on disk.
  std::vector<std::wstring> HostList(const std::string& relative) const {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(Host(relative))) {
      names.push_back(entry.path().filename().wstring());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  void MakeReadOnly(const std::string& relative) const {
    ASSERT_NE(SetFileAttributesW(Host(relative).c_str(), FILE_ATTRIBUTE_READONLY), 0);
  }

  FileSystem& Fs() { return *system_; }

  // The whole content of a file read through the file system.
  std::string ReadAll(std::string_view name) {
    FileId id = 0;
    EXPECT_EQ(Fs().Open(name, OpenMode::kReadOnly, &id), kDosOk) << name;
    std::string content;
    char buffer[16];
    size_t count = 0;
    while (Fs().Read(id, buffer, sizeof buffer, &count) == kDosOk && count > 0) {
      content.append(buffer, count);
    }
    EXPECT_EQ(Fs().Close(id), kDosOk);
    return content;
  }

  void Create(std::string_view name, const std::string& content) {
    FileId id = 0;
    ASSERT_EQ(Fs().Open(name, OpenMode::kCreate, &id), kDosOk) << name;
    size_t count = 0;
    ASSERT_EQ(Fs().Write(id, content.data(), content.size(), &count), kDosOk);
    ASSERT_EQ(count, content.size());
    ASSERT_EQ(Fs().Close(id), kDosOk);
  }

  fs::path root_;
  std::string drive_dir_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<FileSystem> system_;
};

// A drive letter that names no drive on this machine.
char MissingDrive() {
  DWORD drives = GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) return letter;
  }
  return 0;
}

TEST_F(WindowsFileSystemTest, MappedDriveLeadsToItsDirectoryWhateverTheSpelling) {
  EXPECT_EQ(ReadAll("X:\\RA\\FILES.RA"), "records");
  EXPECT_EQ(ReadAll("x:/ra/files.ra"), "records");
  EXPECT_EQ(ReadAll("X:\\Ra\\Fdb\\..\\FiLeS.rA"), "records");
  // ".." never leaves the directory the drive is mapped to.
  EXPECT_EQ(ReadAll("X:\\..\\..\\RA\\FILES.RA"), "records");
  // The lower-case variable maps the letter too.
  auto lower = MakeFileSystem({{"KELDRIX_DRIVE_x", drive_dir_}});
  uint8_t attributes = 0;
  EXPECT_EQ(lower->GetAttributes("X:\\RA\\FILES.RA", &attributes), kDosOk);
}

TEST_F(WindowsFileSystemTest, NativeDriveLettersAndPathsNeedNoMapping) {
  std::string native;
  ASSERT_TRUE(WideToCp437(Host("RA/FILES.RA").wstring(), &native));
  EXPECT_EQ(ReadAll(native), "records");
  char missing = MissingDrive();
  ASSERT_NE(missing, 0);
  FileId id = 0;
  EXPECT_EQ(Fs().Open(std::string(1, missing) + ":\\RA\\FILES.RA", OpenMode::kReadOnly, &id),
            kDosPathNotFound);
  // A mapping takes a letter elsewhere, even one that names no drive.
  auto mapped = MakeFileSystem({{std::string("KELDRIX_DRIVE_") + missing, drive_dir_}});
  uint8_t attributes = 0;
  EXPECT_EQ(mapped->GetAttributes(std::string(1, missing) + ":\\RA\\FILES.RA", &attributes),
            kDosOk);
  // So a missing drive is said to be missing, not to want a mapping.
  const std::string letter(1, missing);
  ScreenConsole console;
  Board board(console, Fs());
  EXPECT_EQ(UnmappedDriveReason(board, letter + ":\\RA\\FILES.RA"),
            "drive " + letter + ": does not exist (KELDRIX_DRIVE_" + letter +
                " maps it to a directory, if wanted)");
  Board mapped_board(console, *mapped);
  EXPECT_EQ(UnmappedDriveReason(mapped_board, letter + ":\\RA\\FILES.RA"), "");
}

TEST_F(WindowsFileSystemTest, CreatedNamesAreSpelledAsTheProgramSpellsThem) {
  Create("X:\\ra\\MixedCase.Dat", "x");
  ASSERT_EQ(Fs().MakeDirectory("X:\\RA\\FDB\\NewDir"), kDosOk);
  std::vector<std::wstring> expected = {L"FILES.RA", L"FDB", L"MixedCase.Dat"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(HostList("RA"), expected);
  EXPECT_EQ(HostList("RA/FDB"), std::vector<std::wstring>{L"NewDir"});
  // Emptied again under another spelling: still one file, with its first name.
  Create("X:\\RA\\MIXEDCASE.DAT", "yz");
  EXPECT_EQ(HostList("RA"), expected);
  EXPECT_EQ(ReadHost("RA/MixedCase.Dat"), "yz");
}

TEST_F(WindowsFileSystemTest, CodePage437NamesAreTheirUnicodeCharacters) {
  // 0x84 is "ä" and 0xE1 "ß" in code page 437.
  Create("X:\\RA\\\x84rger\xE1.txt", "umlaut");
  EXPECT_EQ(HostList("RA").back(), L"\u00e4rger\u00df.txt");
  std::vector<std::string> names;
  ASSERT_EQ(Fs().Find("X:\\RA\\*.TXT", kAttrAny, &names), kDosOk);
  EXPECT_EQ(names, std::vector<std::string>{"\x84rger\xE1.txt"});
}

// The board's lock file, opened held: another program can neither rename
// nor erase it while a run holds it, so a second run finds it locked where
// the first holds it; closed, it can again.
TEST_F(WindowsFileSystemTest, AFileOpenedHeldCanBeNeitherRenamedNorErasedByAnotherProgram) {
  WriteHost("RA/keldrix.lck", "");
  for (OpenMode mode : {OpenMode::kReadOnly, OpenMode::kCreateNew}) {
    if (mode == OpenMode::kCreateNew) fs::remove(Host("RA/keldrix.lck"));
    FileId id = 0;
    ASSERT_EQ(Fs().OpenHeld("X:\\RA\\keldrix.lck", mode, &id), kDosOk);
    std::wstring lock = Host("RA/keldrix.lck").wstring();
    std::wstring moved = Host("RA/moved.lck").wstring();
    EXPECT_EQ(MoveFileW(lock.c_str(), moved.c_str()), 0);
    EXPECT_EQ(DeleteFileW(lock.c_str()), 0);
    EXPECT_TRUE(fs::exists(Host("RA/keldrix.lck")));
    ASSERT_EQ(Fs().Close(id), kDosOk);
    EXPECT_NE(MoveFileW(lock.c_str(), moved.c_str()), 0);
    EXPECT_NE(MoveFileW(moved.c_str(), lock.c_str()), 0);
  }
  // A file opened as any other keeps being replaceable.
  FileId id = 0;
  ASSERT_EQ(Fs().Open("X:\\RA\\FILES.RA", OpenMode::kReadOnly, &id), kDosOk);
  std::wstring files_ra = Host("RA/FILES.RA").wstring();
  std::wstring moved = Host("RA/moved.ra").wstring();
  EXPECT_NE(MoveFileW(files_ra.c_str(), moved.c_str()), 0);
  Fs().Close(id);
}

// Another program's opening of a file, as the BBS under an emulator holds
// it: `share` is what it lets others do meanwhile.
class ForeignHold {
 public:
  ForeignHold(const std::filesystem::path& path, DWORD share)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~ForeignHold() { Release(); }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (held()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// A file another program holds open without sharing its deletion can be
// neither renamed nor replaced: TestRename says so beforehand, and the
// rename itself, the erasure and an opening the hold refuses answer the
// sharing violation, not access denied. A hold that shares everything, and
// this program's own openings, stand in no rename's way.
TEST_F(WindowsFileSystemTest, AFileAnotherProgramHoldsIsToldAsHeld) {
  WriteHost("RA/files.tmp", "new");
  constexpr DWORD kNoDeletion = FILE_SHARE_READ | FILE_SHARE_WRITE;
  {
    ForeignHold bbs(Host("RA/FILES.RA"), kNoDeletion);
    ASSERT_TRUE(bbs.held());
    EXPECT_EQ(Fs().TestRename("X:\\RA\\FILES.RA"), kDosSharingViolation);
    EXPECT_EQ(Fs().Rename("X:\\RA\\FILES.RA", "X:\\RA\\FILESRA.QVR"), kDosSharingViolation);
    EXPECT_EQ(Fs().Rename("X:\\RA\\files.tmp", "X:\\RA\\FILES.RA"), kDosSharingViolation);
    EXPECT_EQ(Fs().Erase("X:\\RA\\FILES.RA"), kDosSharingViolation);
    // Read and written beside the hold, which shares both.
    EXPECT_EQ(ReadAll("X:\\RA\\FILES.RA"), "records");
    EXPECT_EQ(Fs().TestRename("X:\\RA\\files.tmp"), kDosOk);
    bbs.Release();
    EXPECT_EQ(Fs().TestRename("X:\\RA\\FILES.RA"), kDosOk);
  }
  {
    ForeignHold exclusive(Host("RA/FILES.RA"), 0);
    ASSERT_TRUE(exclusive.held());
    FileId id = 0;
    EXPECT_EQ(Fs().Open("X:\\RA\\FILES.RA", OpenMode::kReadOnly, &id), kDosSharingViolation);
    EXPECT_EQ(Fs().TestRename("X:\\RA\\FILES.RA"), kDosSharingViolation);
  }
  {
    ForeignHold sharing(Host("RA/FILES.RA"), kNoDeletion | FILE_SHARE_DELETE);
    ASSERT_TRUE(sharing.held());
    EXPECT_EQ(Fs().TestRename("X:\\RA\\FILES.RA"), kDosOk);
  }
  FileId own = 0;
  ASSERT_EQ(Fs().Open("X:\\RA\\FILES.RA", OpenMode::kReadWrite, &own), kDosOk);
  EXPECT_EQ(Fs().TestRename("X:\\RA\\FILES.RA"), kDosOk);
  EXPECT_EQ(Fs().Close(own), kDosOk);
  EXPECT_EQ(Fs().TestRename("X:\\RA\\NOFILE.RA"), kDosFileNotFound);
  EXPECT_EQ(Fs().TestRename("X:\\RA\\FDB"), kDosAccessDenied);
  EXPECT_EQ(ReadHost("RA/FILES.RA"), "records");
  EXPECT_EQ(ReadHost("RA/files.tmp"), "new");
}

// A second name of a file is the file itself: what is written through one
// name is read through the other, and a rename over the first leaves the
// second holding the old content (the backups of USE and MAKE).
TEST_F(WindowsFileSystemTest, LinkGivesAFileASecondName) {
  ASSERT_EQ(Fs().Link("X:\\RA\\FILES.RA", "x:\\ra\\FILESRA.BAK"), kDosOk);
  EXPECT_TRUE(Fs().SameFile("X:\\RA\\FILES.RA", "X:\\RA\\FILESRA.BAK"));
  std::vector<std::wstring> expected = {L"FDB", L"FILES.RA", L"FILESRA.BAK"};
  EXPECT_EQ(HostList("RA"), expected);
  FileId id = 0;
  ASSERT_EQ(Fs().Open("X:\\RA\\FILES.RA", OpenMode::kReadWrite, &id), kDosOk);
  size_t count = 0;
  ASSERT_EQ(Fs().Write(id, "R", 1, &count), kDosOk);
  ASSERT_EQ(Fs().Close(id), kDosOk);
  EXPECT_EQ(ReadHost("RA/FILESRA.BAK"), "Records");
  WriteHost("RA/files.tmp", "new");
  ASSERT_EQ(Fs().Rename("X:\\RA\\files.tmp", "X:\\RA\\FILES.RA"), kDosOk);
  EXPECT_EQ(ReadHost("RA/FILESRA.BAK"), "Records");
  EXPECT_FALSE(Fs().SameFile("X:\\RA\\FILES.RA", "X:\\RA\\FILESRA.BAK"));
  // The second name must be free, the first a file.
  EXPECT_EQ(Fs().Link("X:\\RA\\FILES.RA", "X:\\RA\\FILESRA.BAK"), kDosAccessDenied);
  EXPECT_EQ(Fs().Link("X:\\RA\\FDB", "X:\\RA\\FDB.BAK"), kDosAccessDenied);
  EXPECT_EQ(Fs().Link("X:\\RA\\NOFILE.RA", "X:\\RA\\NOFILE.BAK"), kDosFileNotFound);
  EXPECT_EQ(Fs().Link("X:\\RA\\FILES.RA", "X:\\RA\\NODIR\\FILES.BAK"), kDosPathNotFound);
  EXPECT_EQ(ReadHost("RA/FILESRA.BAK"), "Records");
}

// CHECK's question whether a file or directory may be written: a read-only
// file may not; a directory's read-only attribute, which Windows ignores,
// and another program's hold on a file change nothing.
TEST_F(WindowsFileSystemTest, MayWriteAsksTheAttributeOfFilesAndTheAccessOfBoth) {
  WriteHost("RA/LOCKED.RA", "locked");
  MakeReadOnly("RA/LOCKED.RA");
  ASSERT_NE(SetFileAttributesW(Host("RA/FDB").c_str(), FILE_ATTRIBUTE_READONLY), 0);
  ForeignHold bbs(Host("RA/FILES.RA"), 0);
  ASSERT_TRUE(bbs.held());
  struct Case {
    const char* name;
    bool writable;
  };
  for (const Case& c : {Case{"X:\\RA\\FILES.RA", true}, Case{"X:\\RA\\LOCKED.RA", false},
                        Case{"X:\\RA\\FDB", true}, Case{"X:\\RA", true}, Case{"X:\\", true}}) {
    bool writable = !c.writable;
    EXPECT_EQ(Fs().MayWrite(c.name, &writable), kDosOk) << c.name;
    EXPECT_EQ(writable, c.writable) << c.name;
  }
  bool writable = true;
  EXPECT_EQ(Fs().MayWrite("X:\\RA\\NOFILE.RA", &writable), kDosFileNotFound);
  EXPECT_FALSE(writable);
}

TEST_F(WindowsFileSystemTest, ReadOnlyFilesCanBeReadButNotChanged) {
  WriteHost("RA/LOCKED.RA", "locked");
  WriteHost("RA/FILES.TMP", "new");
  MakeReadOnly("RA/LOCKED.RA");
  FileId id = 0;
  EXPECT_EQ(Fs().Open("X:\\RA\\LOCKED.RA", OpenMode::kReadWrite, &id), kDosAccessDenied);
  EXPECT_EQ(Fs().Open("X:\\RA\\LOCKED.RA", OpenMode::kCreate, &id), kDosAccessDenied);
  EXPECT_EQ(Fs().Erase("X:\\RA\\LOCKED.RA"), kDosAccessDenied);
  EXPECT_EQ(Fs().Rename("X:\\RA\\FILES.TMP", "X:\\RA\\LOCKED.RA"), kDosAccessDenied);
  EXPECT_EQ(ReadHost("RA/LOCKED.RA"), "locked");
  EXPECT_EQ(ReadAll("X:\\RA\\LOCKED.RA"), "locked");
  uint8_t attributes = 0;
  ASSERT_EQ(Fs().GetAttributes("X:\\RA\\LOCKED.RA", &attributes), kDosOk);
  EXPECT_EQ(attributes & (kAttrReadOnly | kAttrDirectory), kAttrReadOnly);
  // A file opened for reading takes no writes.
  ASSERT_EQ(Fs().Open("X:\\RA\\FILES.RA", OpenMode::kReadOnly, &id), kDosOk);
  size_t count = 1;
  EXPECT_EQ(Fs().Write(id, "x", 1, &count), kDosAccessDenied);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(Fs().Close(id), kDosOk);
}

TEST_F(WindowsFileSystemTest, ReadsWritesAndSizesAFile) {
  FileId id = 0;
  ASSERT_EQ(Fs().Open("X:\\RA\\FILES.RA", OpenMode::kReadWrite, &id), kDosOk);
  uint64_t size = 0;
  ASSERT_EQ(Fs().Size(id, &size), kDosOk);
  EXPECT_EQ(size, 7u);
  char buffer[4];
  size_t count = 0;
  ASSERT_EQ(Fs().Read(id, buffer, sizeof buffer, &count), kDosOk);
  EXPECT_EQ(std::string(buffer, count), "reco");
  // Written at the file position, after what was read.
  ASSERT_EQ(Fs().Write(id, "RDS!", 4, &count), kDosOk);
  EXPECT_EQ(count, 4u);
  ASSERT_EQ(Fs().Read(id, buffer, sizeof buffer, &count), kDosOk);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(Fs().Size(id, &size), kDosOk);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(Fs().Sync(id), kDosOk);
  EXPECT_EQ(Fs().Close(id), kDosOk);
  EXPECT_EQ(ReadHost("RA/FILES.RA"), "recoRDS!");
}

TEST_F(WindowsFileSystemTest, RenameReplacesAFileEvenWhileItIsOpen) {
  WriteHost("RA/files.tmp", "new records");
  FileId held = 0;
  ASSERT_EQ(Fs().Open("X:\\RA\\FILES.RA", OpenMode::kReadOnly, &held), kDosOk);
  EXPECT_EQ(Fs().Rename("X:\\RA\\FILES.TMP", "x:\\ra\\files.ra"), kDosOk);
  // The open file reads on as it was (Windows 10 on NTFS); where Windows
  // cannot replace an open file (Wine), the handle was let go for it. It
  // never reads the new content.
  char buffer[16];
  size_t count = 0;
  int read = Fs().Read(held, buffer, sizeof buffer, &count);
  if (read == kDosOk) {
    EXPECT_EQ(std::string(buffer, count), "records");
  } else {
    EXPECT_EQ(read, kDosFileNotOpen);
  }
  EXPECT_EQ(Fs().Close(held), kDosOk);
  EXPECT_EQ(Fs().Close(held), kDosFileNotOpen);
  EXPECT_EQ(ReadAll("X:\\RA\\FILES.RA"), "new records");
  uint8_t attributes = 0;
  EXPECT_EQ(Fs().GetAttributes("X:\\RA\\FILES.TMP", &attributes), kDosFileNotFound);
  // A file that is held open can be renamed and erased as well.
  ASSERT_EQ(Fs().Open("X:\\RA\\FILES.RA", OpenMode::kReadWrite, &held), kDosOk);
  EXPECT_EQ(Fs().Rename("X:\\RA\\FILES.RA", "X:\\RA\\FILESRA.QVR"), kDosOk);
  EXPECT_EQ(Fs().Erase("X:\\RA\\FILESRA.QVR"), kDosOk);
  EXPECT_EQ(Fs().Close(held), kDosOk);
  EXPECT_EQ(HostList("RA"), std::vector<std::wstring>{L"FDB"});
}

TEST_F(WindowsFileSystemTest, RenameToAnotherSpellingOfTheSameFileChangesNothing) {
  EXPECT_EQ(Fs().Rename("X:\\RA\\FILES.RA", "X:\\ra\\files.ra"), kDosOk);
  std::vector<std::wstring> expected = {L"FDB", L"FILES.RA"};
  EXPECT_EQ(HostList("RA"), expected);
  EXPECT_EQ(ReadHost("RA/FILES.RA"), "records");
}

TEST_F(WindowsFileSystemTest, FindMatchesDosWildcardsAndTheAttributeMask) {
  for (const char* name : {"FDB1.QVR", "fdb22.qvr", "FDB3.HDR", "XFDB1.QVR", "FDB4"}) {
    WriteHost(std::string("RA/FDB/") + name, "");
  }
  fs::create_directory(Host("RA/FDB/FDB9.QVR"));
  std::vector<std::string> names;
  ASSERT_EQ(Fs().Find("x:\\ra\\fdb\\FDB*.QVR", kAttrAny, &names), kDosOk);
  EXPECT_EQ(names, (std::vector<std::string>{"FDB1.QVR", "FDB9.QVR", "fdb22.qvr"}));
  ASSERT_EQ(Fs().Find("X:\\RA\\FDB\\FDB*.QVR", kAttrArchive, &names), kDosOk);
  EXPECT_EQ(names, (std::vector<std::string>{"FDB1.QVR", "fdb22.qvr"}));
  ASSERT_EQ(Fs().Find("X:\\RA\\FDB\\FDB?.*", kAttrArchive, &names), kDosOk);
  EXPECT_EQ(names, (std::vector<std::string>{"FDB1.QVR", "FDB3.HDR", "FDB4"}));
  ASSERT_EQ(Fs().Find("X:\\RA\\FDB\\*.IDX", kAttrAny, &names), kDosOk);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(Fs().Find("X:\\RA\\NODIR\\*.*", kAttrAny, &names), kDosPathNotFound);
  EXPECT_EQ(Fs().Find("X:\\RA\\FILES.RA\\*.*", kAttrAny, &names), kDosPathNotFound);
}

TEST_F(WindowsFileSystemTest, AttributesTellFilesFromDirectories) {
  uint8_t attributes = 0;
  ASSERT_EQ(Fs().GetAttributes("X:\\RA\\FILES.RA", &attributes), kDosOk);
  EXPECT_EQ(attributes & (kAttrDirectory | kAttrVolumeLabel | kAttrReadOnly), 0);
  ASSERT_EQ(Fs().GetAttributes("X:\\RA", &attributes), kDosOk);
  EXPECT_NE(attributes & kAttrDirectory, 0);
  ASSERT_EQ(Fs().GetAttributes("X:\\", &attributes), kDosOk);
  EXPECT_NE(attributes & kAttrDirectory, 0);
  // "\." asks for a directory.
  ASSERT_EQ(Fs().GetAttributes("X:\\ra\\fdb\\.", &attributes), kDosOk);
  EXPECT_NE(attributes & kAttrDirectory, 0);
  EXPECT_EQ(Fs().GetAttributes("X:\\RA\\FILES.RA\\.", &attributes), kDosPathNotFound);
  EXPECT_EQ(Fs().GetAttributes("X:\\RA\\NODIR\\.", &attributes), kDosPathNotFound);
}

TEST_F(WindowsFileSystemTest, SameFileKnowsEverySpellingOfAFile) {
  WriteHost("RA/OTHER.RA", "records");
  EXPECT_TRUE(Fs().SameFile("X:\\RA\\FILES.RA", "x:\\ra\\fdb\\..\\files.ra"));
  std::string native;
  ASSERT_TRUE(WideToCp437(Host("RA/FILES.RA").wstring(), &native));
  EXPECT_TRUE(Fs().SameFile("X:\\RA\\FILES.RA", native));
  EXPECT_TRUE(Fs().SameFile("X:\\RA\\.", "x:\\Ra\\."));
  EXPECT_FALSE(Fs().SameFile("X:\\RA\\FILES.RA", "X:\\RA\\OTHER.RA"));
  EXPECT_FALSE(Fs().SameFile("X:\\RA\\FILES.RA", "X:\\RA\\NOFILE.RA"));
  EXPECT_FALSE(Fs().SameFile("X:\\RA\\NOFILE.RA", "X:\\RA\\NOFILE.RA"));
}

TEST_F(WindowsFileSystemTest, CopyPermissionsCarriesTheReadOnlyAttribute) {
  WriteHost("RA/LOCKED.RA", "locked");
  WriteHost("RA/files.tmp", "new");
  MakeReadOnly("RA/LOCKED.RA");
  ASSERT_EQ(Fs().CopyPermissions("X:\\RA\\LOCKED.RA", "X:\\RA\\FILES.TMP"), kDosOk);
  uint8_t attributes = 0;
  ASSERT_EQ(Fs().GetAttributes("X:\\RA\\FILES.TMP", &attributes), kDosOk);
  EXPECT_NE(attributes & kAttrReadOnly, 0);
  ASSERT_EQ(Fs().CopyPermissions("X:\\RA\\FILES.RA", "X:\\RA\\FILES.TMP"), kDosOk);
  ASSERT_EQ(Fs().GetAttributes("X:\\RA\\FILES.TMP", &attributes), kDosOk);
  EXPECT_EQ(attributes & kAttrReadOnly, 0);
  EXPECT_EQ(Fs().CopyPermissions("X:\\RA\\NOFILE.RA", "X:\\RA\\FILES.TMP"), kDosFileNotFound);
}

TEST(WindowsEnvironment, NamesAreUpperCaseAndValuesCodePage437) {
  ASSERT_NE(SetEnvironmentVariableW(L"keldrix_test_value", L"C:\\Caf\u00e9\\\u4e2d"), 0);
  std::map<std::string, std::string> env = ReadEnvironment();
  SetEnvironmentVariableW(L"keldrix_test_value", nullptr);
  auto it = env.find("KELDRIX_TEST_VALUE");
  ASSERT_NE(it, env.end());
  // "é" is 0x82 in code page 437; a character it has not is named, and the
  // variable is noted for the run to refuse where it names a file.
  EXPECT_EQ(it->second, "C:\\Caf\x82\\<U+4E2D>");
  EXPECT_EQ(env.count("keldrix_test_value"), 0u);
  bool noted = false;
  for (const LackingCharacter& lacking : LackingCharacters()) {
    noted = noted || (lacking.variable == "KELDRIX_TEST_VALUE" &&
                      lacking.text == "C:\\Caf\x82\\<U+4E2D>" && lacking.code_point == 0x4E2D);
  }
  EXPECT_TRUE(noted);
}

}  // namespace
}  // namespace keldrix
