// The real program on a board of real files and FilePaths DOS cannot open:
// USE makes no directory under such a name and leaves the board as it was,
// imports an area whose directory the board already has and warns of it,
// and MAKE warns of it too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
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
using test_support::Squeezed;

// A board below a fresh directory: drive C: is root/c (D: is not mapped), RA
// is C:\RA, C:\FILES exists, and the listing KELDRIX.LST is in root/work.
class DosBoard {
 public:
  DosBoard() {
    char pattern[] = "/tmp/keldrix-dos-XXXXXX";
    if (mkdtemp(pattern) != nullptr) root_ = pattern;
    WriteHostFile(Ra() / "CONFIG.RA", ConfigRaBytes(BoardConfig()));
    WriteHostFile(Ra() / "FILES.RA", FilesRaBytes({Area(1, "Uploads")}));
    WriteHostFile(Ra() / "FILES.RDX", std::string("\x01\x00", 2));
    for (const char* kind : {"HDR", "IDX", "TXT"}) {
      WriteHostFile(Ra() / "FDB" / kind / ("FDB1." + std::string(kind)), "fdb of area 1");
    }
    // The lock file that the first run on a board makes.
    WriteHostFile(Ra() / "keldrix.lck", "");
    fs::create_directories(C() / "FILES");
  }
  ~DosBoard() { fs::remove_all(root_); }

  fs::path C() const { return root_ / "c"; }
  fs::path Ra() const { return C() / "RA"; }

  void WriteListing(const std::vector<AreaRecord>& records) {
    std::string text = ListingHeaderLine() + "\r\n";
    for (const AreaRecord& r : records) {
      text += BuildAreaLine(r, BoardConfig().archivers, false) + "\r\n";
    }
    WriteHostFile(root_ / "work" / "KELDRIX.LST", text);
  }

  RunResult Run(std::vector<std::string> args) {
    RunOptions options;
    options.args = std::move(args);
    options.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + C().string()};
    options.cwd = (root_ / "work").string();
    return test_support::RunOnPipe(KELDRIX_BINARY, options);
  }

  std::map<std::string, std::string> Tree() const { return HostTree(root_); }

 private:
  fs::path root_;
};

// The names below the root whose content differs between two trees.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
  std::vector<std::string> names;
  for (const auto& [name, content] : after) {
    auto it = before.find(name);
    if (it == before.end() || it->second != content) names.push_back(name);
  }
  for (const auto& [name, content] : before) {
    if (after.count(name) == 0) names.push_back(name + " (gone)");
  }
  return names;
}

AreaRecord OnDevice(AreaRecord r, uint8_t device) {
  r.SetByte(area::kDevice, device);
  return r;
}

enum class Outcome {
  kMade,     // exit 0, the directory `host_dir` is made
  kKept,     // exit 0, nothing made: an area on another device
  kWarned,   // exit 0, imported, the row `text` after "finished..", and MAKE's
  kRefused,  // exit 1, the error and the detail row `text`, the board unchanged
  kNotMade,  // exit 1 as before: the directory cannot be made (`text`)
};

struct PathCase {
  std::string path;      // the FilePath typed in the listing
  uint8_t device = 0;    // Dev
  std::string existing;  // a directory the board already has, below root/c
  Outcome outcome;
  std::string text;      // the detail row, warning row or message
  std::string host_dir;  // the directory made, below root/c
};

std::string Detail(std::string_view columns, std::string_view what) {
  return "line 2, FilePath (columns " + std::string(columns) + "): " + std::string(what);
}

