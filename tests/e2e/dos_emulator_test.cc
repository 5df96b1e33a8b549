// The board USE wrote, opened from inside a DOS emulator (DOSBox, headless):
// DOS enters every FilePath USE made, lists the FDB files, and copies
// FILES.RA and FILES.RDX byte for byte; a directory USE warned of is one DOS
// cannot enter. Skipped where no emulator is installed.
#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/area_line.h"
#include "formats/area_record.h"
#include "formats/listing_layout.h"
#include "support/board.h"
#include "support/host_files.h"
#include "support/run_binary.h"

namespace keldrix::testing {
namespace {

namespace fs = std::filesystem;
using test_support::RunOptions;
using test_support::RunResult;

// The emulator's program on PATH; empty when there is none.
std::string FindDosBox() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/usr/local/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / "dosbox";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// The file of the directory named `name` in any letter case.
std::string ReadAnyCase(const fs::path& dir, const std::string& name) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string entry_name = entry.path().filename().string();
    if (strcasecmp(entry_name.c_str(), name.c_str()) == 0) return ReadHostFile(entry.path());
  }
  return "<absent>";
}

struct DirCase {
  std::string typed;    // the FilePath of the listing
  std::string entered;  // where DOS stands after CD into the stored FilePath
};

TEST(DosEmulator, OpensTheBoardUseWrote) {
  const std::string dosbox = FindDosBox();
  if (dosbox.empty()) GTEST_SKIP() << "no DOS emulator (dosbox) on PATH: the board is not opened";

  char pattern[] = "/tmp/keldrix-dosbox-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  // The board goes with the test, however it ends.
  struct RemovedAtEnd {
    fs::path root;
    ~RemovedAtEnd() { fs::remove_all(root); }
  } removed{root};
  const fs::path c = root / "c";
  const fs::path out = root / "out";
  const DirCase dirs[] = {
      {"C:\\FILES\\NEW\\", "C:\\FILES\\NEW"},
      {"C:\\FILES\\OLD.FIL\\", "C:\\FILES\\OLD.FIL"},
      {"c:\\files\\lower\\", "C:\\FILES\\LOWER"},
      {"C:\\FILES\\A-B_C!#\\", "C:\\FILES\\A-B_C!#"},
      {"\\FILES\\NODRIVE\\", "C:\\FILES\\NODRIVE"},
      {"C:\\FILES\\", "C:\\FILES"},
      // The board had it before: imported and warned of, and DOS cannot enter it.
      {"C:\\FILES\\PROGRAMMING\\", "C:\\"},
  };
  WriteHostFile(c / "RA" / "CONFIG.RA", ConfigRaBytes(BoardConfig()));
  WriteHostFile(c / "RA" / "FILES.RA", FilesRaBytes({Area(1, "Uploads")}));
  for (const char* kind : {"HDR", "IDX", "TXT"}) fs::create_directories(c / "RA" / "FDB" / kind);
  fs::create_directories(c / "FILES" / "PROGRAMMING");
  fs::create_directories(out);
  std::vector<std::string> listing = {ListingHeaderLine()};
  for (size_t i = 0; i < std::size(dirs); ++i) {
    AreaRecord area = Area(static_cast<uint16_t>(i + 1), "Area", dirs[i].typed);
    listing.push_back(BuildAreaLine(area, BoardConfig().archivers, false));
  }
  WriteHostLines(root / "KELDRIX.LST", listing);

  RunOptions use;
  use.args = {"USE"};
  use.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + c.string()};
  use.cwd = root.string();
  RunResult imported = test_support::RunOnPipe(KELDRIX_BINARY, use);
  ASSERT_EQ(imported.exit_code, 0) << imported.output;
  ASSERT_NE(imported.output.find("DOS cannot reach C:\\FILES\\PROGRAMMING"), std::string::npos)
      << imported.output;

  // One CD from the root into each stored FilePath, then where DOS stands.
  std::vector<std::string> batch = {"@ECHO OFF"};
  std::vector<AreaRecord> areas = ParseFilesRa(ReadHostFile(c / "RA" / "FILES.RA"));
  ASSERT_EQ(areas.size(), std::size(dirs));
  for (const AreaRecord& area : areas) {
    std::string path = area.String(area::kFilePath);
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    batch.insert(batch.end(), {"CD \\", "CD " + path, "CD >> D:\\CD.TXT"});
  }
  for (const char* kind : {"HDR", "IDX", "TXT"}) {
    batch.push_back("DIR C:\\RA\\FDB\\" + std::string(kind) + " > D:\\" + kind + ".TXT");
  }
  batch.insert(batch.end(), {"COPY C:\\RA\\FILES.RA D:\\FILESRA.CPY > NUL",
                             "COPY C:\\RA\\FILES.RDX D:\\FILESRDX.CPY > NUL", "EXIT"});
  WriteHostLines(out / "CHECK.BAT", batch);
  WriteHostLines(root / "dosbox.conf",
                 {"[sdl]", "output=surface", "[mixer]", "nosound=true", "[sblaster]", "sbtype=none",
                  "[speaker]", "pcspeaker=false", "tandy=off", "[dos]", "keyboardlayout=none",
                  "[autoexec]", "MOUNT C \"" + c.string() + "\"",
                  "MOUNT D \"" + out.string() + "\"", "C:", "CALL D:\\CHECK.BAT", "EXIT"});

  RunOptions emulator;
  emulator.args = {"-conf", (root / "dosbox.conf").string(), "-noconsole", "-exit"};
  // Headless, silent, and with its own home, so that the sysop's settings play no part.
  emulator.env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + root.string()};
  emulator.cwd = root.string();
  // An emulator that waits for a key or a window is killed, and the test fails.
  emulator.timeout = std::chrono::seconds(60);
  RunResult dos = test_support::RunOnPipe(dosbox, emulator);
  ASSERT_FALSE(dos.timed_out) << "the emulator did not end within 60 seconds\n" << dos.errors;

  std::vector<std::string> entered;
  for (const DirCase& d : dirs) entered.push_back(d.entered);
  EXPECT_EQ(ReadHostLines(out / "CD.TXT"), entered);
  for (const char* kind : {"HDR", "IDX", "TXT"}) {
    std::string listed = ReadHostFile(out / (std::string(kind) + ".TXT"));
    for (size_t n = 1; n <= std::size(dirs); ++n) {
      std::string entry = "FDB" + std::to_string(n);
      entry.resize(9, ' ');
      EXPECT_NE(listed.find(entry + kind), std::string::npos) << entry << kind << "\n" << listed;
    }
  }
  EXPECT_EQ(ReadHostFile(out / "FILESRA.CPY"), ReadAnyCase(c / "RA", "FILES.RA"));
  EXPECT_EQ(ReadHostFile(out / "FILESRDX.CPY"), ReadAnyCase(c / "RA", "FILES.RDX"));
}

}  // namespace
}  // namespace keldrix::testing
