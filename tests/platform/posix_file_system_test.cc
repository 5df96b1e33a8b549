// The POSIX file system on a real temporary directory: what only a host
// shows (drive maps, spellings on disk, its directory index, modes, owners,
// descriptors); what every file system answers alike is in the FileSystem contract.
#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_name.h"
#include "platform/drive_map.h"

namespace keldrix {
namespace {

namespace stdfs = std::filesystem;

// A temporary directory tree under /tmp; drive C: is its subdirectory "c".
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/keldrix_fs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    drive_c_ = root_ + "/c";
    stdfs::create_directory(drive_c_);
    fs_ = std::make_unique<PosixFileSystem>(std::map<char, std::string>{{'C', drive_c_}});
  }

  void TearDown() override {
    fs_.reset();
    std::error_code ignored;
    stdfs::remove_all(root_, ignored);
  }

  // Host paths below drive C:, written with "/".
  std::string Host(const std::string& relative) const { return drive_c_ + "/" + relative; }

  void MakeHostDir(const std::string& relative) { stdfs::create_directories(Host(relative)); }

  void WriteHostFile(const std::string& relative, const std::string& content) {
    std::ofstream out(Host(relative), std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << relative;
  }

  std::optional<std::string> HostContent(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The entry names of a host directory below C:, in byte order.
  std::vector<std::string> HostList(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(Host(relative))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  mode_t HostMode(const std::string& relative) const {
    struct stat st;
    EXPECT_EQ(stat(Host(relative).c_str(), &st), 0) << relative;
    return st.st_mode & 07777;
  }

  // The whole content of a file read through the file system under test.
  std::optional<std::string> Content(std::string_view name) {
    FileId id = 0;
    if (fs_->Open(name, OpenMode::kReadOnly, &id) != kDosOk) return std::nullopt;
    std::string content;
    char buffer[7];  // small, so that a read of several blocks is exercised
    for (;;) {
      size_t count = 0;
      EXPECT_EQ(fs_->Read(id, buffer, sizeof buffer, &count), kDosOk);
      if (count == 0) break;
      content.append(buffer, count);
    }
    EXPECT_EQ(fs_->Close(id), kDosOk);
    return content;
  }

  int WriteFile(std::string_view name, const std::string& content) {
    FileId id = 0;
    DosError error = fs_->Open(name, OpenMode::kCreate, &id);
    if (error != kDosOk) return error;
    size_t count = 0;
    error = fs_->Write(id, content.data(), content.size(), &count);
    EXPECT_EQ(count, content.size());
    int closed = fs_->Close(id);
    return error != kDosOk ? error : closed;
  }

  int Attributes(std::string_view name, uint8_t* attributes = nullptr) {
    uint8_t ignored = 0;
    return fs_->GetAttributes(name, attributes != nullptr ? attributes : &ignored);
  }

  std::string root_;
  std::string drive_c_;
  std::unique_ptr<PosixFileSystem> fs_;
};

// --- The drive map ---------------------------------------------------------

TEST(PosixDriveMapTest, TakesEveryLetterVariableAndNothingElse) {
  struct Case {
    std::map<std::string, std::string> env;
    std::map<char, std::string> drives;
  };
  const Case cases[] = {
      {{}, {}},
      {{{"KELDRIX_DRIVE_C", "/srv/bbs/c"}}, {{'C', "/srv/bbs/c"}}},
      {{{"KELDRIX_DRIVE_A", "/a"}, {"KELDRIX_DRIVE_Z", "/z"}}, {{'A', "/a"}, {'Z', "/z"}}},
      {{{"KELDRIX_DRIVE_d", "/srv/d"}}, {{'D', "/srv/d"}}},
      {{{"KELDRIX_DRIVE_C", "/upper"}, {"KELDRIX_DRIVE_c", "/lower"}}, {{'C', "/upper"}}},
      {{{"KELDRIX_DRIVE_C", ""}}, {}},
      {{{"KELDRIX_DRIVE_CC", "/x"}, {"KELDRIX_DRIVE_1", "/x"}, {"KELDRIX_DRIVE_", "/x"}}, {}},
      {{{"KELDRIX_DRIVE", "/x"}, {"XKELDRIX_DRIVE_C", "/x"}, {"RA", "C:\\RA"}}, {}},
      {{{"KELDRIX_DRIVE_[", "/x"}, {"KELDRIX_DRIVE_@", "/x"}}, {}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& [name, value] : c.env) label += name + "=" + value + " ";
    EXPECT_EQ(DriveMapFromEnvironment(c.env), c.drives) << label;
  }
}

// --- Names and drives --------------------------------------------------------

TEST_F(PosixFileSystemTest, AttributesOfNamesOnMappedAndUnmappedDrives) {
  WriteHostFile("FILES.RA", "x");
  MakeHostDir("RA/FDB");
  WriteHostFile("RA/CONFIG.RA", "x");
  WriteHostFile("READONLY.DAT", "x");
  ASSERT_EQ(chmod(Host("READONLY.DAT").c_str(), 0444), 0);
  // Beside the drive's directory, out of its reach.
  std::ofstream(root_ + "/OUTSIDE.TXT") << "x";

  struct Case {
    const char* name;
    DosError error;
    uint8_t attributes;
  };
  const Case cases[] = {
      {"C:\\FILES.RA", kDosOk, kAttrArchive},
      {"C:/FILES.RA", kDosOk, kAttrArchive},
      {"c:\\files.ra", kDosOk, kAttrArchive},
      {"C:FILES.RA", kDosOk, kAttrArchive},
      {"C:\\READONLY.DAT", kDosOk, kAttrArchive | kAttrReadOnly},
      {"C:\\RA", kDosOk, kAttrDirectory},
      {"C:\\RA\\", kDosOk, kAttrDirectory},
      {"C:\\RA\\.", kDosOk, kAttrDirectory},
      {"C:\\ra\\fdb\\.", kDosOk, kAttrDirectory},
      {"C:\\RA\\\\.", kDosOk, kAttrDirectory},
      {"C:\\", kDosOk, kAttrDirectory},
      {"C:\\.", kDosOk, kAttrDirectory},
      {"C:", kDosOk, kAttrDirectory},
      {"C:\\RA\\..\\FILES.RA", kDosOk, kAttrArchive},
      {"C:\\RA\\.\\CONFIG.RA", kDosOk, kAttrArchive},
      {"C:\\RA\\FDB\\..\\..\\FILES.RA", kDosOk, kAttrArchive},
      {"C:\\..\\..\\FILES.RA", kDosOk, kAttrArchive},
      {"C:\\..\\OUTSIDE.TXT", kDosFileNotFound, 0},
      {"C:\\MISSING.RA", kDosFileNotFound, 0},
      {"C:\\RA\\FDB\\MISSING.RA", kDosFileNotFound, 0},
      {"C:\\MISSING\\FILES.RA", kDosPathNotFound, 0},
      {"C:\\MISSING\\.", kDosPathNotFound, 0},
      {"C:\\FILES.RA\\.", kDosPathNotFound, 0},
      {"C:\\FILES.RA\\X", kDosPathNotFound, 0},
      {"C:\\RA\\CONFIG.RA\\FDB\\X", kDosPathNotFound, 0},
      {"D:\\FILES.RA", kDosPathNotFound, 0},
      {"D:", kDosPathNotFound, 0},
      {"Z:\\.", kDosPathNotFound, 0},
  };
  for (const Case& c : cases) {
    uint8_t attributes = 0xFF;
    EXPECT_EQ(Attributes(c.name, &attributes), c.error) << c.name;
    if (c.error == kDosOk) {
      EXPECT_EQ(attributes, c.attributes) << c.name;
    }
  }
}

TEST_F(PosixFileSystemTest, ADriveMayBeGivenWithATrailingSlashAndALowerCaseLetter) {
  WriteHostFile("FILES.RA", "content");
  PosixFileSystem fs({{'c', drive_c_ + "/"}});
  uint8_t attributes = 0;
  EXPECT_EQ(fs.GetAttributes("C:\\FILES.RA", &attributes), kDosOk);
  // ".." never leaves the directory the drive is mapped to.
  EXPECT_EQ(fs.GetAttributes("C:\\..\\c\\FILES.RA", &attributes), kDosPathNotFound);
}

TEST_F(PosixFileSystemTest, ANameWithoutDriveFromTheRootStartsAtTheHostRoot) {
  WriteHostFile("FILES.RA", "from the host root");
  std::string dos = drive_c_;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  std::string upper = FoldedName(dos);
  const std::string names[] = {dos + "\\FILES.RA", drive_c_ + "/FILES.RA", upper + "\\files.ra",
                               "/" + upper + "/Files.Ra"};
  for (const std::string& name : names) {
    EXPECT_EQ(Content(name), "from the host root") << name;
  }
  uint8_t attributes = 0;
  EXPECT_EQ(Attributes("\\", &attributes), kDosOk);
  EXPECT_EQ(attributes, kAttrDirectory);
  EXPECT_EQ(Attributes(upper + "\\MISSING\\FILES.RA"), kDosPathNotFound);
}

TEST_F(PosixFileSystemTest, ARelativeNameIsTakenFromTheCurrentDirectory) {
  MakeHostDir("RA");
  WriteHostFile("RA/FILES.RA", "in ra");
  WriteHostFile("TOP.TXT", "on top");
  std::string saved = stdfs::current_path();
  ASSERT_EQ(chdir(Host("RA").c_str()), 0);
  std::optional<std::string> relative = Content("files.ra");
  std::optional<std::string> up = Content("..\\top.txt");
  std::optional<std::string> dotted = Content(".\\..\\ra\\FILES.RA");
  int created = WriteFile("Made.Here", "new");
  ASSERT_EQ(chdir(saved.c_str()), 0);

  EXPECT_EQ(relative, "in ra");
  EXPECT_EQ(up, "on top");
  EXPECT_EQ(dotted, "in ra");
  EXPECT_EQ(created, kDosOk);
  EXPECT_EQ(HostContent("RA/Made.Here"), "new");
}

// --- Letter case ---------------------------------------------------------------

TEST_F(PosixFileSystemTest, EveryComponentIsFoundWithoutRegardToCase) {
  MakeHostDir("Ra/Fdb");
  WriteHostFile("Ra/Fdb/FILES.RA", "areas");
  const char* names[] = {
      "C:\\Ra\\Fdb\\FILES.RA", "C:\\RA\\FDB\\FILES.RA",          "C:\\ra\\fdb\\files.ra",
      "c:/rA/fDB/Files.Ra",    "C:\\RA\\FDB\\..\\fdb\\files.RA",
  };
  for (const char* name : names) {
    EXPECT_EQ(Content(name), "areas") << name;
    FileId id = 0;
    EXPECT_EQ(fs_->Open(name, OpenMode::kReadWrite, &id), kDosOk) << name;
    EXPECT_EQ(fs_->Close(id), kDosOk);
  }
}

// A file whose name has a twin that differs only in letter case is opened
// under neither spelling: the DOS name matches two files. Of directories on
// the way, the exact spelling wins, else the first in byte order.
TEST_F(PosixFileSystemTest, AFileWithACaseTwinIsNotOpenedUnderEitherSpelling) {
  WriteHostFile("FILES.RA", "upper");
  WriteHostFile("Files.Ra", "mixed");
  WriteHostFile("files.ra", "lower");
  WriteHostFile("Area.Dat", "mixed only");
  WriteHostFile("area.dat", "lower only");
  WriteHostFile("Alone.Dat", "alone");
  MakeHostDir("Dir");
  MakeHostDir("DIR");
  WriteHostFile("Dir/X", "in Dir");
  WriteHostFile("DIR/X", "in DIR");
  struct Case {
    const char* name;
    std::optional<std::string> content;  // none: refused as two spellings
    std::vector<std::string> spellings;
  };
  const Case cases[] = {
      {"C:\\FILES.RA", std::nullopt, {"FILES.RA", "Files.Ra", "files.ra"}},
      {"C:\\files.RA", std::nullopt, {"FILES.RA", "Files.Ra", "files.ra"}},
      {"C:\\area.dat", std::nullopt, {"Area.Dat", "area.dat"}},
      {"C:\\ALONE.DAT", "alone", {"Alone.Dat"}},
      {"C:\\Dir\\X", "in Dir", {"X"}},
      {"C:\\DIR\\x", "in DIR", {"X"}},
      {"C:\\dir\\X", "in DIR", {"X"}},
  };
  for (const Case& c : cases) {
    FileId id = 0;
    DosError error = fs_->Open(c.name, OpenMode::kReadOnly, &id);
    EXPECT_EQ(error, c.content ? kDosOk : kDosAmbiguousName) << c.name;
    if (error == kDosOk) fs_->Close(id);
    EXPECT_EQ(Content(c.name), c.content) << c.name;
    std::vector<std::string> spellings;
    EXPECT_EQ(fs_->Spellings(c.name, &spellings), kDosOk) << c.name;
    EXPECT_EQ(spellings, c.spellings) << c.name;
  }
  // Nor is it renamed or replaced.
  EXPECT_EQ(fs_->Rename("C:\\area.dat", "C:\\OTHER.DAT"), kDosAmbiguousName);
  EXPECT_EQ(fs_->Rename("C:\\Alone.Dat", "C:\\files.ra"), kDosAmbiguousName);
  EXPECT_EQ(HostContent("Alone.Dat"), "alone");
}

TEST_F(PosixFileSystemTest, CreatedNamesKeepTheProgramsSpelling) {
  MakeHostDir("RA");
  EXPECT_EQ(WriteFile("C:\\RA\\FdB1.Hdr", "h"), kDosOk);
  EXPECT_EQ(WriteFile("C:\\ra\\files.tmp", "t"), kDosOk);
  EXPECT_EQ(fs_->MakeDirectory("C:\\ra\\NewArea"), kDosOk);
  EXPECT_EQ(fs_->MakeDirectory("C:\\RA\\newarea\\Sub"), kDosOk);
  FileId id = -1;
  ASSERT_EQ(fs_->Open("C:\\RA\\Fdb2.Idx", OpenMode::kCreateNew, &id), kDosOk);
  EXPECT_EQ(fs_->Close(id), kDosOk);
  // Now there is a file of that name, in whatever case it is asked for.
  EXPECT_EQ(fs_->Open("C:\\ra\\FDB2.IDX", OpenMode::kCreateNew, &id), kDosAccessDenied);
  EXPECT_EQ(HostList(""), std::vector<std::string>({"RA"}));
  EXPECT_EQ(HostList("RA"),
            std::vector<std::string>({"FdB1.Hdr", "Fdb2.Idx", "NewArea", "files.tmp"}));
  EXPECT_EQ(HostList("RA/NewArea"), std::vector<std::string>({"Sub"}));
  EXPECT_EQ(HostContent("RA/FdB1.Hdr"), "h");
}

TEST_F(PosixFileSystemTest, CreateOfANameThatExistsInOtherCaseEmptiesThatFile) {
  WriteHostFile("FILES.RA", "old content");
  EXPECT_EQ(WriteFile("C:\\files.ra", "new"), kDosOk);
  EXPECT_EQ(HostList(""), std::vector<std::string>({"FILES.RA"}));
  EXPECT_EQ(HostContent("FILES.RA"), "new");
}

// --- The directory index ------------------------------------------------------

TEST_F(PosixFileSystemTest, TheIndexFollowsWhatTheProgramCreatesErasesAndRenames) {
  MakeHostDir("RA");
  WriteHostFile("RA/FILES.RA", "areas");
  // A lookup in another spelling scans C:\RA; everything below must be
  // found through that scan's index, kept up to date.
  ASSERT_EQ(Attributes("C:\\RA\\files.ra"), kDosOk);

  ASSERT_EQ(WriteFile("C:\\RA\\FDB1.HDR", "header"), kDosOk);
  EXPECT_EQ(Content("C:\\RA\\fdb1.hdr"), "header");

  ASSERT_EQ(fs_->Erase("C:\\RA\\fdb1.hdr"), kDosOk);
  EXPECT_FALSE(stdfs::exists(Host("RA/FDB1.HDR")));
  EXPECT_EQ(Attributes("C:\\RA\\fdb1.hdr"), kDosFileNotFound);
  EXPECT_EQ(Attributes("C:\\RA\\FDB1.HDR"), kDosFileNotFound);

  ASSERT_EQ(WriteFile("C:\\RA\\files.tmp", "next"), kDosOk);
  ASSERT_EQ(fs_->Rename("C:\\RA\\FILES.TMP", "C:\\RA\\Renamed.Ra"), kDosOk);
  EXPECT_EQ(HostList("RA"), std::vector<std::string>({"FILES.RA", "Renamed.Ra"}));
  EXPECT_EQ(Content("C:\\RA\\RENAMED.RA"), "next");
  EXPECT_EQ(Attributes("C:\\RA\\files.tmp"), kDosFileNotFound);

  ASSERT_EQ(fs_->MakeDirectory("C:\\RA\\Area1"), kDosOk);
  uint8_t attributes = 0;
  EXPECT_EQ(Attributes("C:\\RA\\AREA1\\.", &attributes), kDosOk);
  EXPECT_EQ(attributes, kAttrDirectory);
  EXPECT_EQ(WriteFile("C:\\RA\\area1\\FDB1.IDX", ""), kDosOk);
  EXPECT_TRUE(stdfs::exists(Host("RA/Area1/FDB1.IDX")));

  // An erased name made again takes its new spelling.
  ASSERT_EQ(fs_->Erase("C:\\RA\\renamed.ra"), kDosOk);
  ASSERT_EQ(WriteFile("C:\\RA\\renamed.RA", "again"), kDosOk);
  EXPECT_EQ(HostList("RA"), std::vector<std::string>({"Area1", "FILES.RA", "renamed.RA"}));
  EXPECT_EQ(Content("C:\\RA\\RENAMED.ra"), "again");
}

TEST_F(PosixFileSystemTest, ADirectoryIsScannedOnceAndASearchScansItAfresh) {
  MakeHostDir("RA");
  WriteHostFile("RA/FILES.RA", "areas");
  ASSERT_EQ(Attributes("C:\\RA\\files.ra"), kDosOk);
  // A name in no spelling on disk has the directory scanned.
  ASSERT_EQ(Attributes("C:\\RA\\nothing.dat"), kDosFileNotFound);
  // Made behind the program's back after the scan: a name in capitals is
  // found by any spelling, another by its exact spelling; by another
  // spelling it may go unseen until a search reads the directory again.
  WriteHostFile("RA/LATER.DAT", "later");
  WriteHostFile("RA/Mixed.Dat", "mixed");
  EXPECT_EQ(Attributes("C:\\RA\\later.dat"), kDosOk);
  EXPECT_EQ(Attributes("C:\\RA\\Mixed.Dat"), kDosOk);

  std::vector<std::string> names;
  ASSERT_EQ(fs_->Find("C:\\RA\\*.*", 0, &names), kDosOk);
  EXPECT_EQ(names, std::vector<std::string>({"FILES.RA", "LATER.DAT", "Mixed.Dat"}));
  EXPECT_EQ(Content("C:\\RA\\mixed.dat"), "mixed");
}

TEST_F(PosixFileSystemTest, ANameRemovedBehindTheProgramsBackIsNotFoundThroughTheIndex) {
  WriteHostFile("FILES.RA", "upper");
  WriteHostFile("Files.Ra", "mixed");
  ASSERT_EQ(Content("C:\\files.ra"), std::nullopt);
  ASSERT_EQ(unlink(Host("FILES.RA").c_str()), 0);
  EXPECT_EQ(Content("C:\\files.ra"), "mixed");
  ASSERT_EQ(unlink(Host("Files.Ra").c_str()), 0);
  EXPECT_EQ(Attributes("C:\\files.ra"), kDosFileNotFound);
}

// What a name is, asked once per area of a large board: a host may answer
// a directory tested many times from one read of it; the answers are those
// of the disk however often it is asked, and follow what the program changes.
TEST_F(PosixFileSystemTest, EntryKindsOfAManyTimesTestedDirectoryStayRight) {
  MakeHostDir("FDB/Area7");
  MakeHostDir("FDB/LinkedArea");
  for (int i = 1; i <= 40; ++i) WriteHostFile("FDB/FDB" + std::to_string(i) + ".HDR", "");
  WriteHostFile("FDB/fdb41.hdr", "");
  WriteHostFile("FDB/Fdb42.Hdr", "");
  WriteHostFile("FDB/FDB42.HDR", "");
  ASSERT_EQ(symlink("LinkedArea", Host("FDB/Link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Host("FDB/Dangling").c_str()), 0);

  auto kind_of = [&](const std::string& name) {
    EntryKind kind = EntryKind::kOther;
    DosError error = fs_->GetEntryKind(name, &kind);
    if (error != kDosOk) return "error " + std::to_string(error);
    return std::string(kind == EntryKind::kFile        ? "file"
                       : kind == EntryKind::kDirectory ? "directory"
                                                       : "other");
  };
  struct Case {
    const char* name;
    const char* kind;
  };
  const Case cases[] = {
      {"C:\\FDB\\FDB1.HDR", "file"},          {"C:\\fdb\\fdb40.hdr", "file"},
      {"C:\\FDB\\FDB41.HDR", "file"},         {"C:\\FDB\\FDB42.hdr", "file"},
      {"C:\\FDB\\FDB43.HDR", "error 2"},      {"C:\\FDB\\AREA7", "directory"},
      {"C:\\FDB\\area7\\.", "directory"},     {"C:\\FDB\\FDB1.HDR\\.", "error 3"},
      {"C:\\FDB\\Link", "directory"},         {"C:\\FDB\\Dangling", "error 2"},
      {"C:\\FDB\\NONE\\FDB1.HDR", "error 3"},
  };
  // The same answers however many tests came before.
  for (int round = 0; round < 10; ++round) {
    for (const Case& c : cases) EXPECT_EQ(kind_of(c.name), c.kind) << c.name << " " << round;
    for (int i = 1; i <= 40; ++i) kind_of("C:\\FDB\\FDB" + std::to_string(i) + ".HDR");
  }

  // What the program changes is seen at once...
  ASSERT_EQ(WriteFile("C:\\FDB\\FDB43.HDR", ""), kDosOk);
  ASSERT_EQ(fs_->Erase("C:\\FDB\\FDB1.HDR"), kDosOk);
  ASSERT_EQ(fs_->Rename("C:\\FDB\\FDB2.HDR", "C:\\FDB\\FDB2.QVR"), kDosOk);
  ASSERT_EQ(fs_->MakeDirectory("C:\\FDB\\Area8"), kDosOk);
  EXPECT_EQ(kind_of("C:\\FDB\\fdb43.hdr"), "file");
  EXPECT_EQ(kind_of("C:\\FDB\\FDB1.HDR"), "error 2");
  EXPECT_EQ(kind_of("C:\\FDB\\FDB2.HDR"), "error 2");
  EXPECT_EQ(kind_of("C:\\FDB\\FDB2.QVR"), "file");
  EXPECT_EQ(kind_of("C:\\FDB\\AREA8\\."), "directory");
  // ...what another program changes at the latest after a search reads it
  // again, while the attributes, which ask the disk, see it at once.
  WriteHostFile("FDB/FDB44.HDR", "");
  EXPECT_EQ(Attributes("C:\\FDB\\FDB44.HDR"), kDosOk);
  std::vector<std::string> names;
  ASSERT_EQ(fs_->Find("C:\\FDB\\*.QVR", kAttrAny, &names), kDosOk);
  EXPECT_EQ(names, std::vector<std::string>({"FDB2.QVR"}));
  EXPECT_EQ(kind_of("C:\\FDB\\FDB44.HDR"), "file");
}

// RENUM renames every FDB file of a directory twice (to a temporary and
// to its new name): the answers from the directory's read stay right
// through thousands of renames and erases, the names used again included.
TEST_F(PosixFileSystemTest, EntryKindsStayRightThroughManyRenamesInAReadDirectory) {
  MakeHostDir("FDB");
  constexpr int kFiles = 300;
  for (int i = 1; i <= kFiles; ++i) WriteHostFile("FDB/FDB" + std::to_string(i) + ".HDR", "");
  auto dos = [](const std::string& name) { return "C:\\FDB\\" + name; };
  auto is_file = [&](const std::string& name) {
    EntryKind kind = EntryKind::kOther;
    return fs_->GetEntryKind(dos(name), &kind) == kDosOk && kind == EntryKind::kFile;
  };
  for (int i = 1; i <= kFiles; ++i) ASSERT_TRUE(is_file("FDB" + std::to_string(i) + ".HDR"));

  int offset = 0;
  for (int round = 1; round <= 4; ++round) {
    // Every area moves up by one hundred, through FDB<new>.QVR.
    for (int i = kFiles; i >= 1; --i) {
      std::string from = "FDB" + std::to_string(i + offset) + ".HDR";
      std::string temp = "FDB" + std::to_string(i + offset + 100) + ".QVR";
      ASSERT_EQ(fs_->Rename(dos(from), dos(temp)), kDosOk) << from;
    }
    for (int i = 1; i <= kFiles; ++i) {
      std::string temp = "FDB" + std::to_string(i + offset + 100) + ".QVR";
      std::string to = "FDB" + std::to_string(i + offset + 100) + ".HDR";
      ASSERT_EQ(fs_->Rename(dos(temp), dos(to)), kDosOk) << temp;
    }
    offset += 100;
    // One file in ten is erased and made again.
    for (int i = 1; i <= kFiles; i += 10) {
      std::string name = "FDB" + std::to_string(i + offset) + ".HDR";
      ASSERT_EQ(fs_->Erase(dos(name)), kDosOk) << name;
      ASSERT_FALSE(is_file(name)) << name;
      ASSERT_EQ(WriteFile(dos(name), ""), kDosOk) << name;
    }
    for (int n = 1; n <= kFiles + 500; ++n) {
      for (const char* extension : {".HDR", ".QVR"}) {
        std::string name = "FDB" + std::to_string(n) + extension;
        EXPECT_EQ(is_file(name), stdfs::exists(Host("FDB/" + name))) << name << " " << round;
      }
    }
  }
  EXPECT_EQ(HostList("FDB").size(), static_cast<size_t>(kFiles));
}

// An FDB file is created only where there is none: also when another
// program made it after the directory was read, it is never emptied.
TEST_F(PosixFileSystemTest, AnExclusiveCreateNeverEmptiesAFileTheReadDidNotShow) {
  MakeHostDir("FDB");
  for (int i = 1; i <= 40; ++i) {
    EntryKind kind = EntryKind::kOther;
    EXPECT_EQ(fs_->GetEntryKind("C:\\FDB\\FDB" + std::to_string(i) + ".HDR", &kind),
              kDosFileNotFound);
  }
  WriteHostFile("FDB/FDB7.HDR", "made by the BBS");
  WriteHostFile("FDB/fdb8.hdr", "made by the BBS");
  FileId id = -1;
  EXPECT_EQ(fs_->Open("C:\\FDB\\FDB7.HDR", OpenMode::kCreateNew, &id), kDosAccessDenied);
  EXPECT_EQ(HostContent("FDB/FDB7.HDR"), "made by the BBS");
  ASSERT_EQ(fs_->Open("C:\\FDB\\FDB9.HDR", OpenMode::kCreateNew, &id), kDosOk);
  EXPECT_EQ(fs_->Close(id), kDosOk);
  EXPECT_EQ(fs_->Open("C:\\FDB\\fdb9.hdr", OpenMode::kCreateNew, &id), kDosAccessDenied);
  EXPECT_EQ(HostContent("FDB/fdb8.hdr"), "made by the BBS");
  EXPECT_EQ(HostList("FDB"), std::vector<std::string>({"FDB7.HDR", "FDB9.HDR", "fdb8.hdr"}));
}

// A directory that may be searched but not listed (mode 0311, which
// RemoteAccess can use) answers every test by asking the disk name by name:
// its files are found after the tests that would have read it, and a name
// found neither as given nor in capitals nor in small letters is not there,
// as DOS would find it. Root may list any directory, so for root the test
// runs as nobody in a child process.
TEST_F(PosixFileSystemTest, EntryKindsInADirectoryThatCannotBeListedComeFromTheDisk) {
  MakeHostDir("FDB/Area1");
  for (int i = 1; i <= 40; i += 2) WriteHostFile("FDB/FDB" + std::to_string(i) + ".HDR", "");
  ASSERT_EQ(chmod(Host("FDB").c_str(), 0311), 0);
  ASSERT_EQ(chmod(root_.c_str(), 0711), 0);
  ASSERT_EQ(chmod(drive_c_.c_str(), 0711), 0);
  auto answers = [&]() {
    PosixFileSystem fs(std::map<char, std::string>{{'C', drive_c_}});
    std::string wrong;
    for (int round = 0; round < 2; ++round) {
      for (int i = 1; i <= 40; ++i) {
        std::string name = "C:\\FDB\\FDB" + std::to_string(i) + ".HDR";
        EntryKind kind = EntryKind::kOther;
        DosError error = fs.GetEntryKind(name, &kind);
        bool right =
            i % 2 == 1 ? error == kDosOk && kind == EntryKind::kFile : error == kDosFileNotFound;
        if (!right) wrong += name + " answered " + std::to_string(error) + "\n";
      }
    }
    EntryKind kind = EntryKind::kOther;
    if (fs.GetEntryKind("C:\\FDB\\Area1\\.", &kind) != kDosOk || kind != EntryKind::kDirectory) {
      wrong += "C:\\FDB\\Area1 is no directory\n";
    }
    return wrong;
  };
  if (geteuid() != 0) {
    EXPECT_EQ(answers(), "");
    return;
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
    std::string wrong = dropped ? answers() : "";
    if (!wrong.empty()) std::fputs(wrong.c_str(), stderr);
    _exit(!dropped ? 2 : wrong.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong answers, 2: could not become nobody";
}

// A rename to a name the directory's read did not show is told to the host
// as one that replaces nothing; a file made there behind the program's back
// is then treated as the file it would replace: a read-only one is kept.
TEST_F(PosixFileSystemTest, ARenameMeetingAFileMadeBehindTheProgramsBackTreatsItAsAReplacement) {
  MakeHostDir("FDB");
  for (int i = 1; i <= 40; ++i) WriteHostFile("FDB/FDB" + std::to_string(i) + ".HDR", "area");
  for (int i = 1; i <= 40; ++i) {
    EntryKind kind = EntryKind::kOther;
    ASSERT_EQ(fs_->GetEntryKind("C:\\FDB\\FDB" + std::to_string(i) + ".HDR", &kind), kDosOk);
  }
  WriteHostFile("FDB/FDB41.HDR", "made by the BBS");
  ASSERT_EQ(chmod(Host("FDB/FDB41.HDR").c_str(), 0444), 0);
  WriteHostFile("FDB/FDB42.HDR", "made by the BBS");
  EXPECT_EQ(fs_->Rename("C:\\FDB\\FDB1.HDR", "C:\\FDB\\FDB41.HDR"), kDosAccessDenied);
  EXPECT_EQ(HostContent("FDB/FDB41.HDR"), "made by the BBS");
  EXPECT_EQ(HostContent("FDB/FDB1.HDR"), "area");
  EXPECT_EQ(fs_->Rename("C:\\FDB\\FDB2.HDR", "C:\\FDB\\FDB42.HDR"), kDosOk);
  EXPECT_EQ(HostContent("FDB/FDB42.HDR"), "area");
  EXPECT_EQ(fs_->Rename("C:\\FDB\\FDB3.HDR", "C:\\FDB\\FDB43.HDR"), kDosOk);
  EXPECT_EQ(HostContent("FDB/FDB43.HDR"), "area");
  EXPECT_FALSE(HostContent("FDB/FDB2.HDR").has_value());
  EXPECT_FALSE(HostContent("FDB/FDB3.HDR").has_value());
}

// A board whose every area has a directory below a directory of its own
// goes beyond what the caches of walked directories keep: names there are
// still found, the long way.
TEST_F(PosixFileSystemTest, NamesInMoreDirectoriesThanTheCachesKeepAreFound) {
  constexpr int kAreas = 1300;
  for (int n = 1; n <= kAreas; ++n) MakeHostDir("FILES/A" + std::to_string(n) + "/Up");
  WriteHostFile("FILES/A1300/Up/FILE.ZIP", "z");
  for (int round = 0; round < 2; ++round) {
    for (int n = 1; n <= kAreas; ++n) {
      std::string name = "C:\\FILES\\A" + std::to_string(n) + "\\UP\\.";
      EntryKind kind = EntryKind::kOther;
      ASSERT_EQ(fs_->GetEntryKind(name, &kind), kDosOk) << name;
      ASSERT_EQ(kind, EntryKind::kDirectory) << name;
    }
  }
  EXPECT_EQ(Content("C:\\files\\a1300\\up\\file.zip"), "z");
  EXPECT_EQ(fs_->MakeDirectory("C:\\FILES\\A1299\\UP\\NEW"), kDosOk);
  EXPECT_TRUE(stdfs::is_directory(Host("FILES/A1299/Up/NEW")));
}

// --- Error numbers ---------------------------------------------------------------

TEST_F(PosixFileSystemTest, CreateGivesTheModeTheUmaskAllows) {
  mode_t old_mask = umask(027);
  int error = WriteFile("C:\\MASKED.DAT", "x");
  int mkdir_error = fs_->MakeDirectory("C:\\MASKED");
  umask(old_mask);
  ASSERT_EQ(error, kDosOk);
  ASSERT_EQ(mkdir_error, kDosOk);
  EXPECT_EQ(HostMode("MASKED.DAT"), 0640u);
  EXPECT_EQ(HostMode("MASKED"), 0750u);
}

TEST_F(PosixFileSystemTest, AWriteToAFullDiskIsADiskWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this host";
  FileId id = -1;
  ASSERT_EQ(fs_->Open("\\DEV\\FULL", OpenMode::kReadWrite, &id), kDosOk);
  size_t count = 99;
  EXPECT_EQ(fs_->Write(id, "data", 4, &count), kDosDiskWriteError);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(fs_->Close(id), kDosOk);
}

TEST_F(PosixFileSystemTest, RunningOutOfDescriptorsIsTooManyOpenFiles) {
  WriteHostFile("FILES.RA", "areas");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // A few descriptors above the lowest free one.
  int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  close(probe);
  struct rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(probe) + 8;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<FileId> ids;
  DosError error = kDosOk;
  for (int i = 0; i < 64 && error == kDosOk; ++i) {
    FileId id = -1;
    error = fs_->Open("C:\\files.ra", OpenMode::kReadOnly, &id);
    if (error == kDosOk) ids.push_back(id);
  }
  for (FileId id : ids) fs_->Close(id);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(error, kDosTooManyOpenFiles);
  EXPECT_FALSE(ids.empty());
}

// --- Read-only files -------------------------------------------------------------

TEST_F(PosixFileSystemTest, AFileItsOwnerMayNotWriteIsReadOnlyForEveryone) {
  WriteHostFile("LOCKED.RA", "locked");
  WriteHostFile("FILES.TMP", "replacement");
  ASSERT_EQ(chmod(Host("LOCKED.RA").c_str(), 0466), 0);  // others may write; not its owner
  uint8_t attributes = 0;
  ASSERT_EQ(Attributes("C:\\locked.ra", &attributes), kDosOk);
  EXPECT_EQ(attributes, kAttrArchive | kAttrReadOnly);
  FileId id = -1;
  EXPECT_EQ(fs_->Open("C:\\LOCKED.RA", OpenMode::kReadWrite, &id), kDosAccessDenied);
  EXPECT_EQ(fs_->Open("C:\\LOCKED.RA", OpenMode::kCreate, &id), kDosAccessDenied);
  EXPECT_EQ(fs_->Erase("C:\\LOCKED.RA"), kDosAccessDenied);
  EXPECT_EQ(fs_->Rename("C:\\FILES.TMP", "C:\\LOCKED.RA"), kDosAccessDenied);
  EXPECT_EQ(HostContent("LOCKED.RA"), "locked");
  EXPECT_EQ(HostContent("FILES.TMP"), "replacement");

  // Once its owner may write it again, it is an ordinary file.
  ASSERT_EQ(chmod(Host("LOCKED.RA").c_str(), 0644), 0);
  ASSERT_EQ(Attributes("C:\\locked.ra", &attributes), kDosOk);
  EXPECT_EQ(attributes, kAttrArchive);
  EXPECT_EQ(fs_->Rename("C:\\FILES.TMP", "C:\\LOCKED.RA"), kDosOk);
  EXPECT_EQ(HostContent("LOCKED.RA"), "replacement");
}

// --- SameFile and CopyPermissions ---------------------------------------------------

TEST_F(PosixFileSystemTest, SameFileComparesWhatNamesOnTwoDrivesAndLinksLeadTo) {
  MakeHostDir("RA");
  WriteHostFile("RA/FILES.RA", "a");
  WriteHostFile("RA/FILES.BAK", "a");
  ASSERT_EQ(link(Host("RA/FILES.RA").c_str(), Host("RA/HARD.LNK").c_str()), 0);
  PosixFileSystem other_drive({{'C', drive_c_}, {'R', drive_c_ + "/RA"}});
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // The names of one drive are compared in the FileSystem contract too.
  const Case cases[] = {
      {"C:\\RA\\FILES.RA", "R:\\files.ra", true},
      {"C:\\RA\\FILES.RA", "C:\\RA\\hard.lnk", true},
      {"R:\\FILES.RA", "C:\\RA\\FILES.BAK", false},
      {"C:\\RA\\FILES.RA", "D:\\RA\\FILES.RA", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(other_drive.SameFile(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(other_drive.SameFile(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

TEST_F(PosixFileSystemTest, LinkGivesAFileASecondNameOnlyWhereTheNameIsFree) {
  MakeHostDir("RA");
  WriteHostFile("RA/KELDRIX.LST", "listing");
  WriteHostFile("RA/TAKEN.BAK", "older");
  struct Case {
    const char* existing;
    const char* name;
    DosError error;
  };
  const Case cases[] = {
      {"C:\\RA\\keldrix.lst", "C:\\RA\\KELDRIX.BAK", kDosOk},
      {"C:\\RA\\KELDRIX.LST", "C:\\RA\\taken.bak", kDosAccessDenied},
      {"C:\\RA\\NONE.LST", "C:\\RA\\NONE.BAK", kDosFileNotFound},
      {"C:\\RA", "C:\\RA.BAK", kDosAccessDenied},
  };
  for (const Case& c : cases) EXPECT_EQ(fs_->Link(c.existing, c.name), c.error) << c.name;

  struct stat listing, bak;
  ASSERT_EQ(lstat(Host("RA/KELDRIX.LST").c_str(), &listing), 0);
  ASSERT_EQ(lstat(Host("RA/KELDRIX.BAK").c_str(), &bak), 0);
  EXPECT_EQ(bak.st_ino, listing.st_ino);
  EXPECT_EQ(HostContent("RA/TAKEN.BAK"), "older");
  // The name made is known to the directory's read at once.
  EXPECT_TRUE(fs_->SameFile("C:\\RA\\KELDRIX.BAK", "C:\\RA\\KELDRIX.LST"));
}

TEST_F(PosixFileSystemTest, CopyPermissionsGivesTheTargetTheSourcesModeAndOwner) {
  WriteHostFile("FILES.RA", "old");
  WriteHostFile("FILES.TMP", "new");
  const mode_t modes[] = {0640, 0604, 0600, 0755, 0444};
  for (mode_t mode : modes) {
    ASSERT_EQ(chmod(Host("FILES.RA").c_str(), mode), 0);
    ASSERT_EQ(chmod(Host("FILES.TMP").c_str(), 0666 & ~mode), 0);
    EXPECT_EQ(fs_->CopyPermissions("C:\\files.ra", "C:\\files.tmp"), kDosOk);
    EXPECT_EQ(HostMode("FILES.TMP"), mode) << std::oct << mode;
  }
  if (geteuid() != 0) return;  // only root may give a file away
  ASSERT_EQ(chown(Host("FILES.RA").c_str(), 4321, 8765), 0);
  EXPECT_EQ(fs_->CopyPermissions("C:\\FILES.RA", "C:\\FILES.TMP"), kDosOk);
  struct stat st;
  ASSERT_EQ(stat(Host("FILES.TMP").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// --- ClearReadOnly ----------------------------------------------------------

TEST_F(PosixFileSystemTest, ClearReadOnlyLetsAReadOnlyFileBeErased) {
  WriteHostFile("RDX.TMP", "left over");
  ASSERT_EQ(chmod(Host("RDX.TMP").c_str(), 0440), 0);
  EXPECT_EQ(fs_->Erase("C:\\rdx.tmp"), kDosAccessDenied);
  EXPECT_EQ(fs_->ClearReadOnly("C:\\rdx.tmp"), kDosOk);
  EXPECT_EQ(HostMode("RDX.TMP"), 0640u);
  EXPECT_EQ(fs_->Erase("C:\\rdx.tmp"), kDosOk);
  EXPECT_EQ(fs_->ClearReadOnly("C:\\rdx.tmp"), kDosFileNotFound);
}

}  // namespace
// A directory as large as an FDB directory of a big board is looked at in
// several threads: each entry still gets its own kind and answer.
TEST_F(PosixFileSystemTest, AReadOfALargeDirectoryTellsEachEntryItsOwnWriting) {
  MakeHostDir("FDB");
  constexpr int kEntries = 9000;
  auto name_of = [](int k) {
    char name[16];
    snprintf(name, sizeof name, "F%05d.DAT", k);
    return std::string(name);
  };
  for (int k = 0; k < kEntries; ++k) {
    if (k % 997 == 0) {
      MakeHostDir("FDB/" + name_of(k));
      continue;
    }
    WriteHostFile("FDB/" + name_of(k), "");
    if (k % 101 == 0) {
      ASSERT_EQ(chmod(Host("FDB/" + name_of(k)).c_str(), 0444), 0);
    }
  }

  DirectoryEntries entries;
  ASSERT_EQ(fs_->ReadDirectory("C:\\FDB", EntryDetail::kKindsAndWriting, &entries), kDosOk);

  ASSERT_TRUE(entries.complete());
  for (int k = 0; k < kEntries; ++k) {
    SCOPED_TRACE(name_of(k));
    DirectoryEntries::Entry entry;
    ASSERT_EQ(entries.FindAlike(name_of(k), &entry), 1u);
    bool directory = k % 997 == 0;
    EXPECT_EQ(entry.kind,
              directory ? DirectoryEntries::Kind::kDirectory : DirectoryEntries::Kind::kFile);
    bool writable = false;
    ASSERT_EQ(fs_->MayWrite("C:\\FDB\\" + name_of(k), &writable), kDosOk);
    EXPECT_EQ(entry.writing,
              writable ? DirectoryEntries::Writing::kYes : DirectoryEntries::Writing::kNo);
    if (!directory) {
      EXPECT_EQ(writable, k % 101 != 0);
    }
  }
}

}  // namespace keldrix
