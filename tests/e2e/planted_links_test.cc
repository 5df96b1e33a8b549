// The real program, run as root on a board on disk, where the names of the
// files a run makes anew hold what someone else put there: a link to a file
// outside the board, a link that leads nowhere, a leftover file or a
// leftover directory. Nothing is ever written through a link, and no board
// file becomes one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "support/board.h"
#include "support/host_files.h"
#include "support/run_binary.h"

namespace keldrix::testing {
namespace {

namespace fs = std::filesystem;

// The names a run makes anew, below the board's root (the current
// directory, with drive C: at c/), and as the program names them.
struct MadeName {
  const char* path;
  const char* dos;
};

const MadeName kMadeNames[] = {
    {"c/RA/files.tmp", "C:\\RA\\files.tmp"},
    {"c/RA/rdx.tmp", "C:\\RA\\rdx.tmp"},
    {"c/RA/rdx.old", "C:\\RA\\rdx.old"},
    {"c/RA/rdx.old.kx~", "C:\\RA\\rdx.old.kx~"},
    {"c/RA/FILESRA.QVR", "C:\\RA\\FILESRA.QVR"},
    {"c/RA/FILESRDX.QVR", "C:\\RA\\FILESRDX.QVR"},
    {"c/RA/FILESRA.QVR.kx~", "C:\\RA\\FILESRA.QVR.kx~"},
    {"c/RA/FILESRDX.QVR.kx~", "C:\\RA\\FILESRDX.QVR.kx~"},
    {"c/RA/FILES.RA.kx~", "C:\\RA\\FILES.RA.kx~"},
    {"c/RA/keldrix.lck", "C:\\RA\\keldrix.lck"},
    {"c/RA/FDB/KELDRIX.JNL", "C:\\RA\\FDB\\KELDRIX.JNL"},
    {"keldrix.new", "keldrix.new"},
    {"keldrix.new.kx~", "keldrix.new.kx~"},
    {"KELDRIX.LST.kx~", "KELDRIX.LST.kx~"},
    {"KELDRIX.BAK", "KELDRIX.BAK"},
};

// The commands, each with the listing it is given: USE areas 1 to 3 (a new
// area 3, whose FDB files and directory it makes), RENUM areas 2 and 1
// swapped (it moves the FDB files of both).
struct Command {
  const char* name;
  std::vector<std::string> args;
  std::vector<uint16_t> lines;
};

enum { kMake, kUse, kUseBackups, kRenum, kUsePreview, kRenumPreview };
const Command kCommands[] = {
    {"MAKE", {"MAKE"}, {1, 2, 3}},        {"USE", {"USE"}, {1, 2, 3}},
    {"USE /B", {"USE", "/B"}, {1, 2, 3}}, {"RENUM", {"RENUM"}, {2, 1}},
    {"USE /P", {"USE", "/P"}, {1, 2, 3}}, {"RENUM /P", {"RENUM", "/P"}, {2, 1}},
};

const char kSecret[] = "root:$6$secret:19000:0:99999:7:::\n";

class PlantedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a link someone planted matters to a run as root";
    char board[] = "/tmp/keldrix-planted-XXXXXX";
    ASSERT_NE(mkdtemp(board), nullptr);
    root_ = board;
    char outside[] = "/tmp/keldrix-outside-XXXXXX";
    ASSERT_NE(mkdtemp(outside), nullptr);
    outside_ = outside;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
    if (!outside_.empty()) fs::remove_all(outside_, ignored);
  }

  fs::path Ra() const { return root_ / "c" / "RA"; }
  fs::path Secret() const { return outside_ / "shadow"; }

  // A board of areas 1 and 2 with their FDB files, a lock file, and the
  // listing of the command.
  void MakeBoard(const Command& command) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path(), ignored);
    WriteHostFile(Ra() / "CONFIG.RA", ConfigRaBytes(BoardConfig()));
    WriteHostFile(Ra() / "FILES.RA", FilesRaBytes({Area(1, "Uploads"), Area(2, "Games")}));
    WriteHostFile(Ra() / "FILES.RDX", std::string("\x01\x00\x02\x00", 4));
    WriteHostFile(Ra() / "keldrix.lck", "");
    for (const char* kind : {"HDR", "IDX", "TXT"}) {
      WriteHostFile(Ra() / "FDB" / kind / ("FDB1." + std::string(kind)), "one");
      WriteHostFile(Ra() / "FDB" / kind / ("FDB2." + std::string(kind)), "two");
    }
    fs::create_directories(root_ / "c" / "FILES");
    std::string listing = ListingHeaderLine() + "\r\n";
    for (uint16_t k : command.lines) {
      listing += BuildAreaLine(Area(k, "Edited"), BoardConfig().archivers, false) + "\r\n";
    }
    WriteHostFile(root_ / "KELDRIX.LST", listing);
    WriteHostFile(Secret(), kSecret);
    ASSERT_EQ(chmod(Secret().c_str(), 0640), 0);
  }

  test_support::RunResult Run(const std::vector<std::string>& args) {
    test_support::RunOptions options;
    options.args = args;
    options.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    options.cwd = root_.string();
    return test_support::RunOnPipe(KELDRIX_BINARY, options);
  }

  // The file outside the board is as it was, byte for byte and mode, and
  // none of the board's own files is a link.
  void ExpectOutsideAndBoardFilesKept() {
    EXPECT_EQ(ReadHostFile(Secret()), kSecret);
    struct stat st;
    ASSERT_EQ(stat(Secret().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    for (fs::path name : {Ra() / "FILES.RA", Ra() / "FILES.RDX", root_ / "KELDRIX.LST",
                          Ra() / "FDB" / "HDR" / "FDB1.HDR", Ra() / "FDB" / "HDR" / "FDB2.HDR"}) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << name;
    }
  }

  fs::path root_;
  fs::path outside_;
};

