// What the screen and the disk show when a run stops: the error line of
// FatalError with the import's temporaries erased, or the I/O error line.
#pragma once

#include "shell/run.h"
#include "util/stop.h"

namespace keldrix {

// Writes the error line and its detail rows, erases "rdx.tmp" and
// "files.tmp" in RaPath when the run holds the board lock alone, and answers
// the exit code 1. A failing erase is an I/O error stop.
int ReportFatalStop(Run& run, const FatalStop& stop);

// Writes "Runtime error NNN at LOCATION." with the rows of what the run
// left: where it holds the board alone, "files.tmp" and "rdx.tmp" are
// erased, a row telling each, or, while a renumbering stands, a row saying
// that RENUM finishes it. Answers the error number.
int ReportIoStop(Run& run, const IoStop& stop);

}  // namespace keldrix
