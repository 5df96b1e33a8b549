// Runs MAKE, USE /B, RENUM and CHECK /F once for every file operation they
// carry out, making that operation fail or ending the run there as a kill
// would, and checks after each that nothing of the board was lost or half
// written.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "support/board.h"
#include "support/faulty_file_system.h"

namespace keldrix::testing {
namespace {

constexpr const char* kFilesRa = "C:\\RA\\FILES.RA";
constexpr const char* kFilesRdx = "C:\\RA\\FILES.RDX";
constexpr const char* kListing = "C:\\KELDRIX.LST";

struct Scenario {
  const char* name;
  std::vector<std::string> args;
  // Area lines in listing order: the number typed in the A# column and the
  // FILES.RA record (1-based) whose line it is.
  std::vector<std::pair<int, int>> lines;
  // Area 6 asks for a directory whose making fails (the disk has no room
  // left for it): the import refuses the listing after RENUM has moved the
  // FDB files, and the moves are undone.
  bool refused_after_moves = false;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// A board of six areas, area 4 unused, each used area with FDB files of
// its own content, and an old FILES.RDX. Area 1 moves old files to area 5
// and takes uploads in area 6, and no other area names one.
void BuildBoard(Board& board, const Scenario& scenario) {
  std::vector<AreaRecord> records;
  for (uint16_t k = 1; k <= 6; ++k) {
    AreaRecord r = k == 4 ? UnusedArea(k) : PatternArea(k, static_cast<uint8_t>(17 * k));
    if (k != 4) {
      r.SetByte(area::kArcType, 3);
      r.SetByte(area::kDevice, k == 6 && scenario.refused_after_moves ? 0 : 1);
      if (k == 6 && scenario.refused_after_moves) r.SetString(area::kFilePath, "C:\\NONE\\A6\\");
      r.SetWord(area::kUploadArea, k == 1 ? 6 : 0);
      r.SetWord(area::kMoveArea, k == 1 ? 5 : 0);
    }
    records.push_back(r);
    if (k == 4) continue;
    for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
      board.fs.AddFile(FdbFile(kind, k), "fdb " + std::to_string(k) + std::string(kind) +
                                             std::string(3000, static_cast<char>('a' + k)));
    }
  }
  board.WriteAreas(records);
  if (scenario.refused_after_moves) board.fs.AddDirectory("C:\\NONE");
  board.fs.AddFile(kFilesRdx, std::string("\x01\x00\x02\x00", 4));
  Archivers archivers = BoardConfig().archivers;
  std::vector<std::string> listing = {ListingHeaderLine()};
  for (auto [number, source] : scenario.lines) {
    std::string line = BuildAreaLine(records[source - 1], archivers, false);
    std::string typed = std::to_string(number);
    typed.resize(4, ' ');
    listing.push_back(typed + line.substr(4));
  }
  if (!scenario.lines.empty()) listing[1].replace(5, 6, "Edited");
  board.WriteListing(listing);
}

struct Outcome {
  int exit_code = 0;
  bool killed = false;
  std::string report;       // the screen and the standard output lines
  std::string failed_call;  // the call of the file system that failed
};

Outcome RunWithFault(Board& board, const Scenario& scenario, uint64_t at, bool kill,
                     uint64_t* calls = nullptr) {
  FaultyFileSystem faulty(board.fs);
  if (at != 0) {
    if (kill) {
      faulty.KillAt(at);
    } else {
      faulty.FailAt(at, kDosDiskWriteError);
    }
  }
  if (scenario.refused_after_moves) faulty.FailMakeDirectoryOf("C:\\NONE\\A6", kDosDiskWriteError);
  ScreenConsole console;
  Run run(console, faulty, board.env, scenario.args);
  Outcome outcome;
  try {
    outcome.exit_code = RunProgram(run);
  } catch (const SimulatedKill&) {
    outcome.killed = true;
  }
  outcome.killed = outcome.killed || faulty.killed();
  outcome.failed_call = faulty.failed_call();
  for (const std::string& row : console.RowTexts()) outcome.report += row + "\n";
  for (const std::string& line : console.stdout_lines()) outcome.report += line + "\n";
  if (calls != nullptr) *calls = faulty.calls();
  return outcome;
}

using Files = std::map<std::string, std::string>;

Files Snapshot(const Board& board) {
  Files files;
  for (const std::string& name : board.fs.List()) {
    if (auto content = board.fs.Content(name)) files[name] = *content;
  }
  return files;
}

std::string ContentOf(const Files& files, const std::string& name) {
  auto it = files.find(name);
  return it == files.end() ? "<absent>" : it->second;
}

// The names under which each FDB file's content may stand while areas are
// renumbered: its old name, the temporary of its new number, its new name.
std::map<std::string, std::set<std::string>> AllowedFdbNames(const Scenario& scenario,
                                                             const Files& before) {
  std::map<int, int> new_number;  // old number -> new number
  bool renumber = scenario.args[0] == "RENUM";
  int position = 0;
  for (auto [number, source] : scenario.lines) {
    (void)source;
    ++position;
    if (renumber && !new_number.count(number)) new_number[number] = position;
  }
  std::map<std::string, std::set<std::string>> allowed;
  for (int k = 1; k <= 6; ++k) {
    for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
      std::string old_name = FdbFile(kind, k);
      if (!before.count(old_name)) continue;
      std::set<std::string>& names = allowed[before.at(old_name)];
      names.insert(old_name);
      if (new_number.count(k)) {
        names.insert(FdbFile(kind, new_number[k], "QVR"));
        names.insert(FdbFile(kind, new_number[k], kind));
        // On the way back, the temporary of the old number.
        if (scenario.refused_after_moves) names.insert(FdbFile(kind, k, "QVR"));
      }
    }
  }
  return allowed;
}

// Whether `now` is the listing `old` renumbered: the same lines, but for the
// A#, Upld and Move columns.
bool IsRenumberedListing(const std::string& now, const std::string& old) {
  if (now.size() != old.size()) return false;
  size_t column = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    bool renumbered =
        column < 4 || (column >= 174 && column < 178) || (column >= 179 && column < 183);
    if (now[i] != old[i] && !renumbered) return false;
    column = old[i] == '\n' ? 0 : column + 1;
  }
  return true;
}