// A link at every name, to the file outside or to a name outside that does
// not exist: every command runs to its end, the outside file keeps its
// bytes, and the name that led nowhere still leads nowhere.
TEST_F(PlantedNames, NoCommandWritesThroughALinkAtANameItMakesAnew) {
  for (bool dangling : {false, true}) {
    for (const Command& command : kCommands) {
      SCOPED_TRACE(std::string(command.name) + (dangling ? ", links that lead nowhere" : ""));
      MakeBoard(command);
      fs::path nowhere = outside_ / "made";
      for (const MadeName& name : kMadeNames) {
        std::string_view path = name.path;
        // A lock file that is a link is the file it leads to, only read
        // and locked (one that leads nowhere is refused, below); a journal
        // that leads to a file is refused, below.
        if (path == "c/RA/keldrix.lck" || (!dangling && path == "c/RA/FDB/KELDRIX.JNL")) continue;
        fs::remove(root_ / name.path);
        fs::create_symlink(dangling ? nowhere : Secret(), root_ / name.path);
      }
      test_support::RunResult run = Run(command.args);
      EXPECT_EQ(run.exit_code, 0) << run.output;
      ExpectOutsideAndBoardFilesKept();
      EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
      if (command.args.size() == 1 && command.lines.size() == 3 && command.args[0] == "USE") {
        EXPECT_EQ(ReadHostFile(Ra() / "FILES.RDX"), std::string("\x01\x00\x02\x00\x03\x00", 6));
      }
    }
  }
}

// A leftover file at every name (but the journal, which is a renumbering
// broken off, and the lock file), the temporaries read-only: each command
// runs to its end; the import takes none of them for its own, and removes
// those it would make.
TEST_F(PlantedNames, ALeftoverFileAtANameIsReplacedAndNeverRead) {
  for (int k = kMake; k <= kRenumPreview; ++k) {
    const Command& command = kCommands[k];
    SCOPED_TRACE(command.name);
    MakeBoard(command);
    for (const MadeName& name : kMadeNames) {
      std::string_view path = name.path;
      if (path == "c/RA/keldrix.lck" || path == "c/RA/FDB/KELDRIX.JNL") continue;
      WriteHostFile(root_ / name.path, "left by a stopped run");
      // A backup the sysop made read-only is kept, as before.
      if (path.find(".QVR") == std::string_view::npos && path != "KELDRIX.BAK") {
        ASSERT_EQ(chmod((root_ / name.path).c_str(), 0444), 0);
      }
    }
    test_support::RunResult run = Run(command.args);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ExpectOutsideAndBoardFilesKept();
    bool imports = k == kUse || k == kUseBackups || k == kRenum;
    for (const char* temporary : {"c/RA/files.tmp", "c/RA/rdx.tmp", "c/RA/rdx.old"}) {
      EXPECT_EQ(fs::exists(root_ / temporary), !imports) << temporary;
    }
    EXPECT_EQ(fs::exists(root_ / "keldrix.new"), k != kRenum);
    std::string qvr = ReadHostFile(Ra() / "FILESRA.QVR");
    if (k == kUseBackups) {
      EXPECT_EQ(qvr, FilesRaBytes({Area(1, "Uploads"), Area(2, "Games")}));
    } else {
      EXPECT_EQ(qvr, "left by a stopped run");
    }
  }
}