std::vector<PathCase> PathCases() {
  const std::string never = " is a character DOS names never hold";
  const std::string longer = " is longer than a DOS name (8 characters, a dot and 3)";
  return {
      // Each rule, and a name beside it that keeps to it.
      {"C:\\FILES\\PROGRAMMING\\", 0, "", Outcome::kRefused,
       Detail("195-205", "PROGRAMMING" + longer), ""},
      {"C:\\FILES\\PROGRAMM\\", 0, "", Outcome::kMade, "", "FILES/PROGRAMM"},
      {"C:\\FILES\\OLD.FILES\\", 0, "", Outcome::kRefused, Detail("195-203", "OLD.FILES" + longer),
       ""},
      {"C:\\FILES\\OLD.FIL\\", 0, "", Outcome::kMade, "", "FILES/OLD.FIL"},
      {"C:\\FILES\\A.B.C\\", 0, "", Outcome::kRefused,
       Detail("195-199", "A.B.C holds more than one dot, a DOS name holds one at most"), ""},
      {"C:\\FILES\\MY GAMES\\", 0, "", Outcome::kRefused,
       Detail("195-202", "a blank in MY GAMES, DOS names hold none"), ""},
      {"C:\\FILES\\MY_GAMES\\", 0, "", Outcome::kMade, "", "FILES/MY_GAMES"},
      {"C:\\FILES\\GAMES \\NEW\\", 0, "", Outcome::kRefused,
       Detail("195-200", "a blank after GAMES, DOS names hold none"), ""},
      {"C:\\FILES\\A;B\\", 0, "", Outcome::kRefused, Detail("195-197", "';'" + never), ""},
      {"C:\\FILES\\A,B\\", 0, "", Outcome::kRefused, Detail("195-197", "','" + never), ""},
      {"C:\\FILES\\A=B\\", 0, "", Outcome::kRefused, Detail("195-197", "'='" + never), ""},
      {"C:\\FILES\\A[B]\\", 0, "", Outcome::kRefused, Detail("195-198", "'['" + never), ""},
      {"C:\\FILES\\A+B\\", 0, "", Outcome::kRefused, Detail("195-197", "'+'" + never), ""},
      {"C:\\FILES\\A*B\\", 0, "", Outcome::kRefused, Detail("195-197", "'*'" + never), ""},
      {"C:\\FILES\\A?B\\", 0, "", Outcome::kRefused, Detail("195-197", "'?'" + never), ""},
      {"C:\\FILES\\A\"B\\", 0, "", Outcome::kRefused, Detail("195-197", "'\"'" + never), ""},
      {"C:\\FILES\\A<B\\", 0, "", Outcome::kRefused, Detail("195-197", "'<'" + never), ""},
      {"C:\\FILES\\A|B\\", 0, "", Outcome::kRefused, Detail("195-197", "'|'" + never), ""},
      {"C:\\FILES\\A-B_C!#\\", 0, "", Outcome::kMade, "", "FILES/A-B_C!#"},
      {"C:\\FILES\\A\x01"
       "B\\",
       0, "", Outcome::kRefused, Detail("195-197", "a control byte (0x01) in the path"), ""},
      {"C:\\FILES\\A\x7F"
       "B\\",
       0, "", Outcome::kRefused, Detail("195-197", "a control byte (0x7F) in the path"), ""},
      {"C:\\FILES\\NEW\xFF"
       "ONE\\",
       0, "", Outcome::kRefused, Detail("195-201", "a no-break space (U+00A0) in the path"), ""},
      // Letters of code page 437 above 0x7F, made under the same bytes.
      {"C:\\FILES\\\x8E\x99\x9A\\", 0, "", Outcome::kMade, "", "FILES/\x8E\x99\x9A"},
      {"C:\\FILES\\CON\\", 0, "", Outcome::kRefused, Detail("195-197", "CON is a DOS device"), ""},
      {"C:\\FILES\\CON.TXT\\", 0, "", Outcome::kRefused,
       Detail("195-201", "CON.TXT names the DOS device CON"), ""},
      {"C:\\FILES\\COM1\\", 0, "", Outcome::kRefused, Detail("195-198", "COM1 is a DOS device"),
       ""},
      {"C:\\FILES\\CLOCK$\\", 0, "", Outcome::kRefused, Detail("195-200", "CLOCK$ is a DOS device"),
       ""},
      {"C:\\FILES\\COM10\\", 0, "", Outcome::kMade, "", "FILES/COM10"},
      // Lower case is upper-cased as before; steps never climb above the drive.
      {"c:\\files\\programming\\", 0, "", Outcome::kRefused,
       Detail("195-205", "PROGRAMMING" + longer), ""},
      {"c:\\files\\new\\", 0, "", Outcome::kMade, "", "FILES/NEW"},
      {"C:\\FILES\\..\\..\\UP\\", 0, "", Outcome::kMade, "", "UP"},
      // A path from the current directory of the BBS is made nowhere, here
      // at a root; a drive alone is its root.
      {"C:NEW\\", 0, "", Outcome::kRefused,
       Detail("186-190",
              "C:NEW starts from the current directory of drive C:, not from its root: write "
              "C:\\NEW"),
       ""},
      {"FILES\\NEW\\", 0, "", Outcome::kRefused,
       Detail("186-190",
              "FILES\\NEW starts from the current directory, not from a root: write \\FILES\\NEW"),
       ""},
      // Typed a column or two too far: the blanks are told, not a root.
      {" C:\\FILES\\NEW\\", 0, "", Outcome::kRefused,
       "line 2, FilePath (column 186): a blank before C:\\FILES\\NEW, DOS names hold none", ""},
      {"  \\FILES\\NEW\\", 0, "", Outcome::kRefused,
       Detail("186-187", "2 blanks before \\FILES\\NEW, DOS names hold none"), ""},
      {"C:NEW\\", 1, "", Outcome::kKept, "", ""},
      {"\\FILES\\NEW\\", 0, "", Outcome::kMade, "", "FILES/NEW"},
      {"C:\\", 0, "", Outcome::kMade, "", "."},
      {"C:", 0, "", Outcome::kMade, "", "."},
      // An unmapped drive: a name DOS cannot open is refused like any; a
      // good one keeps its message, and on another device its silence.
      {"D:\\MY GAMES\\", 0, "", Outcome::kRefused,
       Detail("189-196", "a blank in MY GAMES, DOS names hold none"), ""},
      {"D:\\GAMES\\", 0, "", Outcome::kNotMade, "Error while creating D:\\GAMES", ""},
      {"D:\\GAMES\\", 1, "", Outcome::kKept, "", ""},
      // Its parent in two spellings: which one DOS enters cannot be told
      // (DOSBox enters files, and names FILES FILES~1).
      {"C:\\FILES\\NEW\\", 0, "files", Outcome::kNotMade,
       "Error while creating C:\\FILES\\NEW line 2, FilePath (columns 186-225): C:\\FILES names "
       "2 directories, FILES and files: remove one of them",
       ""},
      {"C:\\FILES\\NEW\\SUB\\", 0, "files/NEW", Outcome::kNotMade,
       "C:\\FILES names 2 directories, FILES and files: remove one of them", ""},
      {"D:\\MY GAMES\\", 1, "", Outcome::kKept, "", ""},
      // Directories the board already has are imported, with a warning row.
      {"C:\\FILES\\PROGRAMMING\\", 0, "FILES/PROGRAMMING", Outcome::kWarned,
       "Area 1, FilePath (columns 195-205): DOS cannot reach C:\\FILES\\PROGRAMMING: "
       "PROGRAMMING" +
           longer,
       ""},
      {"c:\\files\\my games\\", 0, "FILES/my games", Outcome::kWarned,
       "Area 1, FilePath (columns 195-202): DOS cannot reach C:\\FILES\\MY GAMES: a blank in MY "
       "GAMES, DOS names hold none",
       ""},
      {"C:FILES\\", 0, "FILES", Outcome::kWarned,
       "Area 1, FilePath (columns 186-192): DOS cannot reach C:FILES: C:FILES starts from the "
       "current directory of drive C:, not from its root: write C:\\FILES",
       ""},
  };
}