// Whether FILES.RA and FILES.RDX belong together: both as they were, or
// both new. A kill may fall between the two replacements, after the new
// FILES.RDX and before the new FILES.RA; a FILES.RA replaced while the old
// FILES.RDX still stands beside it never belongs.
bool IsWholePair(const Files& before, const Files& after_clean, const Files& now, bool killed) {
  bool ra_old = ContentOf(now, kFilesRa) == ContentOf(before, kFilesRa);
  bool ra_new = ContentOf(now, kFilesRa) == ContentOf(after_clean, kFilesRa);
  bool rdx_old = ContentOf(now, kFilesRdx) == ContentOf(before, kFilesRdx);
  bool rdx_new = ContentOf(now, kFilesRdx) == ContentOf(after_clean, kFilesRdx);
  return (ra_old && rdx_old) || (ra_new && rdx_new) || (killed && ra_old && rdx_new);
}

void CheckNothingLost(const Scenario& scenario, const Files& before, const Files& after_clean,
                      const Files& now, bool killed, const std::string& where) {
  for (const char* name : {kFilesRa, kFilesRdx}) {
    std::string content = ContentOf(now, name);
    EXPECT_TRUE(content == ContentOf(before, name) || content == ContentOf(after_clean, name))
        << where << ": " << name << " is neither old nor new";
  }
  EXPECT_TRUE(IsWholePair(before, after_clean, now, killed))
      << where << ": FILES.RA and FILES.RDX do not belong together";
  std::string listing = ContentOf(now, kListing);
  // A RENUM refused after its moves has no new listing of its own; in
  // between it holds the renumbered one.
  EXPECT_TRUE(
      listing == ContentOf(before, kListing) || listing == ContentOf(after_clean, kListing) ||
      (scenario.refused_after_moves && IsRenumberedListing(listing, ContentOf(before, kListing))))
      << where << ": the listing is neither old nor new";
  for (const auto& [content, names] : AllowedFdbNames(scenario, before)) {
    bool found = false;
    for (const std::string& name : names) found = found || ContentOf(now, name) == content;
    EXPECT_TRUE(found) << where << ": the content of " << *names.begin() << " is lost";
  }
  for (auto [backup, original] :
       {std::pair{"C:\\RA\\filesra.qvr", kFilesRa}, std::pair{"C:\\RA\\filesrdx.qvr", kFilesRdx},
        std::pair{"C:\\RA\\FILESRA.BAK", kFilesRa}, std::pair{"C:\\RA\\FILESRDX.BAK", kFilesRdx},
        std::pair{"C:\\KELDRIX.BAK", kListing}}) {
    std::string content = ContentOf(now, backup);
    EXPECT_TRUE(content == "<absent>" || content == ContentOf(before, original))
        << where << ": " << backup << " is not a complete backup";
  }
}

