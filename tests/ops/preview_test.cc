// USE /P and RENUM /P: the preview writes nothing, lists the changes the real
// run then makes, and stops with the real run's message where the run would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "platform/transcript_console.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

// ReportRows looks for a line equal to this text, so the wording must match the program's output
// to the character; otherwise the report reads as empty.
constexpr std::string_view kPreviewNote = "- a preview: nothing is written";

// The last argument is the one the /D cases pass as true; lines built here suit runs without /D.
std::string LineOf(const AreaRecord& r) { return BuildAreaLine(r, kArchivers, false); }

// Builds an index of 16-bit words, low byte first, where entry k holds k. A count of 2 gives the
// bytes 01 00 02 00, and entry 258 is 02 01.
std::string IndexOf(size_t count) {
  std::string words;
  for (size_t k = 1; k <= count; ++k) {
    words += static_cast<char>(k & 0xFF);
    words += static_cast<char>(k >> 8);
  }
  return words;
}

// Every file and directory of the board with its content.
std::map<std::string, std::string> Snapshot(const Board& board) {
  std::map<std::string, std::string> files;
  for (const std::string& name : board.fs.List()) {
    // A name without content gets a marker in place of its bytes, and NamesMade tells directories
    // from files by that marker.
    files[name] = board.fs.Content(name).value_or("<directory>");
  }
  return files;
}

struct Transcript {
  int exit_code = 0;
  std::vector<std::string> lines;
};

// One run with its output as on a pipe.
Transcript RunOnPipe(Board& board, std::vector<std::string> args) {
  char* buffer = nullptr;
  size_t size = 0;
  // The stream allocates the buffer itself. The pointer and the size are settled when the stream
  // is closed, so both are read only after fclose, and the buffer is ours to free.
  std::FILE* out = open_memstream(&buffer, &size);
  Transcript t;
  {
    // The inner scope ends the run and the console before the stream is closed, so neither
    // outlives the FILE it writes to.
    TranscriptConsole console(out);
    keldrix::Run run(console, board.fs, board.env, std::move(args));
    t.exit_code = RunProgram(run);
  }
  std::fclose(out);
  // The text is copied into a string before the buffer is freed; the size is passed because output
  // may hold zero bytes.
  std::istringstream text(std::string(buffer, size));
  std::free(buffer);
  // A newline at the very end adds no empty row, and a last line without one is still kept.
  for (std::string line; std::getline(text, line);) t.lines.push_back(line);
  return t;
}

// The report's rows: what follows the preview's note.
std::vector<std::string> ReportRows(const Transcript& t) {
  // Compares whole lines. A run that stops before the note yields no rows, which is what the
  // refused cases expect of a preview.
  auto note = std::find(t.lines.begin(), t.lines.end(), kPreviewNote);
  if (note == t.lines.end()) return {};
  return std::vector<std::string>(note + 1, t.lines.end());
}

// The error rows of a run that was refused.
std::vector<std::string> ErrorRows(const Transcript& t) {
  for (size_t i = 0; i < t.lines.size(); ++i) {
    // Finds the first line holding the word and cuts off what stands before it, so progress text
    // on the same line does not count when preview and real run are compared. The lines after it
    // are taken whole.
    size_t at = t.lines[i].find("Error: ");
    if (at != std::string::npos) {
      std::vector<std::string> rows = {t.lines[i].substr(at)};
      rows.insert(rows.end(), t.lines.begin() + static_cast<ptrdiff_t>(i) + 1, t.lines.end());
      return rows;
    }
  }
  return {};
}

// The areas a report names in its rows about records.
std::set<int> AreasNamed(const std::vector<std::string>& rows) {
  std::set<int> areas;
  for (const std::string& row : rows) {
    // The rfind with position 0 tests the prefix alone. The totals row starts with a digit and so
    // falls out, as do rows about directories and files; FDB rows start with an area number but
    // say nothing of the record.
    if (row.rfind("area ", 0) != 0 || row.find(": FDB file") != std::string::npos) continue;
    // stoi stops at the first character that is no digit: "area 2: G# 1 -> 7" gives 2, and several
    // rows of one area fall together in the set.
    areas.insert(std::stoi(row.substr(5)));
  }
  return areas;
}

