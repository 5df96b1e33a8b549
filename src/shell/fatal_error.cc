#include "shell/fatal_error.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "formats/renum_journal.h"
#include "ops/commit.h"
#include "ops/stale_temporaries.h"
#include "shell/unavailable_reason.h"
#include "util/file_ops.h"

namespace keldrix {
namespace {

// Whether a renumbering stands broken off: its KELDRIX.JNL is there. Before
// CONFIG.RA is read no journal can be looked for.
bool RenumberingStands(Run& run) {
  return run.board.config_read &&
         FileExists(run.fs, RenumJournalName(AddBackslash(run.board.config.FileBasePath())));
}

// Whether anything of the board is the stopped run's to take back or to
// finish. Only a run that holds the board alone may: a refused run, an
// export or a preview (which writes nothing) leaves those of a running
// import be. Before CONFIG.RA is read no journal can be looked for: a run
// stopped there has written nothing, and leaves them to a run that can tell.
bool HoldsTheBoardToTakeBack(Run& run) {
  return run.board_locked_exclusively && !run.options.preview && run.board.config_read;
}

// Whether the stopped run may take "files.tmp" and "rdx.tmp" for its own:
// while a renumbering stands they may be the new FILES.RA and FILES.RDX its
// commit puts in place when RENUM is run again.
bool OwnsImportTemporaries(Run& run) {
  return HoldsTheBoardToTakeBack(run) && !RenumberingStands(run);
}

void EraseImportTemporaries(Run& run) {
  if (!OwnsImportTemporaries(run)) return;
  // By their names, whatever their mode: a read-only one a stopped run
  // left, or a link someone put there, is erased itself and what the link
  // leads to is not touched. The import that wrote "files.tmp" has been
  // left, which closed it. A directory of such a name is none of the import's.
  // One that a stopped run left, which the run has not erased before, is told.
  // "files.tmp" stays where it marks the index a run broken off between
  // the two replacements kept: the next commit puts that index back.
  bool keep_store = Commit(run.board, false).IndexOfStoppedRunKept();
  for (const char* file : {"rdx.tmp", "files.tmp"}) {
    std::string name = run.board.ra_path + file;
    if (keep_store && std::string_view(file) == "files.tmp") continue;
    DosError error = run.fs.EraseEntry(name);
    if (error == kDosOk && !run.board.commit_names_cleared) TellErasedLeftover(run.board, name);
    if (error == kDosOk || error == kDosFileNotFound) continue;
    if (error == kDosAccessDenied && DirExists(run.fs, name)) continue;
    StopOnIoError(error, "erase", name);
  }
}

// After a runtime error: the new FILES.RA and FILES.RDX that were not put in
// place are of no use to the next run, which makes them anew. They are
// erased where that can be done, and answered for the rows that tell it;
// one that cannot be erased stays, as the runtime error left it.
std::vector<std::string> TakeBackImportTemporaries(Run& run) {
  std::vector<std::string> erased;
  try {
    // As EraseImportTemporaries leaves it.
    if (Commit(run.board, false).IndexOfStoppedRunKept()) return erased;
  } catch (const IoStop&) {
    return erased;
  }
  // In the order the import made them.
  for (const char* file : {"files.tmp", "rdx.tmp"}) {
    std::string name = run.board.ra_path + file;
    try {
      if (FileExists(run.fs, name) && run.fs.EraseEntry(name) == kDosOk) erased.push_back(name);
    } catch (const IoStop&) {
      // The stop that ended the run is the one told.
    }
  }
  return erased;
}

// The rows below a runtime error: what stands after the stop, and the
// temporaries of the import taken back.
std::vector<std::string> RowsOfWhatIsLeft(Run& run, const IoStop& stop) {
  std::string outcome = stop.outcome;
  std::vector<std::string> erased;
  try {
    if (HoldsTheBoardToTakeBack(run)) {
      if (RenumberingStands(run)) {
        if (outcome.empty()) outcome = "- a renumbering stands broken off, run RENUM to finish it";
      } else {
        erased = TakeBackImportTemporaries(run);
        // They stood: FILES.RA was not replaced by them.
        if (outcome.empty() && !erased.empty()) outcome = kBoardFilesAsBefore;
      }
    }
  } catch (const IoStop&) {
  }
  std::vector<std::string> rows;
  if (!outcome.empty()) rows.push_back(outcome);
  for (const std::string& name : erased) rows.push_back(ErasedLeftoverRow(name));
  return rows;
}

}  // namespace

int ReportFatalStop(Run& run, const FatalStop& stop) {
  WriteErrorMark(run.console);
  WriteLine(run.console, "Error: " + stop.message);
  // Each line of the detail is a row of its own.
  for (size_t begin = 0; begin < stop.detail.size();) {
    size_t end = std::min(stop.detail.find('\n', begin), stop.detail.size());
    WriteLine(run.console, "  " + stop.detail.substr(begin, end - begin));
    begin = end + 1;
  }
  EraseImportTemporaries(run);
  return 1;
}

int ReportIoStop(Run& run, const IoStop& stop) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", ShownDosNumber(stop.code));
  run.console.WriteStdoutLine("Runtime error " + std::string(number) + " at " + stop.location +
                              ".");
  // A name on a drive that stands for nothing fails whatever is done to it.
  // Each line of the reason is a line of its own.
  std::string reason = RuntimeErrorReason(run, stop);
  for (size_t begin = 0; begin < reason.size();) {
    size_t end = std::min(reason.find('\n', begin), reason.size());
    run.console.WriteStdoutLine(reason.substr(begin, end - begin));
    begin = end + 1;
  }
  for (const std::string& row : RowsOfWhatIsLeft(run, stop)) run.console.WriteStdoutLine(row);
  return ShownDosNumber(stop.code);
}

}  // namespace keldrix
