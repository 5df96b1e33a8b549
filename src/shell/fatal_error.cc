#include "shell/fatal_error.h"

#include <algorithm>
#include <cstdio>

#include "formats/renum_journal.h"
#include "ops/stale_temporaries.h"
#include "shell/unavailable_reason.h"
#include "util/file_ops.h"

namespace keldrix {
namespace {

void EraseImportTemporaries(Run& run) {
  // Only a run that holds the board alone may take the temporaries for its
  // own: a refused run, an export or a preview (which writes nothing) leaves
  // those of a running import be.
  if (!run.board_locked_exclusively || run.options.preview) return;
  // While a renumbering stands they may be the new FILES.RA and FILES.RDX
  // its commit puts in place when RENUM is run again. Before CONFIG.RA is
  // read no journal can be looked for.
  if (run.board.config_read &&
      FileExists(run.fs, RenumJournalName(AddBackslash(run.board.config.FileBasePath())))) {
    return;
  }
  // By their names, whatever their mode: a read-only one a stopped run
  // left, or a link someone put there, is erased itself and what the link
  // leads to is not touched. The import that wrote "files.tmp" has been
  // left, which closed it. A directory of such a name is none of the import's.
  // One that a stopped run left, which the run has not erased before, is told.
  for (const char* file : {"rdx.tmp", "files.tmp"}) {
    std::string name = run.board.ra_path + file;
    DosError error = run.fs.EraseEntry(name);
    if (error == kDosOk && !run.board.commit_names_cleared) TellErasedLeftover(run.board, name);
    if (error == kDosOk || error == kDosFileNotFound) continue;
    if (error == kDosAccessDenied && DirExists(run.fs, name)) continue;
    StopOnIoError(error, "erase", name);
  }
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
  if (!stop.outcome.empty()) run.console.WriteStdoutLine(stop.outcome);
  return ShownDosNumber(stop.code);
}

}  // namespace keldrix