// The areas whose record the run changed, made or dropped.
std::set<int> AreasChanged(const std::string& before, const std::string& after) {
  std::set<int> areas;
  // Counts by the longer of the two files, so records added at the end and records cut off there
  // are both visited. With 6 records before and 4 after, places 5 and 6 are compared too.
  size_t count = std::max(before.size(), after.size()) / AreaRecord::kSize;
  for (size_t k = 0; k < count; ++k) {
    size_t at = k * AreaRecord::kSize;
    // A place beyond the end of the file counts as an empty string, which differs from a record of
    // full size. The test also keeps substr from throwing on a position past the end.
    std::string was = at < before.size() ? before.substr(at, AreaRecord::kSize) : "";
    std::string now = at < after.size() ? after.substr(at, AreaRecord::kSize) : "";
    if (was != now) {
      // Records are stored in order of area number from 1, so the record at place 0 is area 1.
      areas.insert(static_cast<int>(k + 1));
    }
  }
  return areas;
}

// The names the run made, as "directory NAME" and "FDB NAME".
std::set<std::string> NamesMade(const std::map<std::string, std::string>& before,
                                const std::map<std::string, std::string>& after) {
  std::set<std::string> made;
  for (const auto& [name, content] : after) {
    if (before.count(name) != 0) continue;
    if (content == "<directory>") made.insert("directory " + name);
    // Other new files, such as a lock file or FILES.RDX, are left out, because NamesToMake has no
    // row to set against them.
    if (name.find("\\FDB\\") != std::string::npos) made.insert("FDB " + name);
  }
  return made;
}

// The names the report says are to be made.
std::set<std::string> NamesToMake(const std::vector<std::string>& rows) {
  std::set<std::string> made;
  for (const std::string& row : rows) {
    // The 8 characters cut off are " to make": "directory C:\FILES\GAMES to make" becomes
    // "directory C:\FILES\GAMES", the form NamesMade uses.
    if (row.rfind("directory ", 0) == 0) made.insert(row.substr(0, row.size() - 8));
    // ": FDB file IDX to make" or ": FDB files HDR, TXT to make".
    size_t at = row.find(": FDB file");
    // Rows on FDB files to be moved share the first words but lack " to make", and are passed
    // over.
    if (at == std::string::npos || row.find(" to make") == std::string::npos) continue;
    // The number stands between "area " and the colon. In "area 2: FDB files HDR, TXT to make" the
    // colon is at 6, so one character from position 5 is taken, "2".
    std::string number = row.substr(5, at - 5);
    // Position at + 6 is the f of "file" or "files"; the next space ends that word in either form,
    // and the list of kinds starts behind it.
    size_t from = row.find(' ', at + 6) + 1;
    std::string kinds = row.substr(from, row.size() - from - 8);
    // Each kind takes 3 letters and the ", " after it 2, hence the step of 5. "HDR, TXT" is 8 long
    // and gives kinds at 0 and 5; a single "IDX" gives one at 0.
    for (size_t k = 0; k + 3 <= kinds.size(); k += 5) {
      std::string kind = kinds.substr(k, 3);
      made.insert("FDB C:\\RA\\FDB\\" + kind + "\\FDB" + number + "." + kind);
    }
  }
  return made;
}

// The names the run erased.
std::set<std::string> NamesGone(const std::map<std::string, std::string>& before,
                                const std::map<std::string, std::string>& after) {
  std::set<std::string> gone;
  for (const auto& entry : before) {
    // Only names that are missing count; a file whose content changed is still there and is not
    // listed.
    if (after.count(entry.first) == 0) gone.insert(entry.first);
  }
  return gone;
}

// The names the report says are to be erased, those of the current
// directory (C:\) by their whole names.
std::set<std::string> NamesToErase(const std::vector<std::string>& rows) {
  constexpr std::string_view kToErase = " to erase";
  std::set<std::string> gone;
  for (const std::string& row : rows) {
    // The length test comes first because compare would throw when the subtraction wraps round on
    // a shorter row. A row of nothing but the suffix has no name and is skipped as well.
    if (row.size() <= kToErase.size() ||
        row.compare(row.size() - kToErase.size(), kToErase.size(), kToErase) != 0) {
      continue;
    }
    std::string name = row.substr(0, row.size() - kToErase.size());
    gone.insert(name.find('\\') == std::string::npos ? "C:\\" + name : name);
  }
  return gone;
}

