// A RemoteAccess board in memory for tests: CONFIG.RA and FILES.RA written
// from a few lines of set-up, and whole runs of the program against it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/area_line.h"
#include "formats/area_record.h"
#include "shell/run.h"
#include "support/memory_file_system.h"
#include "support/screen_console.h"

namespace keldrix::testing {

// The ArcNames of archivers 1 to 10 in the CONFIG.RA of a test board.
extern const Archivers kArchivers;

struct BoardConfig {
  std::string sysop_name = "Marta Kessler";
  std::string file_base_path = "C:\\RA\\FDB\\";
  Archivers archivers = kArchivers;
};

// 6331 bytes: the fields of `config` over a recognisable pattern.
std::string ConfigRaBytes(const BoardConfig& config);
// The records one after the other.
std::string FilesRaBytes(const std::vector<AreaRecord>& records);
std::vector<AreaRecord> ParseFilesRa(const std::string& bytes);

// A used area numbered `number` with a name, a path and ArcType 1 (ZIP);
// every other byte is zero.
AreaRecord Area(uint16_t number, std::string_view name, std::string_view path = "C:\\FILES\\");
// An unused area (empty name) numbered `number`.
AreaRecord UnusedArea(uint16_t number);
// The record the import writes for a number without a line or an UNUSED
// line over `under`: the listing fields empty, every other byte kept (the
// flag half the listing does not carry, NotFlags or with `de_flag` Flags, too),
// numbered `number`. An `under` that is unused already is kept whole.
AreaRecord GapOf(const AreaRecord& under, uint16_t number, bool de_flag = false);
// A record whose every byte holds a pattern derived from `seed`, with the
// given number, and a name, a path and numbers that a listing carries unchanged.
AreaRecord PatternArea(uint16_t number, uint8_t seed);

// Area `n`'s FDB file of `kind` (HDR, IDX or TXT) in C:\RA\FDB, under the
// kind's extension or another one (QVR for the renumbering's temporaries).
std::string FdbFile(std::string_view kind, int n, std::string_view extension = {});
// What AddFdbFiles writes in the file: "area N KIND".
std::string FdbText(std::string_view kind, int n);

// The error line as the screen shows it: "■ Error: " and the message.
std::string ErrorRow(const std::string& message);
// Every file and directory of the disk with its content, to compare whole disk states.
std::map<std::string, std::optional<std::string>> DiskState(const MemoryFileSystem& fs);

class Board {
 public:
  // Drive C: with C:\RA (RA=C:\RA), CONFIG.RA from BoardConfig, an empty
  // FILES.RA, the lock file, the FDB directories and C:\FILES.
  Board();

  void WriteConfig(const BoardConfig& config);
  void WriteAreas(const std::vector<AreaRecord>& records);
  void WriteListing(const std::vector<std::string>& lines, std::string_view name = "KELDRIX.LST");
  // Gives area `n` its three FDB files, each holding FdbText.
  void AddFdbFiles(int n);

  // Carries out one run with a fresh console; answers the exit code.
  int Run(std::vector<std::string> args);
  // The same through `through`, a file system over `fs` (a FaultyFileSystem).
  int Run(FileSystem& through, std::vector<std::string> args);

  std::string File(std::string_view name) const;
  bool Exists(std::string_view name) const { return fs.Content(name).has_value(); }
  std::vector<AreaRecord> Areas() const { return ParseFilesRa(File("C:\\RA\\FILES.RA")); }
  // The listing's lines without their CR LF ends.
  std::vector<std::string> ListingLines(std::string_view name = "KELDRIX.LST") const;
  // The screen of the last run: its rows, trailing blanks removed.
  std::vector<std::string> ScreenRows() const { return console->RowTexts(); }
  // The screen rows joined with "\n".
  std::string Screen() const;
  // The same with each row that a long row's wrap filled (to column 80)
  // joined to the next, as the transcript of a pipe writes it.
  std::string UnwrappedScreen() const;
  const ScreenConsole& screen() const { return *console; }

  MemoryFileSystem fs;
  Environment env = {{"RA", "C:\\RA"}};
  std::unique_ptr<ScreenConsole> console = std::make_unique<ScreenConsole>();
};

// Areas 1 One, 2 Two and 3 Three with their FDB files and FILES.RDX, and a
// listing that swaps areas 2 and 3: a RENUM of it moves two areas' files.
Board BoardSwappingTwoAreas();

}  // namespace keldrix::testing