// The end state that matters after a run that recovered: the board's files
// and every FDB file under its name.
Files EndState(const Files& files) {
  Files kept;
  for (const auto& [name, content] : files) {
    if (name.find("\\FDB\\") != std::string::npos || name == kFilesRa || name == kFilesRdx ||
        name == kListing) {
      kept[name] = content;
    }
  }
  return kept;
}

// The scenario run once without a fault.
struct CleanRun {
  Files before;
  Files after;
  Outcome outcome;
  uint64_t calls = 0;
};

CleanRun RunClean(const Scenario& scenario) {
  Board board;
  BuildBoard(board, scenario);
  CleanRun clean;
  clean.before = Snapshot(board);
  clean.outcome = RunWithFault(board, scenario, 0, false, &clean.calls);
  clean.after = Snapshot(board);
  return clean;
}

std::string FaultPlace(bool kill, uint64_t at, uint64_t calls) {
  return std::string(kill ? "killed" : "failed") + " at call " + std::to_string(at) + " of " +
         std::to_string(calls);
}

// Runs the scenario on a fresh board once for every call of its clean run,
// failing it there and then killing it there, and hands each board to `check`.
void ForEveryFault(
    const Scenario& scenario, uint64_t calls,
    const std::function<void(Board&, const Outcome&, bool, const std::string&)>& check) {
  for (bool kill : {false, true}) {
    for (uint64_t at = 1; at <= calls; ++at) {
      Board board;
      BuildBoard(board, scenario);
      Outcome outcome = RunWithFault(board, scenario, at, kill);
      check(board, outcome, kill, FaultPlace(kill, at, calls));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// One way a run reports a failure: a row that starts and ends so, with the
// name of the file between the two, and the start of the row below it where
// it has one.
struct FaultReport {
  std::string row_start;
  std::string row_end;
  std::string next_row_start;
};

// The runtime error 101 (a disk write error) of an operation on a file.
FaultReport RuntimeError(const std::string& operation) {
  return {"Runtime error 101 at " + operation + " ", ".", ""};
}

// How a run reports the failure of each call of the file system, failed
// with a disk write error: the operation that stopped and its file, or, for
// the start-up tests of the listing and the board files, the message of a
// file that is not there. A comparison of two names that fails counts them
// as one file: the run refuses the listing, or the move of a file onto itself.
const std::map<std::string, std::vector<FaultReport>> kFaultReports = {
    {"Open",
     {RuntimeError("open"),
      RuntimeError("create"),
      {"\xFE Error: ", " is not available!", "  DOS error 101 on "},
      {"\xFE Error: either KELDRIX.LST disappeared, or you made a typo!", "", ""}}},
    {"GetAttributes", {RuntimeError("open"), RuntimeError("query"), RuntimeError("replace")}},
    {"Read", {RuntimeError("read")}},
    {"Write", {RuntimeError("write")}},
    {"Size", {RuntimeError("eof")}},
    {"Seek", {RuntimeError("seek")}},
    {"Sync", {RuntimeError("flush")}},
    {"Close", {RuntimeError("close")}},
    {"Lock", {RuntimeError("lock")}},
    {"OpenDirectory", {RuntimeError("lock")}},
    {"Erase", {RuntimeError("erase")}},
    {"EraseEntry", {RuntimeError("erase")}},
    {"LinkTarget", {RuntimeError("query")}},
    {"Rename", {RuntimeError("rename")}},
    {"Link", {RuntimeError("link")}},
    {"Find", {RuntimeError("find")}},
    {"CopyPermissions", {RuntimeError("chmod")}},
    {"ClearReadOnly", {RuntimeError("chmod")}},
    {"FollowLink", {RuntimeError("query")}},
    {"SameFile",
     {{"Runtime error 005 at move ", ".", ""},
      {"\xFE Error: KELDRIX.LST is ", "", ""},
      {"\xFE Error: KELDRIX.LST would replace its own backup, name the listing otherwise!", "",
       ""}}},
};

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool Shows(const std::vector<std::string>& rows, const FaultReport& report) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!StartsWith(rows[i], report.row_start) || !EndsWith(rows[i], report.row_end)) continue;
    if (!report.row_end.empty() &&
        rows[i].size() == report.row_start.size() + report.row_end.size()) {
      continue;
    }
    if (report.next_row_start.empty()) return true;
    if (i + 1 < rows.size() && StartsWith(rows[i + 1], report.next_row_start)) return true;
  }
  return false;
}

