// The state of one run of the program, created afresh for every run, so that
// a whole run can be carried out in-process against any console and file system.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/area_line.h"
#include "formats/config_record.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "util/file.h"

namespace keldrix {

using Environment = std::map<std::string, std::string>;

constexpr size_t kMaxAreaNumber = 52999;

struct Run {
  Run(Console& console, FileSystem& fs, Environment env, std::vector<std::string> args)
      : console(console), fs(fs), env(std::move(env)), args(std::move(args)) {}

  Console& console;
  FileSystem& fs;
  Environment env;
  // The words of the command line after the program's name.
  std::vector<std::string> args;

  std::string ra_path;
  std::string listing_name;
  ConfigRecord config;
  // The ArcName of archivers 1 to 10, taken from `config` once it is read.
  Archivers archivers;
  File files_ra;
  bool full_listing = false;
  bool de_flag = false;
  bool make_backups = false;
  bool import_requested = false;
  // MAKE writes the listing in UTF-8 (/U).
  bool utf8_listing = false;
  // /P: the run is carried out on an overlay and what it would change is shown.
  bool preview = false;
  // This is the run a preview carries out on its overlay.
  bool preview_trial = false;
};

// The command word: the first argument upper-cased, or empty.
std::string CommandWord(const Run& run);

// Start-up and the operations; a stop leaves it as FatalStop or IoStop.
void StartAndDispatch(Run& run);

// Carries out the whole run and answers its exit code.
int RunProgram(Run& run);

}  // namespace keldrix