TEST(DosNamesOnDisk, UseMakesNoDirectoryDosCannotOpenAndWarnsOfThoseThereAre) {
  for (const PathCase& c : PathCases()) {
    SCOPED_TRACE(c.path + " dev " + std::to_string(c.device));
    DosBoard board;
    if (!c.existing.empty()) fs::create_directories(board.C() / c.existing);
    board.WriteListing({OnDevice(Area(1, "Uploads", c.path), c.device)});
    const std::map<std::string, std::string> before = board.Tree();

    RunResult use = board.Run({"USE"});

    std::string out = Squeezed(use.output);
    switch (c.outcome) {
      case Outcome::kRefused:
        EXPECT_EQ(use.exit_code, 1) << use.output;
        EXPECT_NE(out.find(Squeezed("Error: Area 1 has a FilePath DOS cannot open!")),
                  std::string::npos)
            << use.output;
        EXPECT_NE(out.find(Squeezed(c.text)), std::string::npos) << use.output;
        EXPECT_EQ(Changed(before, board.Tree()), std::vector<std::string>{});
        break;
      case Outcome::kNotMade:
        EXPECT_EQ(use.exit_code, 1) << use.output;
        EXPECT_NE(out.find(Squeezed(c.text)), std::string::npos) << use.output;
        EXPECT_EQ(Changed(before, board.Tree()), std::vector<std::string>{});
        break;
      case Outcome::kMade:
      case Outcome::kKept:
      case Outcome::kWarned: {
        EXPECT_EQ(use.exit_code, 0) << use.output;
        if (c.outcome != Outcome::kWarned) {
          EXPECT_EQ(use.output.find("DOS cannot"), std::string::npos) << use.output;
        }
        std::vector<AreaRecord> areas = ParseFilesRa(ReadHostFile(board.Ra() / "FILES.RA"));
        ASSERT_EQ(areas.size(), 1u);
        if (c.outcome == Outcome::kMade) {
          EXPECT_TRUE(fs::is_directory(board.C() / c.host_dir));
        } else {
          // Nothing but FILES.RA and the backups of the files it replaces has
          // changed (FILES.RDX is the same): no directory is made.
          EXPECT_EQ(
              Changed(before, board.Tree()),
              (std::vector<std::string>{"c/RA/FILES.RA", "c/RA/FILESRA.BAK", "c/RA/FILESRDX.BAK"}));
        }
        if (c.outcome != Outcome::kWarned) break;
        EXPECT_NE(out.find(Squeezed(", finished..") + Squeezed("\xE2\x96\xA0 " + c.text)),
                  std::string::npos)
            << use.output;
        RunResult make = board.Run({"MAKE"});
        EXPECT_EQ(make.exit_code, 0) << make.output;
        EXPECT_NE(Squeezed(make.output).find(Squeezed("\xE2\x96\xA0 " + c.text)), std::string::npos)
            << make.output;
        break;
      }
    }
  }
}