void ExpectTheFaultReported(const Outcome& outcome, const std::string& where) {
  auto reports = kFaultReports.find(outcome.failed_call);
  ASSERT_NE(reports, kFaultReports.end()) << where << ": a failed " << outcome.failed_call;
  std::vector<std::string> rows;
  std::istringstream report(outcome.report);
  for (std::string row; std::getline(report, row);) rows.push_back(row);
  bool shown = false;
  for (const FaultReport& r : reports->second) shown = shown || Shows(rows, r);
  EXPECT_TRUE(shown) << where << ": a failed " << outcome.failed_call << "\n" << outcome.report;
}

// A run stopped by a failure leaves no new FILES.RA or FILES.RDX of its
// own beside the old, and no old FILES.RDX kept aside, unless a
// renumbering that is to put them in place stands (then it says that RENUM
// finishes it) or the file is the one whose erase failed, as the report says.
void ExpectNothingLeftUntold(const Board& board, const Outcome& outcome, const std::string& where) {
  if (board.Exists("C:\\RA\\FDB\\KELDRIX.JNL")) {
    EXPECT_NE(outcome.report.find(", run RENUM "), std::string::npos) << where << "\n"
                                                                      << outcome.report;
    return;
  }
  for (const char* name : {"C:\\RA\\files.tmp", "C:\\RA\\rdx.tmp", "C:\\RA\\rdx.old"}) {
    if (outcome.report.find("at erase " + std::string(name) + ".") != std::string::npos) continue;
    if (outcome.report.find("- " + std::string(name) + " could not be erased, ") !=
        std::string::npos) {
      continue;
    }
    EXPECT_FALSE(board.Exists(name)) << where << ": " << name << " is left\n" << outcome.report;
  }
}

class FaultInjection : public ::testing::TestWithParam<Scenario> {};

TEST_P(FaultInjection, EveryFailingOperationLeavesTheBoardWhole) {
  const Scenario& scenario = GetParam();
  CleanRun clean = RunClean(scenario);
  const Files& before = clean.before;
  const Outcome& clean_run = clean.outcome;
  uint64_t calls = clean.calls;
  ASSERT_EQ(clean_run.exit_code, 0) << clean_run.report;
  const Files& after_clean = clean.after;
  ASSERT_GT(calls, 10u);

  ForEveryFault(scenario, calls,
                [&](Board& board, const Outcome& outcome, bool kill, const std::string& where) {
                  if (kill) {
                    EXPECT_TRUE(outcome.killed) << where;
                  } else if (outcome.exit_code == 0) {
                    // A failure that changes nothing of the outcome, such as a failing
                    // directory test of a CD-ROM area, may let the run complete.
                    EXPECT_EQ(EndState(Snapshot(board)), EndState(after_clean)) << where << "\n"
                                                                                << outcome.report;
                  } else if (scenario.args[0] != "CHECK" ||
                             outcome.report.find("\n\xFE Error: ") == std::string::npos) {
                    // CHECK may tell what it could not read as an error row of its report.
                    ExpectTheFaultReported(outcome, where);
                  }
                  CheckNothingLost(scenario, before, after_clean, Snapshot(board), kill, where);
                  if (!kill) ExpectNothingLeftUntold(board, outcome, where);

                  // The same command run again brings the job to its end.
                  Outcome again = RunWithFault(board, scenario, 0, false);
                  ASSERT_EQ(again.exit_code, 0) << where << "\n" << outcome.report << again.report;
                  EXPECT_EQ(EndState(Snapshot(board)), EndState(after_clean)) << where << "\n"
                                                                              << again.report;
                });
}