// A board of areas 1 to `count`, each with its FDB files and FILES.RDX.
std::vector<AreaRecord> SmallBoard(Board& board, int count) {
  std::vector<AreaRecord> records;
  for (int k = 1; k <= count; ++k) {
    AreaRecord r = Area(static_cast<uint16_t>(k), "Area " + std::to_string(k));
    // Each area gets its own level, 10 for area 1 and 20 for area 2, so a report row shows which
    // record its values came from.
    r.SetWord(area::kDownloadSec + area::kLevel, static_cast<uint16_t>(10 * k));
    records.push_back(r);
    board.AddFdbFiles(k);
  }
  board.WriteAreas(records);
  // The index matches the number of records, so a case expects the row "C:\RA\FILES.RDX to
  // rewrite" where its listing changes that number.
  board.fs.AddFile("C:\\RA\\FILES.RDX", IndexOf(records.size()));
  return records;
}

// Erases the FDB files of area `n`: a renumbering that drops the area's
// line hands them to no line, and is refused while they are there.
void DropFdbFiles(Board& board, int n) {
  for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
    // A failed ASSERT leaves this function only and the caller's set-up goes on; the parameterised
    // test looks for fatal failures before it runs anything.
    ASSERT_EQ(board.fs.Erase(FdbFile(kind, n)), kDosOk) << kind;
  }
}

