// Whole runs on a board on the Windows disk (under Wine in scripts/windows)
// beside another program that holds a file open as the BBS does: the lock
// file a run holds can be neither renamed nor erased, and a hold that comes
// while RENUM moves files is undone on the disk itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/windows_file_system.h"
#include "shell/board_lock.h"
#include "shell/run.h"
#include "support/board.h"
#include "support/screen_console.h"
#include "util/stop.h"

namespace keldrix::testing {
namespace {

namespace stdfs = std::filesystem;

// Drive C: at a fresh temporary directory, holding `board`'s files.
class HostBoard {
 public:
  explicit HostBoard(const Board& board) {
    std::random_device random;
    root_ = stdfs::temp_directory_path() / ("keldrix-held-" + std::to_string(random()));
    for (const std::string& name : board.fs.List()) {
      stdfs::path path = Host(name);
      if (std::optional<std::string> content = board.fs.Content(name)) {
        stdfs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << *content;
      } else {
        stdfs::create_directories(path);
      }
    }
    std::string drive;
    EXPECT_TRUE(WideToCp437(root_.wstring(), &drive));
    drives_ = {{'C', drive}};
  }
  ~HostBoard() {
    std::error_code ignored;
    stdfs::remove_all(root_, ignored);
  }

  // The host path of a DOS name on drive C:.
  stdfs::path Host(const std::string& name) const {
    if (name.size() <= 3) return root_;
    return root_ / stdfs::path(name.substr(3)).make_preferred();
  }
  // Every file below the board's root with its content.
  std::map<std::wstring, std::string> Files() const {
    std::map<std::wstring, std::string> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(root_)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().wstring()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
  }
  const std::map<char, std::string>& drives() const { return drives_; }

 private:
  stdfs::path root_;
  std::map<char, std::string> drives_;
};

// Another program's opening of a file that shares reading and writing,
// not its deletion.
HANDLE HoldOpen(const stdfs::path& path) {
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The Windows file system with a BBS that opens the file `held` just before
// it is renamed, and lets it go once the rename has failed.
class BbsOpensAFile : public WindowsFileSystem {
 public:
  BbsOpensAFile(const HostBoard& board, std::string held)
      : WindowsFileSystem(board.drives()), board_(board), held_(std::move(held)) {}

  DosError Rename(std::string_view from, std::string_view to) override {
    if (opened_ || from != held_) return WindowsFileSystem::Rename(from, to);
    opened_ = true;
    HANDLE bbs = HoldOpen(board_.Host(held_));
    EXPECT_NE(bbs, INVALID_HANDLE_VALUE) << held_;
    DosError error = WindowsFileSystem::Rename(from, to);
    CloseHandle(bbs);
    return error;
  }
  bool opened() const { return opened_; }

 private:
  const HostBoard& board_;
  std::string held_;
  bool opened_ = false;
};

// The BBS opens an FDB temporary after RENUM tested the files and moved
// them: Windows refuses its rename, and the moves made are undone on the
// disk, the file named as held.
TEST(WindowsHeldFiles, AHoldThatComesWhileRenumMovesIsUndoneOnTheDisk) {
  HostBoard host(BoardSwappingTwoAreas());
  const auto before = host.Files();
  BbsOpensAFile fs(host, "C:\\RA\\FDB\\TXT\\FDB2.QVR");
  ScreenConsole console;
  keldrix::Run run(console, fs, {{"RA", "C:\\RA"}}, {"RENUM", "C:\\KELDRIX.LST"});

  EXPECT_EQ(RunProgram(run), 5);
  EXPECT_TRUE(fs.opened());
  EXPECT_EQ(console.stdout_lines(),
            (std::vector<std::string>{
                "Runtime error 005 at rename C:\\RA\\FDB\\TXT\\FDB2.QVR.",
                "C:\\RA\\FDB\\TXT\\FDB2.QVR is open in another program, the BBS perhaps: try "
                "again when it is closed",
                "- nothing has been changed, the FDB files and the listing are as before"}));
  EXPECT_EQ(host.Files(), before);
}

// A BBS that shares nothing of FILES.RA: no run can even open it, and the
// row below says that another program holds it rather than blaming the
// permissions.
TEST(WindowsHeldFiles, AFilesRaHeldWithoutSharingIsNotAvailableAndSaidToBeHeld) {
  HostBoard host(BoardSwappingTwoAreas());
  const auto before = host.Files();
  HANDLE bbs = CreateFileW(host.Host("C:\\RA\\FILES.RA").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(bbs, INVALID_HANDLE_VALUE);
  for (const char* command : {"MAKE", "USE", "RENUM"}) {
    SCOPED_TRACE(command);
    WindowsFileSystem fs(host.drives());
    ScreenConsole console;
    keldrix::Run run(console, fs, {{"RA", "C:\\RA"}}, {command, "C:\\KELDRIX.LST"});

    EXPECT_EQ(RunProgram(run), 1);
    std::vector<std::string> rows = console.RowTexts();
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(rows.end() - 4, rows.end()),
        (std::vector<std::string>{
            ErrorRow("C:\\RA\\FILES.RA is not available!"),
            "  C:\\RA\\FILES.RA is open in another program, the BBS perhaps: try again when it",
            "is closed", ""}));
  }
  CloseHandle(bbs);
  EXPECT_EQ(host.Files(), before);
}

// The lock file a run holds: another program can neither rename nor erase
// it, so a second run finds the board taken; once the run ends, it can.
TEST(WindowsHeldFiles, TheLockFileOfARunCanBeNeitherRenamedNorErased) {
  HostBoard host(BoardSwappingTwoAreas());
  const std::wstring lock = host.Host("C:\\RA\\keldrix.lck").wstring();
  const std::wstring moved = host.Host("C:\\RA\\moved.lck").wstring();
  {
    WindowsFileSystem fs(host.drives());
    ScreenConsole console;
    keldrix::Run first(console, fs, {{"RA", "C:\\RA"}}, {"USE"});
    first.board.ra_path = "C:\\RA\\";
    first.options.command = Command::kUse;
    TakeBoardLock(first);

    EXPECT_EQ(MoveFileW(lock.c_str(), moved.c_str()), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(DeleteFileW(lock.c_str()), 0);
    WindowsFileSystem other_fs(host.drives());
    keldrix::Run second(console, other_fs, {{"RA", "C:\\RA"}}, {"RENUM"});
    second.board.ra_path = "C:\\RA\\";
    second.options.command = Command::kRenum;
    try {
      TakeBoardLock(second);
      ADD_FAILURE() << "a second run took the board";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, "another KELDRIX run is using this board, try again when it ends!");
    }
  }
  EXPECT_NE(MoveFileW(lock.c_str(), moved.c_str()), 0);
}

}  // namespace
}  // namespace keldrix::testing
