// The board a run works on: RaPath, the CONFIG.RA record with its archivers
// and FILES.RA open for reading, with the file system and the console the
// run reads, writes and shows them through.
#pragma once

#include <map>
#include <string>

#include "formats/area_line.h"
#include "formats/config_record.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "util/file.h"
#include "util/known_directories.h"

namespace keldrix {

struct Board {
  Board(Console& console, FileSystem& fs) : console(console), fs(fs), known(fs) {}

  Console& console;
  FileSystem& fs;
  // The RemoteAccess directory, ending in a backslash.
  std::string ra_path;
  // The drive letters the environment maps (KELDRIX_DRIVE_C=/srv/bbs/c),
  // to the directories as set, for the messages that name a mapping.
  std::map<char, std::string> drives;
  ConfigRecord config;
  // The ArcName of archivers 1 to 10, taken from `config` once it is read.
  Archivers archivers;
  File files_ra;
  // The FDB directories as this run read them: the search for stale
  // temporaries, RENUM's tests and the import share one read of each.
  KnownDirectories known;
  // The stale temporaries of the FDB directories are still to be erased.
  bool fdb_temporaries_stale = false;
  // CONFIG.RA has been read: FileBasePath, and with it where a renumbering
  // keeps its journal, is known.
  bool config_read = false;
  // The commit has erased the "files.tmp", "rdx.tmp" and "rdx.old" a
  // stopped run left: those that stand now are this run's own.
  bool commit_names_cleared = false;
};

}  // namespace keldrix