// The sample board of examples/board, read into the memory file system.
void LoadSampleBoard(Board& board) {
  namespace fs = std::filesystem;
  fs::path root = fs::path(KELDRIX_SOURCE_DIR) / "examples" / "board" / "c";
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // The path below the root becomes a DOS path on C:, so ra/x.dat is added as C:\ra\x.dat with
    // its case kept.
    std::string dos = "C:\\" + fs::relative(entry.path(), root).string();
    std::replace(dos.begin(), dos.end(), '/', '\\');
    if (entry.is_directory()) {
      // Directories are added in their own right, since one that is missing would show up in the
      // report as a directory to make.
      board.fs.AddDirectory(dos);
    } else {
      // Binary mode keeps the record files byte for byte on hosts that would translate line ends.
      std::ifstream in(entry.path(), std::ios::binary);
      board.fs.AddFile(dos, std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
}

AreaRecord SampleRecord(const Board& board, int number) {
  // Areas count from 1 and the vector from 0. The access is unchecked, so the number must be that
  // of an existing area.
  return board.Areas()[static_cast<size_t>(number - 1)];
}

// Area 2 of the sample board with every column the listing carries changed.
AreaRecord EveryColumnEdited(AreaRecord r) {
  r.SetString(area::kAreaName, "DOS Tools");
  r.SetWord(area::kGroup, 7);
  r.SetWord(area::kAltGroup, 1);
  // The three alternate groups are consecutive words, 2 bytes apart, and appear in the rows as G1,
  // G2 and G3.
  r.SetWord(area::kAltGroup + 2, 2);
  r.SetWord(area::kAltGroup + 4, 3);
  r.SetWord(area::kDownloadSec + area::kLevel, 21);
  r.SetWord(area::kListSec + area::kLevel, 11);
  r.SetWord(area::kUploadSec + area::kLevel, 22);
  size_t blocks[] = {area::kDownloadSec, area::kListSec, area::kUploadSec};
  for (size_t b = 0; b < 3; ++b) {
    for (size_t flag = 0; flag < 4; ++flag) {
      // Gives each of the twelve flag columns a value of its own, so a mix-up of columns shows.
      // Block 1 and flag 2 give 10 + 2 + 1 = 13, expected as "L-C 0 -> 13".
      r.SetByte(blocks[b] + area::kFlags + flag, static_cast<uint8_t>(10 * b + flag + 1));
    }
  }
  // Inverting the byte turns over all eight bits whatever the sample record holds. With the byte
  // set on the next line the case expects nine attribute rows.
  r.SetByte(area::kAttrib, static_cast<uint8_t>(~r.Byte(area::kAttrib)));
  r.SetByte(area::kAllGroups, 1);
  r.SetWord(area::kDefaultCost, 5);
  r.SetByte(area::kDevice, 2);
  r.SetByte(area::kMinAge, 18);
  r.SetWord(area::kKeepDaysDL, 30);
  r.SetWord(area::kKeepDaysFD, 60);
  r.SetByte(area::kArcType, 2);
  r.SetWord(area::kUploadArea, 3);
  r.SetWord(area::kMoveArea, 4);
  r.SetString(area::kFilePath, "D:\\CDROM\\DOS\\");
  return r;
}

// One board, one command line and the report expected of it. The same test body serves completed
// and refused runs: empty rows stand for a run that is refused.
struct PreviewCase {
  const char* name;
  // Runs before the first snapshot, so nothing it writes counts as a change made by the run.
  std::function<void(Board&)> set_up;
  // The first entry must be the command, as the test compares it with "RENUM" to choose its
  // checks.
  std::vector<std::string> args;  // without /P
  // The rows expected, or those of the areas named in `only_areas`.
  std::vector<std::string> rows;
  // When set, rows of other areas and rows that do not start with an area number, the totals among
  // them, are left out of the comparison with `rows`.
  std::set<int> only_areas = {};
};

// Found by googletest through the argument's namespace; it makes a failure show the case's name
// instead of the bytes of the struct.
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

// Rows are compared as a list, so they stand in the order in which the report prints them. A
// listing that changes nothing gives a single row and no totals.
const PreviewCase kCases[] = {
    {"ListingAsMadeChangesNothing",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 3);
       // Where the board has no lock file a preview makes none.
       ASSERT_EQ(board.fs.Erase("C:\\RA\\keldrix.lck"), kDosOk);
       board.WriteListing(
           {ListingHeaderLine(), LineOf(records[0]), LineOf(records[1]), LineOf(records[2])});
     },
     {"USE"},
     {"nothing to change"}},
    {"SampleBoardWithEveryColumnEdited",
     [](Board& board) {
       LoadSampleBoard(board);
       ASSERT_EQ(board.Run({"MAKE"}), 0);
       std::vector<std::string> lines = board.ListingLines();
       lines[2] = LineOf(EveryColumnEdited(SampleRecord(board, 2)));
       board.WriteListing(lines);
     },
     {"USE"},
     {"area 2 MS-DOS Utilities: AreaName \"MS-DOS Utilities\" -> \"DOS Tools\"",
      "area 2: G# 1 -> 7",
      "area 2: G1 0 -> 1",
      "area 2: G2 0 -> 2",
      "area 2: G3 0 -> 3",
      "area 2: DLsec 20 -> 21",
      "area 2: LSsec 10 -> 11",
      "area 2: ULsec 20 -> 22",
      "area 2: D-A 0 -> 1",
      "area 2: D-B 0 -> 2",
      "area 2: D-C 0 -> 3",
      "area 2: D-D 0 -> 4",
      "area 2: L-A 0 -> 11",
      "area 2: L-B 0 -> 12",
      "area 2: L-C 0 -> 13",
      "area 2: L-D 0 -> 14",
      "area 2: U-A 0 -> 21",
      "area 2: U-B 0 -> 22",
      "area 2: U-C 0 -> 23",
      "area 2: U-D 0 -> 24",
      "area 2: attribute 1 Y -> N",
      "area 2: attribute 2 Y -> N",
      "area 2: attribute 3 N -> Y",
      "area 2: attribute 4 N -> Y",
      "area 2: attribute 5 Y -> N",
      "area 2: attribute 6 N -> Y",
      "area 2: attribute 7 N -> Y",
      "area 2: attribute 8 Y -> N",
      "area 2: attribute 9 N -> Y",
      "area 2: Cst 0 -> 5",
      "area 2: Dev 0 -> 2",
      "area 2: Age 0 -> 18",
      "area 2: DL! 365 -> 30",
      "area 2: FD! 730 -> 60",
      "area 2: Arc \"ZIP\" -> \"ARJ\"",
      "area 2: Upld 1 -> 3",
      "area 2: Move 9 -> 4",
      "area 2: FilePath \"C:\\FILES\\DOSUTIL\\\" -> \"D:\\CDROM\\DOS\\\""},
     {2}},
    {"FlagColumnsFollowDeFlag",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 1);
       AreaRecord r = records[0];
       // With /D the D-A column carries this byte and not the flags byte, so the 9 is reported as
       // "D-A 0 -> 9".
       r.SetByte(area::kDownloadSec + area::kNotFlags, 9);
       board.WriteListing({ListingHeaderLine(), BuildAreaLine(r, kArchivers, true)});
     },
     {"USE", "/D"},
     {"area 1 Area 1: D-A 0 -> 9",
      "1 area changed, 0 new, 0 unused, 0 dropped; 0 directories and 0 FDB files to make"}},
    // One FDB file is one, several are several.
    {"FdbFilesToMake",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 2);
       // One file missing in area 1 and two in area 2 give both forms of the row, and 3 in the
       // totals.
       board.fs.Erase(FdbFile("IDX", 1));
       board.fs.Erase(FdbFile("HDR", 2));
       board.fs.Erase(FdbFile("TXT", 2));
       board.WriteListing({ListingHeaderLine(), LineOf(records[0]), LineOf(records[1])});
     },
     {"USE"},
     {"area 1: FDB file IDX to make", "area 2: FDB files HDR, TXT to make",
      "0 areas changed, 0 new, 0 unused, 0 dropped; 0 directories and 3 FDB files to make"}},
    {"OneFdbFileToMove",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 2);
       DropFdbFiles(board, 1);
       // Of area 2 only the HDR file is left. It moves to number 1, while the two missing kinds
       // are made there: 2 to make, 1 to move.
       board.fs.Erase(FdbFile("IDX", 2));
       board.fs.Erase(FdbFile("TXT", 2));
       board.WriteListing({ListingHeaderLine(), LineOf(records[1])});
     },
     {"RENUM"},
     {"area 1 Area 2: A# 2 -> 1", "area 1 Area 1: dropped", "area 1: FDB files IDX, TXT to make",
      "area 1: FDB file #2 -> #1 (HDR)", "C:\\RA\\FILES.RDX to rewrite", "KELDRIX.LST to rewrite",
      "1 area changed, 0 new, 0 unused, 1 dropped; 0 directories and 2 FDB files to make, 1 FDB "
      "file to move"}},
    // What stopped runs left, which the run erases before it imports.
    {"LeftoversOfStoppedRuns",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 1);
       // Each of these names is expected as a row of its own, but the totals do not count them.
       // The one in the current directory is reported without its path.
       for (const char* name : {"C:\\RA\\FILES.RA.kx~", "C:\\RA\\FDB\\TXT\\FDB1.TXT.kx~",
                                "C:\\KELDRIX.LST.kx~", "C:\\RA\\files.tmp", "C:\\RA\\rdx.old"}) {
         board.fs.AddFile(name, "left by a stopped run");
       }
       board.WriteListing({ListingHeaderLine(), LineOf(records[0])});
     },
     {"USE"},
     {"C:\\RA\\FDB\\TXT\\FDB1.TXT.kx~ to erase", "C:\\RA\\FILES.RA.kx~ to erase",
      "C:\\RA\\files.tmp to erase", "C:\\RA\\rdx.old to erase", "KELDRIX.LST.kx~ to erase",
      "0 areas changed, 0 new, 0 unused, 0 dropped; 0 directories and 0 FDB files to make"}},
    {"UnusedGapsAndDroppedAreas",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 6);
       // Area 2 has an unused line, and area 3 has no line but lies before the last one listed:
       // both become unused. Areas 5 and 6 lie behind the last line and are dropped.
       board.WriteListing({ListingHeaderLine(), LineOf(records[0]), BuildUnusedLine(2, "C:\\RA\\"),
                           LineOf(records[3])});
     },
     {"USE"},
     {"area 2 Area 2: becomes unused", "area 3 Area 3: becomes unused", "area 5 Area 5: dropped",
      "area 6 Area 6: dropped", "C:\\RA\\FILES.RDX to rewrite",
      "0 areas changed, 0 new, 2 unused, 2 dropped; 0 directories and 0 FDB files to make"}},
    {"UnusedLineOverAnUnusedAreaKeepsTheFlagHalfNoColumnCarries",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 3);
       AreaRecord unused = UnusedArea(2);
       // Without /D no column shows this byte. The record is unused already, so the run must leave
       // it as it is; writing a fresh unused record over it would change area 2.
       unused.SetByte(area::kUploadSec + area::kNotFlags + 3, 0x80);
       records[1] = unused;
       board.WriteAreas(records);
       board.WriteListing({ListingHeaderLine(), LineOf(records[0]), BuildUnusedLine(2, "C:\\RA\\"),
                           LineOf(records[2])});
     },
     {"USE"},
     {"nothing to change"}},
    {"UnusedLineWithDeFlagKeepsTheFlags",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 2);
       // The two halves get different values, and the expected report mentions neither: one row
       // tells that the area becomes unused.
       records[1].SetByte(area::kListSec + area::kFlags, 0x01);
       records[1].SetByte(area::kListSec + area::kNotFlags, 0x02);
       board.WriteAreas(records);
       board.WriteListing({ListingHeaderLine(), BuildAreaLine(records[0], kArchivers, true),
                           BuildUnusedLine(2, "C:\\RA\\")});
     },
     {"USE", "/D"},
     {"area 2 Area 2: becomes unused",
      "0 areas changed, 0 new, 1 unused, 0 dropped; 0 directories and 0 FDB files to make"}},
    {"NewAreasBehindTheLastRecord",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 2);
       // Number 5 behind a last record of 2 leaves 3 and 4 to be filled. They count as unused and
       // not as new, hence "1 new, 2 unused".
       AreaRecord added = Area(5, "Games", "C:\\FILES\\GAMES\\");
       added.SetWord(area::kDownloadSec + area::kLevel, 20);
       board.WriteListing(
           {ListingHeaderLine(), LineOf(records[0]), LineOf(records[1]), LineOf(added)});
     },
     {"USE"},
     {"area 3: new, unused", "area 4: new, unused", "area 5 Games: new area",
      "area 5: AreaName \"Games\"", "area 5: DLsec 20", "area 5: Arc \"ZIP\"",
      "area 5: FilePath \"C:\\FILES\\GAMES\\\"", "directory C:\\FILES\\GAMES to make",
      "area 5: FDB files HDR, IDX, TXT to make", "C:\\RA\\FILES.RDX to rewrite",
      "0 areas changed, 1 new, 2 unused, 0 dropped; 1 directory and 3 FDB files to make"}},
    {"RenumberingMovesFdbFilesAndTellsAreasByTheirOldRecord",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 4);
       DropFdbFiles(board, 2);
       std::vector<std::string> lines = {ListingHeaderLine(), LineOf(records[0])};
       // Areas 3 and 4 move up to 2 and 3. Kept areas are reported under the new number and
       // dropped ones under the old, so "area 2" leads the rows of both Area 3 and Area 2.
       for (int k : {3, 4}) lines.push_back(LineOf(records[static_cast<size_t>(k - 1)]));
       board.WriteListing(lines);
     },
     {"RENUM"},
     {"area 2 Area 3: A# 3 -> 2", "area 3 Area 4: A# 4 -> 3", "area 2 Area 2: dropped",
      "area 2: FDB files #3 -> #2 (HDR, IDX, TXT)", "area 3: FDB files #4 -> #3 (HDR, IDX, TXT)",
      "C:\\RA\\FILES.RDX to rewrite", "KELDRIX.LST to rewrite",
      "2 areas changed, 0 new, 0 unused, 1 dropped; 0 directories and 0 FDB files to make, 6 FDB "
      "files to move"}},
    {"RenumberingRewritesReferences",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 4);
       // Area 3 becomes 2 and area 4 becomes 3, so each reference must follow its target. Area 1
       // keeps its number but still counts as changed through its reference, which makes 3 areas
       // changed.
       records[0].SetWord(area::kUploadArea, 3);
       records[2].SetWord(area::kUploadArea, 4);
       records[3].SetWord(area::kMoveArea, 3);
       // The records are written again so that board and listing hold the same references; the
       // differences reported then come from the renumbering alone.
       board.WriteAreas(records);
       DropFdbFiles(board, 2);
       board.WriteListing(
           {ListingHeaderLine(), LineOf(records[0]), LineOf(records[2]), LineOf(records[3])});
     },
     {"RENUM"},
     {"area 1 Area 1: Upld 3 -> 2", "area 2 Area 3: A# 3 -> 2", "area 2: Upld 4 -> 3",
      "area 3 Area 4: A# 4 -> 3", "area 3: Move 3 -> 2", "area 2 Area 2: dropped",
      "area 2: FDB files #3 -> #2 (HDR, IDX, TXT)", "area 3: FDB files #4 -> #3 (HDR, IDX, TXT)",
      "C:\\RA\\FILES.RDX to rewrite", "KELDRIX.LST to rewrite",
      "3 areas changed, 0 new, 0 unused, 1 dropped; 0 directories and 0 FDB files to make, 6 FDB "
      "files to move"}},
    // Area 2 moves to number 1, whose area is dropped; a new area takes
    // number 2: the FDB files under that name move away and new ones are
    // made, as the real run tells ("made the FDB files of area 2").
    {"ANewAreaTakesTheNumberOfAnAreaThatMoves",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 2);
       DropFdbFiles(board, 1);
       std::string fresh = LineOf(records[0]);
       // The first four characters hold the area number. Left blank, the line asks for a new area,
       // though its other columns are copied from area 1; hence "DLsec 10" in the rows of the new
       // area.
       fresh.replace(0, 4, "    ");
       board.WriteListing({ListingHeaderLine(), LineOf(records[1]), fresh});
     },
     {"RENUM"},
     {"area 1 Area 2: A# 2 -> 1", "area 2 Area 1: new area", "area 2: AreaName \"Area 1\"",
      "area 2: DLsec 10", "area 2: Arc \"ZIP\"", "area 2: FilePath \"C:\\FILES\\\"",
      "area 1 Area 1: dropped", "area 2: FDB files HDR, IDX, TXT to make",
      "area 1: FDB files #2 -> #1 (HDR, IDX, TXT)", "KELDRIX.LST to rewrite",
      "1 area changed, 1 new, 0 unused, 1 dropped; 0 directories and 3 FDB files to make, 3 FDB "
      "files to move"}},
    {"RefusedRenumbering",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 3);
       std::string bad = LineOf(records[2]);
       // This character makes the run refuse the line. No message is written down here: the test
       // asks that the preview and the real run give the same error rows.
       bad[59] = 'x';
       board.WriteListing({ListingHeaderLine(), LineOf(records[0]), bad});
     },
     {"RENUM"},
     {}},
    {"RefusedListing",
     [](Board& board) {
       std::vector<AreaRecord> records = SmallBoard(board, 2);
       std::string bad = LineOf(records[1]);
       // The same damage for USE, so that both commands are held to reporting a refusal alike with
       // and without /P.
       bad[59] = 'x';
       board.WriteListing({ListingHeaderLine(), LineOf(records[0]), bad});
     },
     {"USE"},
     {}},
};

