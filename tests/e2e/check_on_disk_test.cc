// CHECK by the real program on boards on disk, one fault each: the rows it
// shows on a pipe, its exit code, and the board it leaves byte for byte as
// it found it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "formats/area_record.h"
#include "formats/renum_journal.h"
#include "support/board.h"
#include "support/host_files.h"
#include "support/run_binary.h"

namespace keldrix::testing {
namespace {

namespace fs = std::filesystem;
using test_support::RunOptions;
using test_support::RunResult;

// Builds a small three-area board in a temporary directory, runs the real program on it and
// compares the rows shown, the exit code and the files on disk. The faults stand in one table,
// which is walked twice: once for plain CHECK and once for CHECK /F. For each case the board is
// made anew, opened to other users if needed and then damaged, and the snapshot is taken after
// that, so a difference can come only from the run. Where permissions are the fault and the tests
// run as root, the program is started through setpriv as another user. The tests after the table
// follow single records, stopped runs and the lock.
constexpr const char* kSetpriv = "/usr/bin/setpriv";

class CheckOnDisk : public ::testing::Test {
 protected:
  // Also called by hand, by Prepare and by the round trip test, to get a fresh board in mid-test.
  // mkdtemp gives a new directory at each call and root_ is overwritten, so TearDown has to come
  // first, or the former board stays behind in /tmp.
  void SetUp() override {
    char pattern[] = "/tmp/keldrix-check-XXXXXX";
    // mkdtemp writes the name it chose over the six X's, which is why pattern is a writable array
    // and not a pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    WriteHostFile(Ra() / "CONFIG.RA", ConfigRaBytes(BoardConfig()));
    // The board starts with its lock file, as after an earlier run; the state without one has its
    // own test below.
    WriteHostFile(Ra() / "keldrix.lck", "");
    // The paths agree with the directories WriteAreas makes, "A" and the area number below
    // c/FILES, so that the plain board has no finding.
    WriteAreas({Area(1, "Uploads", "C:\\FILES\\A1\\"), Area(2, "Games", "C:\\FILES\\A2\\"),
                Area(3, "Utilities", "C:\\FILES\\A3\\")});
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Ra() const { return root_ / "c" / "RA"; }
  // The kind serves callers as directory and, in the file name, as extension. The name keeps the
  // case it is given: on a host file system that tells case apart, fdb1.hdr is a second file
  // beside FDB1.HDR, which some cases rely on.
  fs::path Fdb(const std::string& kind, const std::string& file) const {
    return Ra() / "FDB" / kind / file;
  }

  // FILES.RA of the records, FILES.RDX naming the area of each, their FDB
  // files and directories: a whole board.
  void WriteAreas(const std::vector<AreaRecord>& records) {
    // FILES.RA and FILES.RDX are replaced whole, but what earlier records had is not removed.
    // SetUp has already made the files of areas 1 to 3, so a case that writes fewer areas still
    // finds their FDB files there and has to remove those it does not want reported. The FDB files
    // of the used records are written empty, so a test that needs content in them writes it after
    // this call.
    WriteHostFile(Ra() / "FILES.RA", FilesRaBytes(records));
    std::string rdx;
    for (const AreaRecord& r : records) {
      // An entry of FILES.RDX is the area number in two bytes, low byte first: area 10000 is
      // 0x2710 and gives 10 27.
      uint16_t area = r.Word(area::kAreaNum);
      rdx += static_cast<char>(area & 0xFF);
      rdx += static_cast<char>(area >> 8);
      // The skip comes after the entry is added: entry n stands for record n, so an unused record
      // without its entry would shift those behind it. It gets no FDB files and no directory.
      if (r.IsUnused()) continue;
      for (const char* kind : {"HDR", "IDX", "TXT"}) {
        WriteHostFile(Fdb(kind, "FDB" + std::to_string(area) + "." + kind), "");
      }
      fs::create_directories(root_ / "c" / "FILES" / ("A" + std::to_string(area)));
    }
    WriteHostFile(Ra() / "FILES.RDX", rdx);
  }

  // Opens the board to everyone, so that a run as nobody meets only the
  // fault a case makes.
  void OpenToEveryone() {
    // The iterator below gives what is inside root_ but not root_ itself, and mkdtemp makes that
    // directory for its owner alone. Without this line another user could not even enter the
    // board.
    fs::permissions(root_, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      // Directories need the execute bit to be entered and searched; files get reading and writing
      // for everyone and no more. This overwrites earlier modes, so a chmod that is to be the
      // fault has to come after it.
      fs::permissions(entry.path(), entry.is_directory()
                                        ? fs::perms::all
                                        : fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read | fs::perms::group_write |
                                              fs::perms::others_read | fs::perms::others_write);
    }
  }

  // Runs the program once with its output on a pipe and waits for the result. With as_nobody the
  // program started is setpriv, which changes the user and then becomes KELDRIX, so the exit code
  // and the output are still those of KELDRIX.
  RunResult Run(const std::vector<std::string>& args, bool as_nobody = false) {
    RunOptions options;
    options.args = args;
    // Drive C: is mapped to root_/c, so C:\RA\FILES.RA in a message is root_/c/RA/FILES.RA on the
    // host. No other drive is set here, which the cases with a path on D: depend on.
    options.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    // The current directory is root_, above drive C: and inside the tree that HostTree compares. A
    // listing, backup or work file left there by a run therefore shows up as a change.
    options.cwd = root_.string();
    std::string binary = KELDRIX_BINARY;
    if (as_nobody) {
      // The options of setpriv go before the name of the program, and the program's own arguments
      // stay behind it: setpriv --reuid=65534 --regid=65534 --clear-groups KELDRIX CHECK. Clearing
      // the groups matters, because root's supplementary groups could still open files to the run.
      options.args.insert(options.args.begin(),
                          {"--reuid=65534", "--regid=65534", "--clear-groups", KELDRIX_BINARY});
      binary = kSetpriv;
    }
    return test_support::RunOnPipe(binary, options);
  }

  // Changes with each SetUp. A path taken from Ra() or Fdb() before a board is made anew points
  // into the removed one, so paths are built where they are used.
  fs::path root_;
};

TEST_F(CheckOnDisk, AHealthyBoardIsWhole) {
  // Taken before the run, so that a file made, changed or removed by CHECK makes the two trees
  // differ.
  auto before = HostTree(root_);
  RunResult run = Run({"CHECK"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("\nthe board is whole\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\xE2\x96\xA0 Error"), std::string::npos) << run.output;
  EXPECT_EQ(HostTree(root_), before);
}

// CHECK writes nothing, not even the lock file on a board that has none.
TEST_F(CheckOnDisk, ABoardWithoutALockFileIsLeftWithoutOne) {
  // Removed before the snapshot: a lock file made by the run would then be an entry that the first
  // tree does not have.
  fs::remove(Ra() / "keldrix.lck");
  auto before = HostTree(root_);
  RunResult run = Run({"CHECK"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("\nthe board is whole\n"), std::string::npos) << run.output;
  EXPECT_EQ(HostTree(root_), before);
}

// Named ahead because the two types refer to each other: CheckFaults takes a FaultCase by
// reference, and a FaultCase holds a function that takes a CheckFaults.
struct FaultCase;

// Opens part of the fixture to the table. The functions in FaultCases are no members of the
// fixture, so they could not call its protected helpers; the using lines make Fdb, Ra and
// WriteAreas public, and Root hands out a copy of the path that cannot redirect the board.
class CheckFaults : public CheckOnDisk {
 public:
  using CheckOnDisk::Fdb;
  using CheckOnDisk::Ra;
  using CheckOnDisk::WriteAreas;
  fs::path Root() const { return root_; }
  bool Prepare(const FaultCase& c);
  static bool AsNobody(const FaultCase& c);
};

// One line of the fault table. The values are given by position, so setting a later field means
// writing out those before it: "1, false, true" is exit code 1, not mended by CHECK /F, run as
// nobody. The rows have to be the complete list of findings, because their number is compared with
// what CHECK shows.
struct FaultCase {
  const char* name;
  // Runs on a board just made, after its permissions have been opened, and once per Prepare. It
  // has to find its paths through the fixture it is given, as the directory is another one each
  // time.
  std::function<void(CheckFaults&)> make;
  // The rows CHECK shows for the fault, each whole on its line.
  std::vector<std::string> rows;
  // The code of CHECK and, for a fault that is not mended, of CHECK /F too. In the table 1 goes
  // with at least one error among the rows and 0 with warnings alone; a new case should keep to
  // that.
  int exit_code;
  // CHECK /F mends the fault; otherwise it changes nothing.
  bool mendable = false;
  // For faults that root would not meet, since permission bits and the sticky bit do not bind
  // root. The cases of a read-only file leave this false: their rows are expected of a run by root
  // as well.
  bool as_nobody = false;
  // What CHECK /F shows of a fault it does not mend.
  std::string unmended = "\n- nothing ";
};

// The journal of a renumbering of two areas broken off after its moves, as
// RENUM writes it.
std::string PendingJournal() {
  // The journal is written by the real writer into a file system in memory, so its bytes are in
  // the true format without a file on the board. The cases then put them where they want the
  // journal to stand.
  MemoryFileSystem memory;
  memory.AddFile("C:\\KELDRIX.LST", "header\r\n");
  RenumJournal journal;
  journal.stage = RenumStage::kRestoring;
  journal.listing_name = "C:\\KELDRIX.LST";
  // Indexed by area number, so entry 0 belongs to no area. Entries 1 and 2 hold 2 and 1: the two
  // areas trade their numbers.
  journal.old_numbers = {0, 2, 1};
  WriteRenumJournal(memory, "C:\\KELDRIX.JNL", journal);
  // Had the write left no file in memory, the result would be an empty string and not an
  // exception; the case using it would then miss its row.
  return memory.Content("C:\\KELDRIX.JNL").value_or("");
}

// Makes the bytes of an index by hand, in the layout WriteAreas uses, so that a case can let it
// disagree with FILES.RA. Rdx({1, 3, 3}) is 01 00 03 00 03 00.
std::string Rdx(std::initializer_list<uint16_t> words) {
  std::string bytes;
  for (uint16_t w : words) {
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>(w >> 8);
  }
  return bytes;
}

// Takes the record by value and returns the changed copy, so the records the cases share stay as
// they are. Callers pass offset 0 for the word that holds the area number.
AreaRecord WithWord(AreaRecord r, size_t offset, uint16_t value) {
  r.SetWord(offset, value);
  return r;
}

// The tests search for a line break and this text together, so a mention of an error inside a line
// does not count as a row. The hex escapes are the bytes of one UTF-8 character; the blank behind
// the last one also ends the escape, which would otherwise swallow any hex digits that followed.
const std::string kError = "\xE2\x96\xA0 Error: ";
const std::string kWarning = "\xE2\x96\xA0 Warning: ";

// Builds the table anew for each test that walks it. A fault often has side effects, such as FDB
// files left without an area; a case either removes them or lists their rows too, since one
// finding more than the rows fails it.
std::vector<FaultCase> FaultCases() {
  // The functions below capture these with [=], by copy. They run after this function has
  // returned, so a capture by reference would refer to records that no longer exist.
  const AreaRecord a1 = Area(1, "Uploads", "C:\\FILES\\A1\\");
  const AreaRecord a2 = Area(2, "Games", "C:\\FILES\\A2\\");
  const AreaRecord a3 = Area(3, "Utilities", "C:\\FILES\\A3\\");
  return {
      {"PartialRecord",
       [](CheckFaults& t) {
         // Added behind the three whole records already there, so those stay valid and the row can
         // name both numbers, 3 records and 100 bytes.
         std::string bytes = ReadHostFile(t.Ra() / "FILES.RA") + std::string(100, 'x');
         WriteHostFile(t.Ra() / "FILES.RA", bytes);
       },
       {kError + "FILES.RA ends in a partial record of 100 bytes behind its 3 records, USE and "
                 "RENUM refuse it"},
       1},
      // A FILES.RA cut to nothing: the listing MAKE writes of it holds no area line.
      {"NoRecord",
       [](CheckFaults& t) {
         // This empties FILES.RA and FILES.RDX, but the nine FDB files from SetUp remain. They
         // would be reported as files of no used area, so the loops below remove them; the
         // directories A1 to A3 may stay, as a directory without an area is no finding.
         t.WriteAreas({});
         for (const char* kind : {"HDR", "IDX", "TXT"}) {
           for (int n = 1; n <= 3; ++n) {
             fs::remove(t.Fdb(kind, "FDB" + std::to_string(n) + "." + kind));
           }
         }
       },
       {kError + "FILES.RA holds no record: the BBS has no file area, and USE and RENUM refuse "
                 "the listing MAKE writes of it, which holds no area line"},
       1},
      {"TwoRecordsOfOneArea",
       [=](CheckFaults& t) {
         // Records are counted by position from 1, hence 2 and 4 in the row. WriteAreas makes the
         // index 1, 2, 3, 2 to match, so the index brings no finding of its own.
         t.WriteAreas({a1, a2, a3, Area(2, "Games again", "C:\\FILES\\A2\\")});
       },
       {kError + "area 2 Games: FILES.RA holds two records of this area, records 2 and 4, USE "
                 "and RENUM refuse it"},
       1,
       true},
      // The used record keeps the area and its FDB files; the unused one
      // goes behind the others.
      {"UnusedRecordBeforeTheUsedOneOfItsArea",
       [=](CheckFaults& t) {
         // The first record of area 2 is the unused one. Until CHECK /F puts the used record in
         // its place, the FDB2 files are expected to be reported as of no used area, which gives
         // the three warnings beside the error.
         t.WriteAreas({a1, UnusedArea(2), a3, a2});
       },
       {kError + "area 2 Games: FILES.RA holds two records of this area, records 2 and 4, USE "
                 "and RENUM refuse it",
        kWarning + "C:\\RA\\FDB\\HDR\\FDB2.HDR (0 bytes) is of no used area, it is left as it is",
        kWarning + "C:\\RA\\FDB\\IDX\\FDB2.IDX (0 bytes) is of no used area, it is left as it is",
        kWarning + "C:\\RA\\FDB\\TXT\\FDB2.TXT (0 bytes) is of no used area, it is left as it is"},
       1,
       true},
      {"TwoRecordsOfOneAreaAndAPartialRecord",
       [=](CheckFaults& t) {
         t.WriteAreas({a1, a2, a3, Area(2, "Games again", "C:\\FILES\\A2\\")});
         // The bytes are added after WriteAreas, which writes FILES.RA whole and would drop them.
         // Alone the double area could be mended; with the partial record behind it CHECK /F has
         // to leave both.
         std::string bytes = ReadHostFile(t.Ra() / "FILES.RA") + std::string(10, 'x');
         WriteHostFile(t.Ra() / "FILES.RA", bytes);
       },
       {kError + "FILES.RA ends in a partial record of 10 bytes behind its 4 records, USE and "
                 "RENUM refuse it",
        kError + "area 2 Games: FILES.RA holds two records of this area, records 2 and 4, USE "
                 "and RENUM refuse it"},
       1,
       false,
       false,
       "\n- the records of one area are left as they are: FILES.RA ends in a partial record, "
       "whose 10 bytes a FILES.RA written anew would lose\n"},
      {"RecordsNumberedZero",
       [=](CheckFaults& t) {
         t.WriteAreas({a1, a2, a3});
         // WriteAreas comes first with the true number 3, so the FDB files and the index entry are
         // those of area 3. Then only FILES.RA is written again with number 0 in the third record.
         // Passing the 0 to WriteAreas would have made files named FDB0 and an index entry of 0.
         WriteHostFile(t.Ra() / "FILES.RA", FilesRaBytes({a1, a2, WithWord(a3, 0, 0)}));
       },
       {kWarning + "FILES.RA holds 1 record numbered 0, as an older version of RemoteAccess "
                   "wrote them: each is the area of its position, USE numbers it"},
       0},
      {"AreaAboveTheListing",
       [=](CheckFaults& t) {
         // One above the highest number that four columns can show. The gap from 4 to 9999 is
         // expected to bring no row of its own here, unlike the small gaps in later cases.
         t.WriteAreas({a1, a2, a3, Area(10000, "Far", "C:\\FILES\\A3\\")});
       },
       {kError + "area 10000 Far: its number is above 9999, no listing can carry it"},
       1},
      {"IndexIsADirectory",
       [](CheckFaults& t) {
         // The file has to go first: a directory cannot be made under a name that a file holds.
         fs::remove(t.Ra() / "FILES.RDX");
         fs::create_directory(t.Ra() / "FILES.RDX");
       },
       {kError + "FILES.RDX is a directory, the BBS cannot find its areas"},
       1},
      {"IndexMissing",
       [](CheckFaults& t) { fs::remove(t.Ra() / "FILES.RDX"); },
       {kError + "FILES.RDX is missing, the BBS cannot find its areas"},
       1,
       true},
      {"IndexShort",
       [](CheckFaults& t) {
         WriteHostFile(t.Ra() / "FILES.RDX", Rdx({1, 2}));
       },
       {kError + "FILES.RDX is short, it holds 2 entries for the 3 records of FILES.RA"},
       1,
       true},
      // Two bytes to an entry: an odd one is no entry, and no shortage.
      {"IndexEndsInAPartialEntry",
       [](CheckFaults& t) {
         // Seven bytes: three whole entries of two bytes for the three records, and one byte over.
         // So the partial entry is reported and no shortage.
         WriteHostFile(t.Ra() / "FILES.RDX", Rdx({1, 2, 3}) + "\x04");
       },
       {kError + "FILES.RDX ends in a partial entry of 1 byte behind its 3 entries"},
       1,
       true},
      {"IndexShortAndEndingInAPartialEntry",
       [](CheckFaults& t) { WriteHostFile(t.Ra() / "FILES.RDX", Rdx({1}) + "\x02"); },
       {kError + "FILES.RDX ends in a partial entry of 1 byte behind its 1 entry",
        kError + "FILES.RDX is short, it holds 1 entry for the 3 records of FILES.RA"},
       1,
       true},
      {"IndexNamesOtherAreas",
       [](CheckFaults& t) {
         // Entry 2 says 3 where record 2 is area 2. Entries 1 and 3 are right, so one row is
         // expected.
         WriteHostFile(t.Ra() / "FILES.RDX", Rdx({1, 3, 3}));
       },
       {kError + "entry 2 of FILES.RDX names area 3, record 2 of FILES.RA is area 2"},
       1,
       true},
      {"FdbFileMissing",
       [](CheckFaults& t) { fs::remove(t.Fdb("IDX", "FDB2.IDX")); },
       {kError + "area 2 Games: its FDB file C:\\RA\\FDB\\IDX\\FDB2.IDX is missing"},
       1,
       true},
      // USE cannot make the FDB file where something else holds its name,
      // and CHECK /F makes nothing there either.
      {"FdbFileIsADirectory",
       [](CheckFaults& t) {
         fs::remove(t.Fdb("HDR", "FDB2.HDR"));
         fs::create_directory(t.Fdb("HDR", "FDB2.HDR"));
       },
       {kError + "area 2 Games: its FDB file C:\\RA\\FDB\\HDR\\FDB2.HDR is a directory, not a "
                 "file: remove it"},
       1},
      {"FdbFileIsANamedPipe",
       [](CheckFaults& t) {
         fs::remove(t.Fdb("TXT", "FDB3.TXT"));
         mkfifo(t.Fdb("TXT", "FDB3.TXT").c_str(), 0644);
       },
       {kError + "area 3 Utilities: its FDB file C:\\RA\\FDB\\TXT\\FDB3.TXT is a named pipe, "
                 "not a file: remove it"},
       1},
      {"FdbFileIsALinkLeadingNowhere",
       [](CheckFaults& t) {
         fs::remove(t.Fdb("IDX", "FDB1.IDX"));
         // The link is itself an entry in the directory although its target does not exist. A test
         // that follows links would call the file missing; the row expects the name to be seen as
         // taken, with the target shown.
         fs::create_symlink("/nonexistent/FDB1.IDX", t.Fdb("IDX", "FDB1.IDX"));
       },
       {kError + "area 1 Uploads: its FDB file C:\\RA\\FDB\\IDX\\FDB1.IDX is a link to "
                 "/nonexistent/FDB1.IDX that does not exist; remove it"},
       1},
      {"DirectoryMissing",
       [](CheckFaults& t) { fs::remove(t.Root() / "c" / "FILES" / "A3"); },
       {kError + "area 3 Utilities: its directory C:\\FILES\\A3\\ does not exist"},
       1,
       true},
      // CHECK /F tries to make it and says why it could not.
      {"DirectoryWithoutParent",
       [=](CheckFaults& t) {
         // WriteAreas makes c/FILES/A3 for this record, and C:\NOWHERE does not exist. CHECK /F
         // makes a missing directory but not the one above it, so the fault stays and its reason
         // is shown.
         t.WriteAreas({a1, a2, Area(3, "Utilities", "C:\\NOWHERE\\A3\\")});
       },
       {kError + "area 3 Utilities: its directory C:\\NOWHERE\\A3\\ does not exist"},
       1,
       false,
       false,
       "\n- the directory C:\\NOWHERE\\A3\\ of area 3 could not be created: the directory "
       "C:\\NOWHERE\\ does not exist\n"},
      // Something else holds the directory's name: CHECK /F makes nothing.
      {"DirectoryNameHeldByAFile",
       [](CheckFaults& t) {
         fs::remove(t.Root() / "c" / "FILES" / "A3");
         WriteHostFile(t.Root() / "c" / "FILES" / "A3", "a file");
       },
       {kError + "area 3 Utilities: its directory C:\\FILES\\A3\\ is a file, not a directory: "
                 "remove it"},
       1},
      {"DirectoryNameHeldByALinkLeadingNowhere",
       [](CheckFaults& t) {
         fs::remove(t.Root() / "c" / "FILES" / "A2");
         fs::create_symlink("/nonexistent/A2", t.Root() / "c" / "FILES" / "A2");
       },
       {kError + "area 2 Games: its directory C:\\FILES\\A2\\ is a link to /nonexistent/A2 that "
                 "does not exist; remove it"},
       1},
      {"FilePathDosCannotOpen",
       [=](CheckFaults& t) {
         // UTILITIES has nine characters, one more than a DOS name allows. The next line makes the
         // directory on the host all the same, so that the name is the one fault. The row stops
         // after the colon: the reason that follows it is not compared.
         t.WriteAreas({a1, a2, Area(3, "Utilities", "C:\\FILES\\UTILITIES\\")});
         fs::create_directories(t.Root() / "c" / "FILES" / "UTILITIES");
       },
       {kError + "area 3 Utilities: DOS cannot open its FilePath C:\\FILES\\UTILITIES\\: "},
       1},
      // Made by CHECK /F at the root, the directory would not be where DOS
      // looks for it.
      {"FilePathFromTheCurrentDirectory",
       [=](CheckFaults& t) {
         // There is no backslash behind the colon, so for DOS the path depends on where drive C:
         // currently stands.
         t.WriteAreas({a1, a2, Area(3, "Utilities", "C:A3\\")});
       },
       {kError + "area 3 Utilities: DOS cannot open its FilePath C:A3\\: C:A3 starts from the "
                 "current directory of drive C:, not from its root: write C:\\A3"},
       1},
      // The BBS finds none of the FDB files below it.
      {"FileBasePathDosCannotOpen",
       [](CheckFaults& t) {
         BoardConfig config;
         config.file_base_path = "C:\\RA\\FILEBASE1\\";
         WriteHostFile(t.Ra() / "CONFIG.RA", ConfigRaBytes(config));
         // FILEBASE1 is nine characters, one too many. The tree is renamed along with the setting,
         // so the FDB files are where CONFIG.RA says and the length of the name is the one
         // finding.
         fs::rename(t.Ra() / "FDB", t.Ra() / "FILEBASE1");
       },
       {kError + "DOS cannot open the FileBasePath C:\\RA\\FILEBASE1\\ of CONFIG.RA: FILEBASE1 "
                 "is longer than a DOS name (8 characters, a dot and 3)"},
       1},
      {"MoveToAnUnusedArea",
       [=](CheckFaults& t) {
         // Record 4 exists but is unused, which is reported otherwise than the next case, where no
         // record has the number 40.
         t.WriteAreas({WithWord(a1, area::kMoveArea, 4), a2, a3, UnusedArea(4)});
       },
       {kWarning + "area 1 Uploads: its Move area 4 is unused"},
       0},
      {"UploadToAMissingArea",
       [=](CheckFaults& t) {
         t.WriteAreas({a1, WithWord(a2, area::kUploadArea, 40), a3});
       },
       {kWarning + "area 2 Games: its Upld area 40 is not in FILES.RA"},
       0},
      // MAKE writes the line, and USE refuses it unedited.
      {"UpldTooWideForTheListing",
       [=](CheckFaults& t) {
         // Five digits for the four columns 175 to 178. Area 20000 is not on the board either, so
         // the same value brings a warning beside the error.
         t.WriteAreas({WithWord(a1, area::kUploadArea, 20000), a2, a3});
       },
       {kError + "area 1 Uploads: USE refuses the line MAKE writes of it, Upld (columns "
                 "175-178): 20000 is too wide for its column",
        kWarning + "area 1 Uploads: its Upld area 20000 is not in FILES.RA"},
       1},
      {"AreaNameLongerThanItsField",
       [=](CheckFaults& t) {
         AreaRecord r = a2;
         // The first byte of the field is the length of the name, here set past the 40 columns 6
         // to 45. "Games" fills columns 6 to 10, so the first NUL is in column 11, and of the 40
         // characters shown 35 are NUL: that one and 34 more.
         r.SetByte(area::kAreaName, 60);
         t.WriteAreas({a1, r, a3});
       },
       {kError + "area 2 Games: USE refuses the line MAKE writes of it, AreaName (columns "
                 "6-45): a NUL byte (0x00) at column 11 breaks the line, and 34 more"},
       1},
      {"RecordsOutOfOrder",
       [=](CheckFaults& t) {
         // The index is written in the same order, 1, 3, 2, so it agrees with the records. Only
         // the line of area 2 is refused, because it follows a 3.
         t.WriteAreas({a1, a3, a2});
       },
       {kError + "area 2 Games: USE refuses the line MAKE writes of it, A# (columns 1-4): 2 is "
                 "not above 3, the number of the line before"},
       1},
      // MAKE writes the UNUSED line of its record, and USE refuses it.
      {"UnusedRecordOutOfOrder",
       [=](CheckFaults& t) {
         // An unused record gets no FDB files, but those of area 2 from SetUp are still there; the
         // loop removes them so that they add no warnings.
         t.WriteAreas({a1, a3, UnusedArea(2)});
         for (const char* kind : {"HDR", "IDX", "TXT"}) {
           fs::remove(t.Fdb(kind, std::string("FDB2.") + kind));
         }
       },
       {kError + "area 2: USE refuses the UNUSED line MAKE writes of it, A# (columns 1-4): 2 is "
                 "not above 3, the number of the line before; the listing of MAKE /S leaves it "
                 "out"},
       1},
      {"RecordBehindAnUnusedOneOutOfOrder",
       [=](CheckFaults& t) {
         // Each number is compared with the line before and not with the highest so far: 2 behind
         // 4 is refused, while 3 behind 2 passes and brings no row.
         t.WriteAreas({a1, UnusedArea(4), a2, a3});
       },
       {kError + "area 2 Games: USE refuses the line MAKE writes of it, A# (columns 1-4): 2 is "
                 "not above 4, the number of the line before"},
       1},
      {"TabInAnAreaName",
       [=](CheckFaults& t) {
         // The name starts in column 6 and the tab is its fifth character, which gives column 10
         // in the row.
         t.WriteAreas({a1, a2, Area(3, "Util\tities", "C:\\FILES\\A3\\")});
       },
       // The screen shows the tab as its glyph.
       {kWarning + "area 3 Util\xE2\x97\x8Bities: USE refuses the line MAKE writes of it, AreaName "
                   "(columns 6-45): a tab (0x09) at column 10 breaks the line; it reads the line "
                   "of MAKE /U"},
       0},
      {"ArchiverNotInConfig",
       [=](CheckFaults& t) {
         AreaRecord r = a3;
         r.SetByte(area::kArcType, 10);
         t.WriteAreas({a1, a2, r});
       },
       {kWarning + "area 3 Utilities: its ArcType 10 names no archiver of CONFIG.RA, the "
                   "listing shows none"},
       0},
      {"FdbFilesOfNoArea",
       [](CheckFaults& t) { WriteHostFile(t.Fdb("TXT", "FDB9.TXT"), "12345"); },
       {kWarning + "C:\\RA\\FDB\\TXT\\FDB9.TXT (5 bytes) is of no used area, it is left as it is"},
       0},
      // RENUM would number area 3 as 2, onto the FDB files of no line.
      {"FdbFilesOfNoAreaInTheWayOfRenum",
       [=](CheckFaults& t) {
         // The FDB2 files of SetUp are left in place on purpose. The next line removes the IDX
         // file, so two rows are expected and not three: a number counts as taken even when only
         // some of its files stand.
         t.WriteAreas({a1, a3});
         fs::remove(t.Fdb("IDX", "FDB2.IDX"));
       },
       {kError + "C:\\RA\\FDB\\HDR\\FDB2.HDR (0 bytes) is of no area of FILES.RA, and RENUM "
                 "refuses to run: it would give its number to area 3, move it away first",
        kError + "C:\\RA\\FDB\\TXT\\FDB2.TXT (0 bytes) is of no area of FILES.RA, and RENUM "
                 "refuses to run: it would give its number to area 3, move it away first",
        kWarning + "FILES.RA holds no record of area 2, between the others: USE writes an empty "
                   "one for it"},
       1},
      // Of many, the first eight and how many more.
      {"ManyNumbersWithoutARecord",
       [](CheckFaults& t) {
         std::vector<AreaRecord> odd;
         // Eleven records, 1, 3 and so on to 21, leave ten numbers without one, 2 to 20. The row
         // names eight of them, 2 to 16, and counts 18 and 20 as 2 more.
         for (uint16_t n = 1; n <= 21; n += 2) odd.push_back(Area(n, "Odd", "C:\\FILES\\A1\\"));
         t.WriteAreas(odd);
         for (const char* kind : {"HDR", "IDX", "TXT"})
           fs::remove(t.Fdb(kind, std::string("FDB2.") + kind));
       },
       {kWarning + "FILES.RA holds no record of areas 2, 4, 6, 8, 10, 12, 14, 16 and 2 more, "
                   "between the others: USE writes an empty one for each"},
       0},
      // They may be files the renumbering moved, which RENUM puts in place.
      {"FdbFilesOfNoAreaWhileARenumberingStands",
       [=](CheckFaults& t) {
         t.WriteAreas({a1, a3});
         // Without this journal the FDB2 files would be errors that stop RENUM, as two cases
         // above. With it they are only warned of, and the journal itself is the error.
         WriteHostFile(t.Ra() / "FDB" / "KELDRIX.JNL", PendingJournal());
       },
       {kWarning + "FILES.RA holds no record of area 2, between the others: USE writes an empty "
                   "one for it",
        kWarning + "C:\\RA\\FDB\\HDR\\FDB2.HDR (0 bytes) is of no used area, it is left as it is",
        kWarning + "C:\\RA\\FDB\\IDX\\FDB2.IDX (0 bytes) is of no used area, it is left as it is",
        kWarning + "C:\\RA\\FDB\\TXT\\FDB2.TXT (0 bytes) is of no used area, it is left as it is",
        kError + "C:\\RA\\FDB\\KELDRIX.JNL stands: a renumbering was broken off and USE "
                 "refuses to run, run keldrix RENUM to finish it"},
       1},
      // USE writes an empty record for each number without one.
      {"NumbersWithoutARecord",
       [=](CheckFaults& t) {
         // Areas 1, 5 and 7 leave 2, 3, 4 and 6 without a record. A run of neighbours is shown as
         // a range, hence 2-4 and 6. The files of areas 2 and 3 are from SetUp and are removed
         // below.
         t.WriteAreas(
             {a1, Area(5, "Five", "C:\\FILES\\A3\\"), Area(7, "Seven", "C:\\FILES\\A3\\")});
         for (const char* kind : {"HDR", "IDX", "TXT"}) {
           for (int n : {2, 3}) fs::remove(t.Fdb(kind, "FDB" + std::to_string(n) + "." + kind));
         }
       },
       {kWarning + "FILES.RA holds no record of areas 2-4 and 6, between the others: USE writes "
                   "an empty one for each"},
       0},
      // Not opened for its size: the open would wait for a writer.
      {"FdbFileOfNoAreaIsANamedPipe",
       [](CheckFaults& t) { mkfifo(t.Fdb("HDR", "FDB9.HDR").c_str(), 0644); },
       {kWarning +
        "C:\\RA\\FDB\\HDR\\FDB9.HDR (a named pipe) is of no used area, it is left as it is"},
       0},
      {"FdbFileInTwoSpellings",
       [](CheckFaults& t) { WriteHostFile(t.Fdb("HDR", "fdb1.hdr"), ""); },
       {kError + "area 1 Uploads: C:\\RA\\FDB\\HDR\\FDB1.HDR names 2 files, FDB1.HDR and "
                 "fdb1.hdr: remove one of them"},
       1},
      // DOS finds one of each, which need not be the one KELDRIX reads.
      {"DirectoriesInTwoSpellings",
       [](CheckFaults& t) {
         // One double name at each of three levels: the file base, an FDB directory and the
         // directory of an area. The second ones are empty, so nothing but the doubled name is to
         // be found.
         for (const fs::path& name :
              {t.Ra() / "fdb", t.Ra() / "FDB" / "txt", t.Root() / "c" / "FILES" / "a2"}) {
           fs::create_directory(name);
         }
       },
       {kError + "the FileBasePath C:\\RA\\FDB\\ of CONFIG.RA names 2 directories, FDB and "
                 "fdb: remove one of them",
        kError + "the FDB directory C:\\RA\\FDB\\TXT\\ names 2 directories, TXT and txt: "
                 "remove one of them",
        kError + "area 2 Games: its directory C:\\FILES\\A2\\ names 2 directories, A2 and a2: "
                 "remove one of them"},
       1},
      {"LeftoverQvr",
       [](CheckFaults& t) { WriteHostFile(t.Fdb("HDR", "FDB7.QVR"), "hdr"); },
       {kError + "C:\\RA\\FDB\\HDR\\FDB7.QVR is left by a renumbering that no journal accounts "
                 "for: it may hold the only copy of an FDB file, and RENUM refuses to run"},
       1},
      {"Temporaries",
       [](CheckFaults& t) {
         for (const char* name : {"files.tmp", "rdx.tmp", "rdx.old", "FILES.RA.kx~"}) {
           WriteHostFile(t.Ra() / name, "left");
         }
         // The work file and the listing's temporary belong to the current directory, which is
         // root_, while the others stand beside FILES.RA. The rows name the place accordingly.
         WriteHostFile(t.Root() / "keldrix.new", "left");
         // Of a MAKE killed: the next MAKE writes beside it.
         WriteHostFile(t.Root() / "KELDRIX.LST.kx~", "left");
       },
       {kWarning + "C:\\RA\\files.tmp is left by a run that stopped, the next USE or RENUM "
                   "erases it, and so does CHECK /F",
        kWarning + "C:\\RA\\rdx.tmp is left by a run that stopped, the next USE or RENUM "
                   "erases it, and so does CHECK /F",
        kWarning + "C:\\RA\\rdx.old is left by a run that stopped, the next USE or RENUM "
                   "erases it, and so does CHECK /F",
        kWarning + "C:\\RA\\FILES.RA.kx~ is left by a run that stopped, the next USE or RENUM "
                   "erases it, and so does CHECK /F",
        kWarning + "KELDRIX.LST.kx~ in the current directory is left by a run that stopped, the "
                   "next USE or RENUM of its listing erases it, and so does CHECK /F",
        kWarning + "keldrix.new in the current directory is left by a run that stopped, the "
                   "next RENUM erases it, and so does CHECK /F"},
       0,
       true},
      // USE, RENUM and CHECK /F refuse to run, naming the directory.
      {"DirectoriesWhereKeldrixMakesItsFiles",
       [](CheckFaults& t) {
         for (const fs::path& name :
              {t.Ra() / "files.tmp", t.Ra() / "FILESRA.BAK", t.Root() / "keldrix.new"}) {
           fs::create_directory(name);
         }
       },
       {kError + "C:\\RA\\files.tmp is a directory where KELDRIX makes a file of its own; "
                 "remove it",
        kError + "C:\\RA\\FILESRA.BAK is a directory where KELDRIX makes a file of its own; "
                 "remove it",
        kError + "keldrix.new in the current directory is a directory where KELDRIX makes a "
                 "file of its own; remove it"},
       1},
      // MAKE refuses to write the listing or its backup there.
      {"DirectoriesWhereMakeWritesTheListing",
       [](CheckFaults& t) {
         for (const char* name : {"KELDRIX.LST", "KELDRIX.BAK"}) {
           fs::create_directory(t.Root() / name);
         }
       },
       {kError + "KELDRIX.LST in the current directory is a directory where KELDRIX makes a "
                 "file of its own; remove it",
        kError + "KELDRIX.BAK in the current directory is a directory where KELDRIX makes a "
                 "file of its own; remove it"},
       1},
      // The commit that is to replace one stops with runtime error 005.
      {"ReadOnlyBackups",
       [](CheckFaults& t) {
         for (const char* name : {"FILESRA.BAK", "FILESRDX.QVR"}) {
           // FILESRA.BAK is needed by any commit, so a read-only one is an error; FILESRDX.QVR is
           // touched only with /B, so it is a warning.
           WriteHostFile(t.Ra() / name, "kept");
           chmod((t.Ra() / name).c_str(), 0444);
         }
       },
       {kError + "C:\\RA\\FILESRA.BAK is read-only, it may not be replaced: USE, RENUM and "
                 "CHECK /F stop at it",
        kWarning + "C:\\RA\\FILESRDX.QVR is read-only, it may not be replaced: USE /B and "
                   "RENUM /B stop at it"},
       1},
      // Another user's files in a directory with the sticky bit: the commit
      // may not rename them.
      {"BackupsOfAnotherUserInAStickyDirectory",
       [](CheckFaults& t) {
         for (const char* name : {"FILES.RA", "FILES.RDX"}) {
           // FILES.RA and FILES.RDX are given to nobody, so that replacing them is allowed and the
           // backups remain the one obstacle. A failed ASSERT_EQ leaves this function only; the
           // case then goes on with what has been made so far.
           ASSERT_EQ(chown((t.Ra() / name).c_str(), 65534, 65534), 0);
         }
         for (const char* name : {"FILESRA.BAK", "FILESRDX.QVR"}) {
           WriteHostFile(t.Ra() / name, "kept");
           // Writable for everyone, so that a look at the file's own mode finds nothing wrong.
           // What forbids the rename is the directory.
           chmod((t.Ra() / name).c_str(), 0666);
         }
         // With the sticky bit a file may be renamed or removed by its owner, the owner of the
         // directory or root. The run as nobody is none of these for the backups.
         chmod(t.Ra().c_str(), 01777);
       },
       {kError + "C:\\RA\\FILESRA.BAK may not be renamed or replaced, its directory lets only "
                 "the file's owner rename or replace it: USE, RENUM and CHECK /F stop at it",
        kWarning + "C:\\RA\\FILESRDX.QVR may not be renamed or replaced, its directory lets "
                   "only the file's owner rename or replace it: USE /B and RENUM /B stop at it"},
       1,
       false,
       true},
      // CHECK /F leaves it, where erasing it stopped with runtime error 005.
      {"TemporaryOfAnotherUserInAStickyDirectory",
       [](CheckFaults& t) {
         for (const char* name : {"FILES.RA", "FILES.RDX"}) {
           ASSERT_EQ(chown((t.Ra() / name).c_str(), 65534, 65534), 0);
         }
         // Made after the chown loop, so it stays with the user of the tests. Together with mode
         // 0666 and the sticky directory this is a file that nobody may write but not erase.
         WriteHostFile(t.Ra() / "files.tmp", "left");
         chmod((t.Ra() / "files.tmp").c_str(), 0666);
         chmod(t.Ra().c_str(), 01777);
       },
       {kWarning + "C:\\RA\\files.tmp is left by a run that stopped, ",
        kError + "C:\\RA\\files.tmp may not be renamed or replaced, its directory lets only "
                 "the file's owner rename or replace it: USE, RENUM and CHECK /F stop at it"},
       1,
       false,
       true,
       "\n- C:\\RA\\files.tmp is left as it is: its directory lets only the file's owner erase "
       "it\n"},
      {"LockFileIsADirectory",
       [](CheckFaults& t) {
         // CHECK /F needs the lock before it can do anything, so it stops here with the same error
         // instead of the usual row that says nothing was done. That is why this case gives its
         // own text for CHECK /F.
         fs::remove(t.Ra() / "keldrix.lck");
         fs::create_directory(t.Ra() / "keldrix.lck");
       },
       {kError + "C:\\RA\\keldrix.lck is a directory where KELDRIX makes a file of its own; "
                 "remove it"},
       1,
       false,
       false,
       kError + "C:\\RA\\keldrix.lck is a directory where KELDRIX makes a file of its own; "
                "remove it\n"},
      // Not known not to exist: the drive is not there to look.
      {"FdbDirectoryNameHeldByAFile",
       [](CheckFaults& t) {
         // The directory holds three files, and a plain remove works on an empty one only. One row
         // is expected for the directory and none for the three files that are gone with it.
         fs::remove_all(t.Ra() / "FDB" / "IDX");
         WriteHostFile(t.Ra() / "FDB" / "IDX", "a file");
       },
       {kError + "the FDB directory C:\\RA\\FDB\\IDX\\ is a file, not a directory: remove it"},
       1},
      {"DirectoryOnADriveNotMapped",
       [=](CheckFaults& t) {
         t.WriteAreas({a1, a2, Area(3, "Utilities", "D:\\A3\\")});
       },
       {kError + "area 3 Utilities: its directory D:\\A3\\ cannot be found: drive D: not "
                 "mapped, set KELDRIX_DRIVE_D"},
       1},
      // DOSBox enters files, and shows FILES as FILES~1.
      {"DirectoriesBelowADirectoryInTwoSpellings",
       [](CheckFaults& t) { fs::create_directories(t.Root() / "c" / "files"); },
       {kError + "area 1 Uploads: its directory C:\\FILES\\A1\\ may not be the one DOS "
                 "enters: C:\\FILES names 2 directories, FILES and files: remove one of them",
        kError + "area 2 Games: its directory C:\\FILES\\A2\\ may not be the one DOS enters: "
                 "C:\\FILES names 2 directories, FILES and files: remove one of them",
        kError + "area 3 Utilities: its directory C:\\FILES\\A3\\ may not be the one DOS "
                 "enters: C:\\FILES names 2 directories, FILES and files: remove one of them"},
       1},
      // DOSBox enters files, where A3 is not: not made in FILES by /F either.
      {"DirectoryBelowADirectoryInTwoSpellings",
       [](CheckFaults& t) {
         // A3 is then in neither of the two directories, so its row says that it cannot be found,
         // while A1 and A2 are there and are only doubted.
         fs::remove_all(t.Root() / "c" / "FILES" / "A3");
         fs::create_directories(t.Root() / "c" / "files");
       },
       {kError + "area 1 Uploads: its directory C:\\FILES\\A1\\ may not be the one DOS "
                 "enters: C:\\FILES names 2 directories, FILES and files: remove one of them",
        kError + "area 2 Games: its directory C:\\FILES\\A2\\ may not be the one DOS enters: "
                 "C:\\FILES names 2 directories, FILES and files: remove one of them",
        kError + "area 3 Utilities: its directory C:\\FILES\\A3\\ cannot be found: C:\\FILES "
                 "names 2 directories, FILES and files: remove one of them"},
       1},
      {"NoFileBasePath",
       [](CheckFaults& t) {
         BoardConfig config;
         config.file_base_path = "";
         WriteHostFile(t.Ra() / "CONFIG.RA", ConfigRaBytes(config));
       },
       {kError + "CONFIG.RA names no FileBasePath, below which the FDB files stand"},
       1},
      {"FdbDirectoriesOnADriveNotMapped",
       [](CheckFaults& t) {
         BoardConfig config;
         // Run maps no drive D:. One row for each of the three FDB directories is expected, and
         // none for the FDB files below them.
         config.file_base_path = "D:\\RA\\FDB\\";
         WriteHostFile(t.Ra() / "CONFIG.RA", ConfigRaBytes(config));
       },
       {kError + "the FDB directory D:\\RA\\FDB\\HDR\\ cannot be found: drive D: not mapped, "
                 "set KELDRIX_DRIVE_D",
        kError + "the FDB directory D:\\RA\\FDB\\IDX\\ cannot be found: drive D: not mapped, "
                 "set KELDRIX_DRIVE_D",
        kError + "the FDB directory D:\\RA\\FDB\\TXT\\ cannot be found: drive D: not mapped, "
                 "set KELDRIX_DRIVE_D"},
       1},
      {"FdbDirectoryMissing",
       [](CheckFaults& t) { fs::remove_all(t.Ra() / "FDB" / "IDX"); },
       {kError + "the FDB directory C:\\RA\\FDB\\IDX\\ does not exist"},
       1},
      {"RenumberingBrokenOff",
       [](CheckFaults& t) {
         WriteHostFile(t.Ra() / "FDB" / "KELDRIX.JNL", PendingJournal());
         // Without a journal this file would be erased by CHECK /F. While one stands the
         // renumbering may still need it, so it is kept and the case is not mendable.
         WriteHostFile(t.Ra() / "files.tmp", "the renumbering's");
       },
       {kError + "C:\\RA\\FDB\\KELDRIX.JNL stands: a renumbering was broken off and USE "
                 "refuses to run, run keldrix RENUM to finish it",
        kWarning + "C:\\RA\\files.tmp is left by a run that stopped, the renumbering that was "
                   "broken off may need it"},
       1},
      {"DamagedJournal",
       [](CheckFaults& t) { WriteHostFile(t.Ra() / "FDB" / "KELDRIX.JNL", "not a journal"); },
       {kError + "C:\\RA\\FDB\\KELDRIX.JNL is no whole journal of RENUM: the FDB files may be "
                 "half renumbered, check them, then remove it"},
       1},
      // Not read: the read would wait for a writer.
      {"JournalIsANamedPipe",
       [](CheckFaults& t) { mkfifo((t.Ra() / "FDB" / "KELDRIX.JNL").c_str(), 0644); },
       {kWarning + "C:\\RA\\FDB\\KELDRIX.JNL is a named pipe, no journal of RENUM: remove it"},
       0},
      {"ReadOnlyFdbFile",
       [](CheckFaults& t) { chmod(t.Fdb("TXT", "FDB3.TXT").c_str(), 0444); },
       {kError + "area 3 Utilities: C:\\RA\\FDB\\TXT\\FDB3.TXT may not be written"},
       1},
      {"UnreadableIndex",
       [](CheckFaults& t) { chmod((t.Ra() / "FILES.RDX").c_str(), 0); },
       {kError + "FILES.RDX may not be read (DOS error 5)"},
       1,
       false,
       true},
      {"RaDirectoryNotWritable",
       [](CheckFaults& t) { chmod(t.Ra().c_str(), 0555); },
       {kError + "the directory C:\\RA\\ may not be written, USE and RENUM need to write there"},
       1,
       false,
       true},
      {"ReadOnlyFilesRa",
       [](CheckFaults& t) { chmod((t.Ra() / "FILES.RA").c_str(), 0444); },
       {kError + "FILES.RA may not be written, USE and RENUM refuse to run"},
       1,
       false,
       false,
       kError + "C:\\RA\\FILES.RA is not available!\n"},
      // Opened for reading and writing, as FILES.RA is.
      {"ReadOnlyConfig",
       [](CheckFaults& t) { chmod((t.Ra() / "CONFIG.RA").c_str(), 0444); },
       {kError + "CONFIG.RA may not be written, USE and RENUM refuse to run"},
       1,
       false,
       false,
       kError + "C:\\RA\\CONFIG.RA is not available!\n"},
      {"ReadOnlyIndex",
       [](CheckFaults& t) { chmod((t.Ra() / "FILES.RDX").c_str(), 0444); },
       {kError + "FILES.RDX may not be written, USE and RENUM cannot replace it"},
       1},
      // The board is whole; MAKE stops at the listing it makes there.
      {"CurrentDirectoryNotWritable",
       [](CheckFaults& t) { chmod(t.Root().c_str(), 0555); },
       {kWarning + "the current directory may not be written, MAKE writes the listing "
                   "KELDRIX.LST there and RENUM its work file keldrix.new"},
       0,
       false,
       true},
      {"DirectoryNotWritable",
       [](CheckFaults& t) { chmod((t.Root() / "c" / "FILES" / "A2").c_str(), 0555); },
       {kError + "area 2 Games: its directory C:\\FILES\\A2\\ may not be written"},
       1,
       false,
       true},
      {"FdbDirectoryNotWritable",
       [](CheckFaults& t) { chmod((t.Ra() / "FDB" / "HDR").c_str(), 0555); },
       {kError + "the FDB directory C:\\RA\\FDB\\HDR\\ may not be written"},
       1,
       false,
       true},
      // Its names cannot be read, though it is there and may be searched.
      {"FdbDirectoryNotReadable",
       [](CheckFaults& t) { chmod((t.Ra() / "FDB" / "HDR").c_str(), 0333); },
       {kError + "the FDB directory C:\\RA\\FDB\\HDR\\ may not be read, its FDB files cannot be "
                 "checked"},
       1,
       false,
       true},
      // Its names can be read but not looked at: each FDB file is there and
      // may not be written, none is missing.
      {"FdbDirectoryNotSearchable",
       [](CheckFaults& t) { chmod((t.Ra() / "FDB" / "HDR").c_str(), 0666); },
       {kError + "the FDB directory C:\\RA\\FDB\\HDR\\ may not be written",
        kError + "area 1 Uploads: C:\\RA\\FDB\\HDR\\FDB1.HDR may not be written",
        kError + "area 2 Games: C:\\RA\\FDB\\HDR\\FDB2.HDR may not be written",
        kError + "area 3 Utilities: C:\\RA\\FDB\\HDR\\FDB3.HDR may not be written"},
       1,
       false,
       true},
      {"FdbFileOfAnotherUser",
       [](CheckFaults& t) { chmod(t.Fdb("IDX", "FDB2.IDX").c_str(), 0644); },
       {kError + "area 2 Games: C:\\RA\\FDB\\IDX\\FDB2.IDX may not be written"},
       1,
       false,
       true},
  };
}

// The user is changed only if the case asks for it and the tests run as root. Otherwise the
// program runs as the user of the tests, who is bound by permissions anyway and could not change
// to another user.
bool CheckFaults::AsNobody(const FaultCase& c) { return c.as_nobody && geteuid() == 0; }

// A fresh board with the case's fault; false when the case cannot run here.
bool CheckFaults::Prepare(const FaultCase& c) {
  // Asked before the old board is removed, so a case left out changes nothing. The message is
  // printed by hand: GTEST_SKIP would end the test and with it the cases still to come.
  if (c.as_nobody && geteuid() == 0 && access(kSetpriv, X_OK) != 0) {
    std::cout << "[ SKIPPED  ] " << c.name << ": no setpriv to run as nobody\n";
    return false;
  }
  // The order from here on matters: remove the old board while root_ still names it, make the new
  // one, open it, and make the fault last. Opening it later would undo the modes that many cases
  // set as their fault.
  TearDown();
  SetUp();
  if (AsNobody(c)) OpenToEveryone();
  c.make(*this);
  return true;
}

TEST_F(CheckFaults, EachFaultIsReportedAndTheBoardStaysAsItWas) {
  for (const FaultCase& c : FaultCases()) {
    SCOPED_TRACE(c.name);
    if (!Prepare(c)) continue;
    bool as_nobody = AsNobody(c);
    // After Prepare, so the fault is part of the picture and has to be there unchanged after the
    // run.
    auto before = HostTree(root_);
    RunResult run = Run({"CHECK"}, as_nobody);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output << run.errors;
    for (const std::string& row : c.rows) {
      // The row has to begin a line, but its end is open, which lets some rows stop before a text
      // they do not fix. The rows are looked up one by one, so their order in the table does not
      // matter.
      EXPECT_NE(run.output.find("\n" + row), std::string::npos) << row << "\n" << run.output;
    }
    // One finding per line, and nothing else found on the board.
    size_t findings = 0;
    // Counts the rows of both kinds over the whole output. Since the expected rows were found
    // above, an equal number means that nothing further was reported.
    for (const std::string& mark : {"\n" + kError, "\n" + kWarning}) {
      for (size_t at = run.output.find(mark); at != std::string::npos;
           at = run.output.find(mark, at + 1)) {
        ++findings;
      }
    }
    EXPECT_EQ(findings, c.rows.size()) << run.output;
    size_t error_rows =
        static_cast<size_t>(std::count_if(c.rows.begin(), c.rows.end(), [](const std::string& row) {
          return row.find(kError) == 0;
        }));
    // The singular is searched with its comma, because "1 error" alone would also be found in "1
    // errors". With two error rows the text is " areas, 2 errors"; the words in front keep a 12
    // from passing as a 2.
    std::string errors = error_rows == 1 ? "1 error," : std::to_string(error_rows) + " errors";
    EXPECT_NE(run.output.find(" areas, " + errors), std::string::npos) << run.output;
    EXPECT_EQ(HostTree(root_), before);
  }
}

// CHECK /F on a fault it mends leaves a board CHECK finds whole, whose
// FILES.RA and FILES.RDX MAKE and then USE give back as they are; on any
// other fault it changes nothing.
TEST_F(CheckFaults, CheckFMendsWhatHasOneRightAnswerAndNothingElse) {
  for (const FaultCase& c : FaultCases()) {
    SCOPED_TRACE(c.name);
    if (!Prepare(c)) continue;
    bool as_nobody = AsNobody(c);
    auto before = HostTree(root_);
    RunResult mend = Run({"CHECK", "/F"}, as_nobody);
    // A fault without one right answer: CHECK /F has to say why or that it did nothing, end with
    // the code of plain CHECK, and leave the tree as it was.
    if (!c.mendable) {
      EXPECT_NE(mend.output.find(c.unmended), std::string::npos) << mend.output;
      EXPECT_EQ(mend.exit_code, c.exit_code) << mend.output;
      EXPECT_EQ(HostTree(root_), before);
      continue;
    }
    EXPECT_EQ(mend.exit_code, 0) << mend.output;
    EXPECT_NE(mend.output.find("\nthe board is whole\n"), std::string::npos) << mend.output;
    // A second run judges the board from the disk, so the verdict does not rest on what the
    // mending run said of its own work.
    RunResult again = Run({"CHECK"}, as_nobody);
    EXPECT_EQ(again.exit_code, 0) << again.output;
    EXPECT_NE(again.output.find("\nthe board is whole\n"), std::string::npos) << again.output;
    // Read after the mending, which may have written either file anew. From here on both have to
    // stay the same byte for byte.
    std::string files_ra = ReadHostFile(Ra() / "FILES.RA");
    std::string files_rdx = ReadHostFile(Ra() / "FILES.RDX");
    // MAKE without a name writes KELDRIX.LST into the current directory, and USE without a name
    // reads it back from there. Nothing edits it between, so USE has no reason to change a record.
    EXPECT_EQ(Run({"MAKE"}, as_nobody).exit_code, 0);
    RunResult use = Run({"USE"}, as_nobody);
    EXPECT_EQ(use.exit_code, 0) << use.output;
    EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
    EXPECT_EQ(ReadHostFile(Ra() / "FILES.RDX"), files_rdx);
  }
}

// A record USE writes back otherwise from the line MAKE writes of it is
// warned of; one CHECK finds whole comes back from MAKE and USE byte for byte.
struct RoundTripCase {
  const char* name;
  // Written as the third record behind areas 1 and 2, so it has to carry number 3.
  AreaRecord record;
  // The warning CHECK shows of area 3; empty where the board is whole.
  std::string warning;
};

TEST_F(CheckOnDisk, WhatMakeThenUseChangesOfARecordIsWarnedOf) {
  // A record filled from a pattern, to see that bytes the other records leave plain survive too.
  // The lines below set the fields that could bring findings of their own: the path is one that
  // exists, Move and Upld point to no area, and the archiver is one that CONFIG.RA names.
  AreaRecord patterned = PatternArea(3, 7);
  patterned.SetString(area::kFilePath, "C:\\FILES\\A3\\");
  patterned.SetWord(area::kMoveArea, 0);
  patterned.SetWord(area::kUploadArea, 0);
  patterned.SetByte(area::kArcType, 2);
  // The first three records come back as they were, even the path with two separators at its end.
  // USE changes the other three: it writes the path in capitals, adds the final backslash or puts
  // one in the place of a slash.
  const RoundTripCase cases[] = {
      {"AsUseWritesIt", Area(3, "Utilities", "C:\\FILES\\A3\\"), ""},
      {"EveryOtherByteKept", patterned, ""},
      {"DoubleSeparator", Area(3, "Utilities", "C:\\FILES\\A3\\\\"), ""},
      {"LowerCase", Area(3, "Utilities", "c:\\files\\a3\\"),
       "FilePath \"c:\\files\\a3\\\" -> \"C:\\FILES\\A3\\\""},
      {"NoFinalSeparator", Area(3, "Utilities", "C:\\FILES\\A3"),
       "FilePath \"C:\\FILES\\A3\" -> \"C:\\FILES\\A3\\\""},
      {"SlashAtTheEnd", Area(3, "Utilities", "C:\\FILES\\A3/"),
       "FilePath \"C:\\FILES\\A3/\" -> \"C:\\FILES\\A3\\\""},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    WriteAreas(
        {Area(1, "Uploads", "C:\\FILES\\A1\\"), Area(2, "Games", "C:\\FILES\\A2\\"), c.record});
    RunResult check = Run({"CHECK"});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    std::string row = kWarning + "area 3 " + c.record.String(area::kAreaName) +
                      ": USE of the line MAKE writes of it changes " + c.warning + "\n";
    // Compared both ways: the line about the whole board has to be there without a warning and
    // absent with one. The exit code above is 0 in both cases, so it could not tell them apart.
    EXPECT_EQ(check.output.find("\nthe board is whole\n") != std::string::npos, c.warning.empty())
        << check.output;
    if (!c.warning.empty()) {
      EXPECT_NE(check.output.find("\n" + row), std::string::npos) << check.output;
    }
    std::string files_ra = ReadHostFile(Ra() / "FILES.RA");
    ASSERT_EQ(Run({"MAKE"}).exit_code, 0);
    RunResult use = Run({"USE"});
    ASSERT_EQ(use.exit_code, 0) << use.output;
    // Also both ways: a record that was warned of must really come back changed, and one without a
    // warning must not.
    EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA") == files_ra, c.warning.empty());
  }
}

TEST_F(CheckOnDisk, TwoRecordsOfOneAreaBecomeTwoAreasWithAllTheirBytes) {
  // Records whose every byte the listing gives back: an archiver CONFIG.RA names.
  AreaRecord first = PatternArea(2, 0x21);
  // Another seed than the first record has, so that the two differ in their bytes and a mix-up of
  // them would be noticed.
  AreaRecord second = PatternArea(2, 0x42);
  for (AreaRecord* r : {&first, &second}) {
    r->SetByte(area::kArcType, 2);
    r->SetByte(area::kAllGroups, 1);
  }
  // The second record of area 2 stands fourth, and the highest number in use is 3, so it is
  // expected to become area 4.
  WriteAreas({Area(1, "Uploads", "C:\\FILES\\A1\\"), first, Area(3, "Utilities", "C:\\FILES\\A3\\"),
              second});
  RunResult mend = Run({"CHECK", "/F"});
  EXPECT_NE(mend.output.find("\n- record 4 of area 2 is now area 4, behind the others with all "
                             "its bytes: rename or remove it in the listing\n"),
            std::string::npos)
      << mend.output;
  EXPECT_EQ(Run({"MAKE"}).exit_code, 0);
  RunResult use = Run({"USE"});
  EXPECT_EQ(use.exit_code, 0) << use.output;
  std::vector<AreaRecord> areas = ParseFilesRa(ReadHostFile(Ra() / "FILES.RA"));
  ASSERT_EQ(areas.size(), 4u);
  EXPECT_EQ(areas[1].bytes, first.bytes);
  // The expected record is the old one with the number word changed and nothing else. areas[3] is
  // record 4, while record 2 in areas[1] has to be untouched.
  AreaRecord moved = second;
  moved.SetWord(area::kAreaNum, 4);
  EXPECT_EQ(areas[3].bytes, moved.bytes);
}

// Of an unused record and a used one of one area the used one keeps its
// number and FDB files, in the place of the unused one, which goes behind
// the others; no FDB file is made for it.
TEST_F(CheckOnDisk, TheUsedRecordOfAnAreaKeepsItsNumberAndFdbFiles) {
  AreaRecord unused = PatternArea(2, 0x21);
  // A name of length 0 is what makes the record unused. Its other bytes keep the pattern, so that
  // the comparison at the end can show they moved along.
  unused.SetByte(area::kAreaName, 0);
  AreaRecord used = PatternArea(2, 0x42);
  used.SetByte(area::kArcType, 2);
  used.SetByte(area::kAllGroups, 1);
  WriteAreas({Area(1, "Uploads", "C:\\FILES\\A1\\"), unused,
              Area(3, "Utilities", "C:\\FILES\\A3\\"), used});
  // Written after WriteAreas, which makes this file empty for the used record of area 2. The text
  // shows later that the file stayed with the area.
  WriteHostFile(Fdb("TXT", "FDB2.TXT"), "the files of area 2");
  RunResult mend = Run({"CHECK", "/F"});
  EXPECT_EQ(mend.exit_code, 0) << mend.output;
  EXPECT_NE(mend.output.find("\n- record 4 of area 2 takes the place of record 2, which is unused: "
                             "it keeps the area and its FDB files\n- record 2 of area 2 is now "
                             "area 4, behind the others with all its bytes: rename or remove it in "
                             "the listing\n"),
            std::string::npos)
      << mend.output;
  // The unused record goes to number 4, and no FDB4 file may be made or mentioned for it.
  EXPECT_EQ(mend.output.find("FDB4"), std::string::npos) << mend.output;
  EXPECT_EQ(ReadHostFile(Fdb("TXT", "FDB2.TXT")), "the files of area 2");
  std::vector<AreaRecord> areas = ParseFilesRa(ReadHostFile(Ra() / "FILES.RA"));
  ASSERT_EQ(areas.size(), 4u);
  // The two records have changed places: the used one stands second with all its bytes, the unused
  // one fourth with nothing but its number changed. The index has to follow, 1, 2, 3, 4.
  EXPECT_EQ(areas[1].bytes, used.bytes);
  EXPECT_EQ(areas[3].bytes, WithWord(unused, 0, 4).bytes);
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RDX"), Rdx({1, 2, 3, 4}));
}

// The FDB files of an area deleted before stand at the number the later
// record takes: /F says that the new area takes over what they list, and
// makes only the one missing.
TEST_F(CheckOnDisk, ASeparatedRecordIsToldOfTheFdbFilesAtItsNumber) {
  WriteAreas({Area(1, "Uploads", "C:\\FILES\\A1\\"), Area(2, "Games", "C:\\FILES\\A2\\"),
              Area(3, "Utilities", "C:\\FILES\\A3\\"), Area(2, "Games again", "C:\\FILES\\A2\\")});
  // "old area 4" is ten characters, the size shown in the message. Only HDR and TXT are put at
  // number 4, so IDX is the one left for CHECK /F to make.
  WriteHostFile(Fdb("HDR", "FDB4.HDR"), "old area 4");
  WriteHostFile(Fdb("TXT", "FDB4.TXT"), "12345");
  RunResult mend = Run({"CHECK", "/F"});
  EXPECT_EQ(mend.exit_code, 0) << mend.output;
  EXPECT_NE(mend.output.find("\n- area 4 takes the FDB files C:\\RA\\FDB\\HDR\\FDB4.HDR (10 bytes) "
                             "and C:\\RA\\FDB\\TXT\\FDB4.TXT (5 bytes) that stood there: they may "
                             "belong to an area deleted before\n"),
            std::string::npos)
      << mend.output;
  EXPECT_NE(mend.output.find("\n- C:\\RA\\FDB\\IDX\\FDB4.IDX has been created\n"),
            std::string::npos)
      << mend.output;
  EXPECT_EQ(ReadHostFile(Fdb("TXT", "FDB4.TXT")), "12345");
  // A file of no bytes lists nothing: it is not told.
  fs::remove(Fdb("TXT", "FDB4.TXT"));
  WriteHostFile(Fdb("TXT", "FDB4.TXT"), "");
  // The first CHECK /F made record 4 an area of its own, so the double area 2 has to be written
  // again. WriteAreas touches the files of areas 1 to 3 only: FDB4.HDR still has its ten bytes,
  // and the message is now about one file.
  WriteAreas({Area(1, "Uploads", "C:\\FILES\\A1\\"), Area(2, "Games", "C:\\FILES\\A2\\"),
              Area(3, "Utilities", "C:\\FILES\\A3\\"), Area(2, "Games again", "C:\\FILES\\A2\\")});
  mend = Run({"CHECK", "/F"});
  EXPECT_NE(mend.output.find("\n- area 4 takes the FDB file C:\\RA\\FDB\\HDR\\FDB4.HDR (10 bytes) "
                             "that stood there: it may belong to an area deleted before\n"),
            std::string::npos)
      << mend.output;
}

// A CHECK /F that stops with a runtime error has shown what it did before:
// FILES.RDX rebuilt, and not the FDB file it could not make.
TEST_F(CheckOnDisk, ACheckFThatStopsHasToldWhatItDid) {
  if (geteuid() == 0 && access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "no setpriv to run as nobody";
  fs::remove(Ra() / "FILES.RDX");
  // Two faults, which CHECK /F mends in this order: the index, which works, and then this FDB
  // file, which does not.
  fs::remove(Fdb("HDR", "FDB2.HDR"));
  OpenToEveryone();
  // After OpenToEveryone, which would set the mode back. With 0555 the directory can be read and
  // searched, but no file can be made in it.
  chmod((Ra() / "FDB" / "HDR").c_str(), 0555);
  RunResult mend = Run({"CHECK", "/F"}, geteuid() == 0);
  // The exit code is the number of the runtime error, 005, and not the 1 of a board with errors.
  EXPECT_EQ(mend.exit_code, 5) << mend.output;
  size_t rebuilt = mend.output.find("\n- FILES.RDX has been rebuilt from FILES.RA\n");
  EXPECT_NE(rebuilt, std::string::npos) << mend.output;
  EXPECT_GT(mend.output.find("Runtime error 005 at create C:\\RA\\FDB\\HDR\\FDB2.HDR."), rebuilt)
      << mend.output;
  EXPECT_EQ(mend.output.find("FDB2.HDR has been created"), std::string::npos) << mend.output;
  // What was mended before the stop remains: the index is not taken back.
  EXPECT_TRUE(fs::exists(Ra() / "FILES.RDX")) << mend.output;
}

// Of a record to move the row comes once the new FILES.RA stands: a commit
// that stops leaves none.
TEST_F(CheckOnDisk, ACheckFWhoseCommitStopsTellsOfNoRecordMoved) {
  WriteAreas({Area(1, "Uploads", "C:\\FILES\\A1\\"), Area(2, "Games", "C:\\FILES\\A2\\"),
              Area(2, "Games again", "C:\\FILES\\A2\\")});
  std::string files_ra = ReadHostFile(Ra() / "FILES.RA");
  // The commit keeps the old FILES.RA under this name, so a directory there stops it before the
  // new file is in place.
  fs::create_directory(Ra() / "FILESRA.BAK");
  RunResult mend = Run({"CHECK", "/F"});
  EXPECT_EQ(mend.exit_code, 5) << mend.output;
  EXPECT_NE(mend.output.find("\n- FILES.RA and FILES.RDX stand as before\n"), std::string::npos)
      << mend.output;
  // The move of a record must not be announced when it did not happen, and FILES.RA below has to
  // be the one from before the run.
  EXPECT_EQ(mend.output.find("is now area"), std::string::npos) << mend.output;
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), files_ra);
}

// CHECK shares the board as MAKE does; /F holds it alone, as USE does.
TEST_F(CheckOnDisk, CheckSharesTheBoardAndCheckFHoldsItAlone) {
  // The test takes the part of another run that shares the board. flock works on a file opened for
  // reading, and LOCK_NB makes a lock held elsewhere fail the test at once instead of blocking it.
  int lock = open((Ra() / "keldrix.lck").c_str(), O_RDONLY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_SH | LOCK_NB), 0);
  // Gives CHECK something to report and CHECK /F something to mend. The row about the index shows
  // that CHECK really looked at the board under the shared lock.
  fs::remove(Ra() / "FILES.RDX");
  auto before = HostTree(root_);
  RunResult check = Run({"CHECK"});
  EXPECT_EQ(check.exit_code, 1) << check.output;
  EXPECT_NE(check.output.find("FILES.RDX is missing"), std::string::npos) << check.output;
  RunResult mend = Run({"CHECK", "/F"});
  // CHECK /F needs the board alone and has to end with an error while the shared lock is held,
  // without waiting for it and without touching the tree.
  EXPECT_EQ(mend.exit_code, 1) << mend.output;
  EXPECT_NE(mend.output.find("another KELDRIX run is using this board"), std::string::npos)
      << mend.output;
  EXPECT_EQ(HostTree(root_), before);
  // Closing the file gives the lock back. The same command then mends the index, which shows that
  // the lock alone had stopped it.
  close(lock);
  EXPECT_EQ(Run({"CHECK", "/F"}).exit_code, 0);
  EXPECT_EQ(Run({"CHECK"}).exit_code, 0);
}

}  // namespace
}  // namespace keldrix::testing