// A RENUM whose import is refused after the moves: wherever a failure or a
// kill stops it, the board is whole, and RENUM run again ends with the same
// refusal and the board as it was before the first run.
TEST(FaultInjectionOfAnUndo, EveryFailingOperationLeavesTheBoardAsBefore) {
  Scenario scenario{"RenumRefused", {"RENUM"}, {{2, 2}, {1, 1}, {3, 3}, {5, 5}, {6, 6}}, true};
  CleanRun clean = RunClean(scenario);
  const Files& before = clean.before;
  const Outcome& clean_run = clean.outcome;
  uint64_t calls = clean.calls;
  ASSERT_EQ(clean_run.exit_code, 1) << clean_run.report;
  ASSERT_NE(clean_run.report.find("Error while creating C:\\NONE\\A6"), std::string::npos)
      << clean_run.report;
  ASSERT_NE(clean_run.report.find("renaming #2 to #1"), std::string::npos) << clean_run.report;
  ASSERT_EQ(EndState(clean.after), EndState(before)) << clean_run.report;

  ForEveryFault(scenario, calls,
                [&](Board& board, const Outcome& outcome, bool kill, const std::string& where) {
                  if (!kill) {
                    EXPECT_NE(outcome.exit_code, 0) << where << "\n" << outcome.report;
                  }
                  CheckNothingLost(scenario, before, before, Snapshot(board), kill, where);
                  if (!kill) ExpectNothingLeftUntold(board, outcome, where);

                  Outcome again = RunWithFault(board, scenario, 0, false);
                  EXPECT_EQ(again.exit_code, 1) << where << "\n" << outcome.report << again.report;
                  EXPECT_EQ(EndState(Snapshot(board)), EndState(before))
                      << where << "\n"
                      << outcome.report << again.report;
                  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL")) << where;
                });
}

// A USE that made the FDB files an area lacks and then stops with a runtime
// error erases them again and says so below the error: FILES.RA and
// FILES.RDX stand as before, and so do the FDB directories.
TEST(FaultInjectionOfAnImport, TellsThatTheFdbFilesItMadeAreErasedAgain) {
  const std::string taken_back =
      "- FILES.RA and FILES.RDX stand as before, the directories and FDB files the run made are "
      "erased\n";
  Scenario scenario{"UseMakingFdbFiles", {"USE"}, {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {6, 6}}};
  auto build = [&scenario](Board& board) {
    BuildBoard(board, scenario);
    for (std::string_view kind : {"HDR", "IDX", "TXT"}) board.fs.Erase(FdbFile(kind, 2));
  };
  Board clean;
  build(clean);
  const Files before = Snapshot(clean);
  uint64_t calls = 0;
  Outcome clean_run = RunWithFault(clean, scenario, 0, false, &calls);
  ASSERT_EQ(clean_run.exit_code, 0) << clean_run.report;
  ASSERT_TRUE(clean.Exists(FdbFile("IDX", 2))) << clean_run.report;

  int told = 0;
  for (uint64_t at = 1; at <= calls; ++at) {
    Board board;
    build(board);
    Outcome outcome = RunWithFault(board, scenario, at, false);
    if (outcome.report.find(taken_back) == std::string::npos) continue;
    ++told;
    const Files now = Snapshot(board);
    std::string where = FaultPlace(false, at, calls) + "\n" + outcome.report;
    EXPECT_NE(outcome.exit_code, 0) << where;
    EXPECT_EQ(ContentOf(now, kFilesRa), ContentOf(before, kFilesRa)) << where;
    EXPECT_EQ(ContentOf(now, kFilesRdx), ContentOf(before, kFilesRdx)) << where;
    for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
      EXPECT_EQ(ContentOf(now, FdbFile(kind, 2)), "<absent>") << where;
    }
  }
  EXPECT_GT(told, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FaultInjection,
    ::testing::Values(
        Scenario{"Make", {"MAKE"}, {}},
        Scenario{"UseWithBackups", {"USE", "/B"}, {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {6, 6}}},
        Scenario{"Use", {"USE"}, {{1, 1}, {2, 2}, {3, 3}, {5, 5}, {6, 6}}},
        Scenario{"Renum", {"RENUM"}, {{2, 2}, {1, 1}, {3, 3}, {5, 5}, {6, 6}}},
        // FILES.RDX names two of the six records: CHECK /F writes it anew.
        Scenario{"CheckFix", {"CHECK", "/F"}, {}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldrix::testing