class Preview : public ::testing::TestWithParam<PreviewCase> {};

// Runs the preview and then the real run on one board. That is a fair comparison only because the
// preview must leave the board as it was, which is checked in between.
TEST_P(Preview, ListsWhatTheRealRunThenChangesAndWritesNothing) {
  const PreviewCase& c = GetParam();
  Board board;
  c.set_up(board);
  // An ASSERT inside set_up returns from the lambda alone, so without this the test would go on
  // with a half-built board.
  if (::testing::Test::HasFatalFailure()) return;
  std::map<std::string, std::string> before = Snapshot(board);
  std::vector<std::string> args = c.args;
  args.push_back("/P");

  Transcript preview = RunOnPipe(board, args);

  EXPECT_EQ(Snapshot(board), before);
  Transcript real = RunOnPipe(board, c.args);
  EXPECT_EQ(preview.exit_code, real.exit_code);
  // A case with rows is one the real run completes.
  EXPECT_TRUE(c.rows.empty() || real.exit_code == 0) << ErrorRows(real).size();
  if (real.exit_code != 0) {
    // Two runs without any error row would compare equal on the next line, so the real run must
    // have at least one.
    EXPECT_FALSE(ErrorRows(real).empty());
    EXPECT_EQ(ErrorRows(preview), ErrorRows(real));
    EXPECT_TRUE(ReportRows(preview).empty());
    return;
  }
  std::vector<std::string> rows = ReportRows(preview);
  if (c.only_areas.empty()) {
    EXPECT_EQ(rows, c.rows);
  } else {
    std::vector<std::string> of_areas;
    for (const std::string& row : rows) {
      // stoi is reached only for rows with the prefix; on others, such as a path, it would throw.
      if (row.rfind("area ", 0) == 0 && c.only_areas.count(std::stoi(row.substr(5))) != 0) {
        of_areas.push_back(row);
      }
    }
    EXPECT_EQ(of_areas, c.rows);
  }
  // A renumbering moves records and FDB files to other numbers: what it
  // changes is not told by the record at each place and the names new on
  // the disk, but by the rows above.
  if (c.args[0] == "RENUM") return;
  // Takes all rows, also those only_areas filtered out above, and compares them with the bytes of
  // the record file. For the listing with gaps both sides are areas 2, 3, 5 and 6.
  EXPECT_EQ(AreasNamed(rows),
            AreasChanged(before.at("C:\\RA\\FILES.RA"), board.File("C:\\RA\\FILES.RA")));
  // Both sides are sets of names, so a row without its file fails as well as a file without its
  // row.
  EXPECT_EQ(NamesToMake(rows), NamesMade(before, Snapshot(board)));
  EXPECT_EQ(NamesToErase(rows), NamesGone(before, Snapshot(board)));
}