// A FilePath typed in UTF-8 into a listing of code page 437 (MÜSIK as
// M├£SIK): USE and RENUM make no directory under the name no one typed; one
// the board has is its name, and code page 437 beside UTF-8 is code page 437.
TEST(DosNamesOnDisk, NoDirectoryIsMadeUnderAPathTypedInUtf8) {
  struct Case {
    std::string path;
    uint8_t device;
    std::string existing;  // below root/c
    std::string made;      // below root/c, empty when the line is refused
  };
  const std::string typed = "C:\\FILES\\M\xC3\x9CSIK\\";
  const std::string refused =
      "line 2, FilePath (columns 196-197): \xE2\x94\x9C\xC2\xA3 is \xC3\x9C in UTF-8, the listing "
      "is code page 437: type \xC3\x9C as code page 437, or save all of the listing as UTF-8";
  const Case cases[] = {
      {typed, 0, "", ""},
      {typed, 0, "FILES/M\xC3\x9CSIK", "FILES/M\xC3\x9CSIK"},
      {typed, 1, "", "FILES"},
      {"C:\\FILES\\M\x9ASIK\\", 0, "", "FILES/M\x9ASIK"},
      {"C:\\FILES\\\xC3\x9C\x9A\\", 0, "", "FILES/\xC3\x9C\x9A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " dev " + std::to_string(c.device));
    for (const char* command : {"USE", "RENUM"}) {
      SCOPED_TRACE(command);
      // RENUM is refused its line; a line it takes is USE's.
      if (!c.made.empty() && std::string(command) == "RENUM") continue;
      DosBoard board;
      if (!c.existing.empty()) fs::create_directories(board.C() / c.existing);
      // RENUM has a number to change: the area's line says 2.
      uint16_t number = std::string(command) == "USE" ? 1 : 2;
      board.WriteListing({OnDevice(Area(number, "Music", c.path), c.device)});
      const std::map<std::string, std::string> before = board.Tree();

      RunResult run = board.Run({command});

      if (c.made.empty()) {
        EXPECT_EQ(run.exit_code, 1) << run.output;
        std::string area = number == 1 ? "1" : "2";
        EXPECT_NE(run.output.find("Error: Area " + area + " has a FilePath typed in UTF-8!\n  " +
                                  refused + "\n"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(Changed(before, board.Tree()), std::vector<std::string>{});
        continue;
      }
      EXPECT_EQ(run.exit_code, 0) << run.output;
      std::vector<AreaRecord> areas = ParseFilesRa(ReadHostFile(board.Ra() / "FILES.RA"));
      ASSERT_EQ(areas.size(), 1u);
      EXPECT_EQ(areas[0].String(area::kFilePath), c.path);
      EXPECT_TRUE(fs::is_directory(board.C() / c.made));
    }
  }
}

// The name a line gives area 1 is typed in UTF-8: RENUM refuses it before
// anything moves, as USE does; the listing stays as it was typed.
TEST(DosNamesOnDisk, RenumRefusesANameTypedInUtf8BeforeAnythingMoves) {
  DosBoard board;
  board.WriteListing({Area(2, "Uploads", "C:\\FILES\\"), Area(1, "M\xC3\xBCsik", "C:\\FILES\\")});
  const std::map<std::string, std::string> before = board.Tree();

  RunResult renum = board.Run({"RENUM"});

  EXPECT_EQ(renum.exit_code, 1) << renum.output;
  EXPECT_NE(renum.output.find("Error: Area 1 has an AreaName typed in UTF-8!\n  line 3, AreaName "
                              "(columns 7-8): \xE2\x94\x9C\xE2\x95\x9D is \xC3\xBC in UTF-8, "
                              "the listing is code page 437: type \xC3\xBC as code page 437, or "
                              "save all of the listing as UTF-8\n"),
            std::string::npos)
      << renum.output;
  EXPECT_EQ(Changed(before, board.Tree()), std::vector<std::string>{});
}

}  // namespace
}  // namespace keldrix::testing
