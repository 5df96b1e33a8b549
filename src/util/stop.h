// The two ways a run stops before its end: FatalError with the message it
// reports, and the I/O error stop with a DOS error number. Both unwind to main.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace keldrix {

// The last row of a refusal that CHECK explains in full (two records of one
// area, a partial record, a journal, leftover FDB*.QVR files).
constexpr std::string_view kRunCheckRow = "- run keldrix CHECK for a report";

// Thrown by FatalError.
// `detail`, when not empty, is shown on a row of its own below the message:
// where in the input the fault is and what was found there; each line of it
// (rows are parted by "\n") is a row of its own.
struct FatalStop {
  std::string message;
  std::string detail = {};
};

// Thrown by every failing file operation that no message covers. The
// location names the operation and the DOS name, e.g. "open C:\RA\files.ra".
struct IoStop {
  DosError code;
  std::string location;
  // The DOS name the operation failed on.
  std::string name = {};
  // What stands after the stop, when the run put something back: a row
  // below the runtime error, empty otherwise.
  std::string outcome = {};
};

[[noreturn]] void FatalError(std::string message);
[[noreturn]] void FatalError(std::string message, std::string detail);
[[noreturn]] void StopOnIoError(DosError code, std::string_view operation, std::string_view name);

}  // namespace keldrix