// The prefix makes the suite Preview/Preview, apart from the plain tests of suite Preview below.
// Case names end up in test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Preview, Preview, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Preview, LeavesATemporaryOfAnotherRunAlone) {
  Board board;
  std::vector<AreaRecord> records = SmallBoard(board, 1);
  std::string bad = LineOf(records[0]);
  // The damaged line stops the run with exit code 1. The temporary is one a completed USE would
  // erase, as the leftovers case shows, so here it must survive with its content.
  bad[4] = 'x';
  board.WriteListing({ListingHeaderLine(), bad});
  board.fs.AddFile("C:\\RA\\files.tmp", "another run's");
  std::map<std::string, std::string> before = Snapshot(board);

  EXPECT_EQ(RunOnPipe(board, {"USE", "/PREVIEW"}).exit_code, 1);

  EXPECT_EQ(Snapshot(board), before);
}

TEST(Preview, OldAndNewValuesAreToldApartByColour) {
  Board board;
  std::vector<AreaRecord> records = SmallBoard(board, 1);
  AreaRecord r = records[0];
  r.SetWord(area::kGroup, 4);
  board.WriteListing({ListingHeaderLine(), LineOf(r)});

  // Runs on the screen console, since output taken as on a pipe has no colours to look at.
  ASSERT_EQ(board.Run({"USE", "/P"}), 0);

  const ScreenConsole& screen = board.screen();
  // Screen rows count from 1. If the text is not found, row ends one past the last, which the
  // ASSERT below catches before any cell is read.
  int row = 1;
  while (row <= screen.RowCount() && screen.RowText(row) != "area 1 Area 1: G# 0 -> 4") ++row;
  ASSERT_LE(row, screen.RowCount()) << board.Screen();
  // The low four bits of a text attribute are the foreground colour; the mask drops the
  // background. Columns count from 1, so in "area 1 Area 1: G# 0 -> 4" the G is at 16, the 0 at 19
  // and the 4 at 24.
  auto color = [&](int column) { return screen.Cell(row, column).attribute & 0x0F; };
  EXPECT_EQ(color(16), 3);   // "G#"
  EXPECT_EQ(color(19), 12);  // the old value
  EXPECT_EQ(color(24), 10);  // the new value
}

