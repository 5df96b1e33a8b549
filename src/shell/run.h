// One run of the program, created afresh for every run, so that a whole run
// can be carried out in-process against any console and file system.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ops/board.h"
#include "ops/options.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/system.h"

namespace keldrix {

using Environment = std::map<std::string, std::string>;

struct Run {
  Run(Console& console, FileSystem& fs, Environment env, std::vector<std::string> args)
      : console(console), fs(fs), env(std::move(env)), args(std::move(args)), board(console, fs) {}

  Console& console;
  FileSystem& fs;
  Environment env;
  // The words of the command line after the program's name.
  std::vector<std::string> args;
  // The words and variables that held a character code page 437 lacks.
  std::vector<LackingCharacter> lacking_characters;

  Options options;
  Board board;
  // The lock file of the board, open and locked until the run ends; for USE
  // and RENUM exclusively, so that what lies in RaPath is this run's alone.
  File board_lock;
  // The lock on RaPath itself, held with the lock file's: a sysop who
  // deletes keldrix.lck while a run holds it does not give the board to a second run.
  File board_directory_lock;
  bool board_locked_exclusively = false;
  // By the position of its line, from the first line behind the header:
  // the number the line's area had before RENUM renumbered and imported
  // the listing, 0 for a new area; empty when no numbers changed.
  std::vector<uint16_t> renumbered_from;
  // The listing of a renumbering that was broken off, which RENUM
  // finished, for the report of a preview; empty when there was none.
  std::string resumed_listing;
  // The rows the import wrote after "finished.." of the directories DOS
  // cannot reach, for the report of a preview.
  std::vector<std::string> dos_warnings;
  // This is the run a preview carries out on its overlay.
  bool preview_trial = false;
  // The exit code of a run that completed: 1 when CHECK found an error.
  int exit_code = 0;
};

// Start-up and the operations; a stop leaves it as FatalStop or IoStop.
void StartAndDispatch(Run& run);

// Carries out the whole run and answers its exit code.
int RunProgram(Run& run);

}  // namespace keldrix
