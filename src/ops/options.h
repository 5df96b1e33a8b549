// What the command line asks for: the command and its options, read once
// before the board is opened and not changed by the run.
#pragma once

#include <string>

namespace keldrix {

enum class Command {
  kHelp,     // asked for: no command word, "--help", "-h", or "/?" among the words
  kUnknown,  // a first word that is no command word: the help screen, and the run fails
  kVersion,  // "--version" or "-V"
  kMake,
  kUse,
  kRenum,
  kCheck,  // CHECK: the board read and every fault found reported
};

struct Options {
  Command command = Command::kHelp;
  // The listing MAKE writes and USE and RENUM read.
  std::string listing_name = "KELDRIX.LST";
  // MAKE writes a line for every record, unused ones included (not /S).
  bool full_listing = true;
  // /D: the flag columns carry the NotFlags rather than the Flags.
  bool de_flag = false;
  // /B: USE keeps FILES.RA and FILES.RDX as FILESRA.QVR and FILESRDX.QVR.
  bool make_backups = false;
  // /U: MAKE writes the listing in UTF-8.
  bool utf8_listing = false;
  // /P: USE and RENUM are carried out on an overlay and what they would
  // change is shown.
  bool preview = false;
  // /F: CHECK mends what has exactly one right answer, then checks again.
  bool fix = false;
};

// Whether /P carries the run out on an overlay: for USE and RENUM.
inline bool Previews(const Options& options) {
  return options.preview &&
         (options.command == Command::kUse || options.command == Command::kRenum);
}

// Whether the run writes the board's files: USE and RENUM unless previewed, CHECK /F.
inline bool WritesBoard(const Options& options) {
  if (options.command == Command::kCheck) return options.fix;
  return (options.command == Command::kUse || options.command == Command::kRenum) &&
         !Previews(options);
}

}  // namespace keldrix