// A directory at one name at a time: the commands that make that name stop
// before anything is written, naming it; the others run to their end.
TEST_F(PlantedNames, ALeftoverDirectoryStopsTheCommandsThatMakeItsName) {
  struct Case {
    const char* path;
    std::set<int> refused_by;
  };
  const std::set<int> imports = {kUse, kUseBackups, kRenum, kUsePreview, kRenumPreview};
  const Case cases[] = {
      {"c/RA/files.tmp", imports},
      {"c/RA/rdx.tmp", imports},
      {"c/RA/rdx.old", imports},
      {"c/RA/FILESRA.QVR", {kUseBackups}},
      {"c/RA/FILESRDX.QVR", {kUseBackups}},
      // The previews make no lock file, but refuse what their run refuses.
      {"c/RA/keldrix.lck", imports},
      {"c/RA/FDB/KELDRIX.JNL", {kRenum, kRenumPreview}},
      {"keldrix.new", {kRenum, kRenumPreview}},
      {"KELDRIX.BAK", {kMake}},
      // A temporary of a name taken is made under a name of its own.
      {"c/RA/FILESRA.QVR.kx~", {}},
      {"c/RA/FILES.RA.kx~", {}},
      {"KELDRIX.LST.kx~", {}},
  };
  for (const Case& c : cases) {
    std::string dos;
    for (const MadeName& name : kMadeNames) {
      if (std::string_view(name.path) == c.path) dos = name.dos;
    }
    for (int k = kMake; k <= kRenumPreview; ++k) {
      const Command& command = kCommands[k];
      SCOPED_TRACE(std::string(c.path) + ", " + command.name);
      MakeBoard(command);
      fs::remove(root_ / c.path);
      fs::create_directories(root_ / c.path / "inside");
      std::map<std::string, std::string> before = HostTree(root_);
      test_support::RunResult run = Run(command.args);
      ExpectOutsideAndBoardFilesKept();
      EXPECT_TRUE(fs::is_directory(root_ / c.path / "inside"));
      if (c.refused_by.count(k) == 0) {
        EXPECT_EQ(run.exit_code, 0) << run.output;
        continue;
      }
      EXPECT_EQ(run.exit_code, 1) << run.output;
      EXPECT_NE(run.output.find(dos + " is a directory where KELDRIX makes a file of its own; "
                                      "remove it"),
                std::string::npos)
          << run.output;
      EXPECT_EQ(HostTree(root_), before);
    }
  }
}

// Where a link that leads nowhere stands in the place of an FDB file USE or
// RENUM would make, or of the lock file, the run stops before anything is
// written, naming the link and where it points.
TEST_F(PlantedNames, ALinkThatLeadsNowhereWhereAFileIsToBeMadeIsNamed) {
  struct Case {
    int command;
    const char* path;
    const char* dos;
  };
  const Case cases[] = {
      {kUse, "c/RA/FDB/HDR/FDB3.HDR", "C:\\RA\\FDB\\HDR\\FDB3.HDR"},
      {kUsePreview, "c/RA/FDB/TXT/FDB3.TXT", "C:\\RA\\FDB\\TXT\\FDB3.TXT"},
      {kUse, "c/RA/keldrix.lck", "C:\\RA\\keldrix.lck"},
      {kMake, "c/RA/keldrix.lck", "C:\\RA\\keldrix.lck"},
  };
  for (const Case& c : cases) {
    const Command& command = kCommands[c.command];
    SCOPED_TRACE(std::string(c.path) + ", " + command.name);
    MakeBoard(command);
    fs::path nowhere = outside_ / "x";
    fs::remove(root_ / c.path);
    fs::create_symlink(nowhere, root_ / c.path);
    std::map<std::string, std::string> before = HostTree(root_);
    test_support::RunResult run = Run(command.args);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find(std::string(c.dos) + " is a link to " + nowhere.string() +
                              " that does not exist; remove it"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(HostTree(root_), before);
    EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
  }
}

// A refused listing erases the import's temporaries by their names: a
// read-only leftover and a link no longer turn the refusal into a runtime
// error, and what the link leads to keeps its bytes.
TEST_F(PlantedNames, ARefusedImportErasesLeftoverTemporariesByTheirNames) {
  MakeBoard(kCommands[kUse]);
  WriteHostFile(root_ / "KELDRIX.LST", ListingHeaderLine() + "\r\n");
  WriteHostFile(Ra() / "files.tmp", "left by a stopped run");
  ASSERT_EQ(chmod((Ra() / "files.tmp").c_str(), 0444), 0);
  fs::create_symlink(Secret(), Ra() / "rdx.tmp");
  test_support::RunResult run = Run({"USE"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("KELDRIX.LST holds no area line!"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Runtime error"), std::string::npos) << run.output;
  ExpectOutsideAndBoardFilesKept();
  EXPECT_FALSE(fs::exists(fs::symlink_status(Ra() / "files.tmp")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Ra() / "rdx.tmp")));
}

// A journal that is a link was never written by a run: USE and RENUM stop,
// naming it and where it leads, which is neither read nor erased.
TEST_F(PlantedNames, AJournalThatIsALinkIsRefused) {
  for (int k : {kUse, kRenum, kRenumPreview}) {
    const Command& command = kCommands[k];
    SCOPED_TRACE(command.name);
    MakeBoard(command);
    fs::create_symlink(Secret(), Ra() / "FDB" / "KELDRIX.JNL");
    std::map<std::string, std::string> before = HostTree(root_);
    test_support::RunResult run = Run(command.args);
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("C:\\RA\\FDB\\KELDRIX.JNL is a link to " + Secret().string() +
                              ", not a journal of RENUM; remove it"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(HostTree(root_), before);
    ExpectOutsideAndBoardFilesKept();
  }
}

}  // namespace
}  // namespace keldrix::testing