TEST(Preview, SharesTheBoardLikeAnExport) {
  Board board;
  std::vector<AreaRecord> records = SmallBoard(board, 1);
  board.WriteListing({ListingHeaderLine(), LineOf(records[0])});
  // A second handle on the lock file plays another run. Held shared, it lets the preview through;
  // held exclusive, it makes the preview stop with the message for a busy board.
  for (LockMode held : {LockMode::kShared, LockMode::kExclusive}) {
    FileId other = 0;
    ASSERT_EQ(board.fs.Open("C:\\RA\\keldrix.lck", OpenMode::kReadOnly, &other), kDosOk);
    ASSERT_EQ(board.fs.Lock(other, held), kDosOk);

    Transcript preview = RunOnPipe(board, {"USE", "/P"});

    // Closed before the results are checked, as the next round opens and locks the same file
    // afresh.
    board.fs.Close(other);
    if (held == LockMode::kShared) {
      EXPECT_EQ(preview.exit_code, 0);
      EXPECT_EQ(ReportRows(preview), std::vector<std::string>{"nothing to change"});
    } else {
      EXPECT_EQ(preview.exit_code, 1);
      EXPECT_EQ(ErrorRows(preview),
                std::vector<std::string>{"Error: another KELDRIX run is using this board, try "
                                         "again when it ends!"});
    }
  }
}

TEST(Preview, MakeTakesNoPreview) {
  Board board;
  SmallBoard(board, 1);

  // MAKE accepts the switch without an error and still writes the listing, which SmallBoard does
  // not create.
  EXPECT_EQ(board.Run({"MAKE", "/P"}), 0);

  EXPECT_TRUE(board.Exists("C:\\KELDRIX.LST"));
}

}  // namespace
}  // namespace keldrix::testing
