// Start-up and dispatch: the command word, the options, RaPath, the FILES.RA
// test, the CONFIG.RA record, the start-up lines, then the operations.
#include <string>

#include "formats/fdb_names.h"
#include "formats/renum_journal.h"
#include "ops/import.h"
#include "ops/operations.h"
#include "ops/renumber.h"
#include "platform/dos_name.h"
#include "shell/board_drive.h"
#include "shell/command_line.h"
#include "shell/fatal_error.h"
#include "shell/help_screen.h"
#include "shell/run.h"
#include "shell/unavailable_reason.h"
#include "shell/version.h"
#include "util/file.h"
#include "util/file_ops.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr size_t kMaxRaPathLength = 40;
constexpr std::string_view kNothingChanged =
    "- nothing has been changed, the FDB files and the listing are as before";

std::string RaPathFrom(const Environment& env) {
  auto it = env.find("RA");
  std::string path = it == env.end() ? std::string() : it->second;
  if (path.size() > kMaxRaPathLength) path.resize(kMaxRaPathLength);
  if ((path.empty() || !IsDosSeparator(path.back())) && path.size() < kMaxRaPathLength)
    path += '\\';
  return path;
}

// MAKE only reads FILES.RA and CONFIG.RA, so a board whose files the sysop
// may only read can still be exported; USE and RENUM open them as before.
OpenMode BoardFileMode(const Run& run) {
  return CommandWord(run) == "MAKE" ? OpenMode::kReadOnly : OpenMode::kReadWrite;
}

void TestFilesRa(Run& run) {
  File test;
  std::string name = run.ra_path + "files.ra";
  DosError error = File::TryOpen(run.fs, name, BoardFileMode(run), &test);
  if (error != kDosOk) {
    FatalError(run.ra_path + "FILES.RA is not available!",
               UnavailableReason(run, name, "FILES.RA", error));
  }
  test.Close();
}

void ReadConfigRecord(Run& run) {
  File config;
  std::string name = run.ra_path + "config.ra";
  DosError error = File::TryOpen(run.fs, name, BoardFileMode(run), &config);
  if (error != kDosOk) {
    FatalError(run.ra_path + "CONFIG.RA is not available!",
               UnavailableReason(run, name, "CONFIG.RA", error));
  }
  config.ReadExactly(run.config.bytes.data(), run.config.bytes.size());
  config.Close();
  run.archivers = run.config.ArcNames();
  // The FDB files are on the board's drive like every name of RemoteAccess;
  // CONFIG.RA itself is never written.
  run.config.SetFileBasePath(OnBoardDrive(run.ra_path, run.config.FileBasePath()));
}

void WriteStartupLines(Run& run) {
  Console& console = run.console;
  console.NewLine();
  SetColor(console, 11);
  WriteLine(console, kBanner);
  SetColor(console, 3);
  if (run.config.IsConversionSysop() && CommandWord(run) == "USE") {
    WriteLine(console, "- DuskOwlet detected, conversion mode activated..");
  }
  console.NewLine();
}

// The files of the board and of this program in RaPath, which a listing
// must never be taken for.
constexpr std::string_view kBoardFiles[] = {"files.ra", "files.rdx",   "config.ra",   "files.tmp",
                                            "rdx.tmp",  "filesra.qvr", "filesrdx.qvr"};

[[noreturn]] void RefuseListing(const Run& run, std::string_view what) {
  FatalError(run.listing_name + " is " + std::string(what) + ", name the listing otherwise!");
}

void RefuseRaPathFileAsListing(Run& run) {
  for (std::string_view file : kBoardFiles) {
    std::string name = run.ra_path + std::string(file);
    if (NamesSameFile(run.fs, run.listing_name, name) ||
        NamesSameFile(run.fs, run.listing_name, ReplacementName(name))) {
      RefuseListing(run, UpperCase(file) + " of RemoteAccess");
    }
  }
  if (NamesSameFile(run.fs, run.listing_name, run.ra_path + "keldrix.lck")) {
    RefuseListing(run, "KELDRIX.LCK, the lock file of the board");
  }
}

// The FDB files of every area (FDB*.HDR in HDR and so on, and the
// renumbering's FDB*.QVR in all three) and the renumbering's journal.
void RefuseFileBaseFileAsListing(Run& run) {
  std::string base = AddBackslash(run.config.FileBasePath());
  std::string file = FilePart(run.listing_name);
  for (std::string_view kind : kFdbKinds) {
    for (std::string_view extension : {kind, std::string_view("QVR")}) {
      if (!MatchesWildcard("FDB*." + std::string(extension), file)) continue;
      std::string fdb_file = base + std::string(kind) + "\\" + file;
      if (NamesSameFile(run.fs, run.listing_name, fdb_file)) {
        RefuseListing(run, UpperCase(file) + " of the file base");
      }
    }
  }
  if (NamesSameFile(run.fs, run.listing_name, RenumJournalName(base))) {
    RefuseListing(run, "KELDRIX.JNL, the journal of RENUM");
  }
}

// "--version" and "-V", as other command-line tools take them, in exactly
// these letters; "--help", "-h" and any other unknown word show the help screen.
bool AsksForVersion(const Run& run) {
  return !run.args.empty() && (run.args[0] == "--version" || run.args[0] == "-V");
}

}  // namespace

void StartAndDispatch(Run& run) {
  if (AsksForVersion(run)) {
    WriteLine(run.console, "keldrix " + std::string(kVersion));
    return;
  }
  std::string command = CommandWord(run);
  // Without a command word of its own the run is a request for the help screen.
  if (command != "USE" && command != "MAKE" && command != "RENUM") {
    WriteHelpScreen(run.console);
    return;
  }
  if (command == "USE") run.import_requested = true;
  ReadCommandLine(run);
  run.ra_path = RaPathFrom(run.env);
  TestFilesRa(run);
  ReadConfigRecord(run);
  WriteStartupLines(run);
  run.files_ra = File::Open(run.fs, run.ra_path + "files.ra", BoardFileMode(run));
  run.files_ra.EnableReadAhead();
  RefuseRaPathFileAsListing(run);
  RefuseFileBaseFileAsListing(run);

  if (run.preview && !run.preview_trial && CommandWord(run) != "MAKE") {
    PreviewOperations(run);
    return;
  }
  Renumbering renumbering(run);
  if (CommandWord(run) == "RENUM") renumbering.RenumberListing();
  if (run.import_requested) {
    Import import(run);
    if (renumbering.renumbered()) import.SetOldNumbers(&renumbering.old_numbers());
    try {
      import.ReadListing();
    } catch (const FatalStop& stop) {
      if (!renumbering.renumbered()) throw;
      renumbering.Undo(import);
      std::string detail = stop.detail.empty() ? "" : stop.detail + "\n";
      throw FatalStop{stop.message, detail + std::string(kNothingChanged)};
    }
    // Nothing reads FILES.RA after the import, and a system may refuse to
    // replace a file that is still open.
    run.files_ra.Close();
    CloseNewStore(run, import);
    renumbering.MarkCommitting();
    ReplaceBoardFiles(run);
    renumbering.Finish();
  }
  if (CommandWord(run) == "MAKE") ExportListing(run);
  if (run.files_ra.is_open()) run.files_ra.Close();
}

std::string CommandWord(const Run& run) {
  return run.args.empty() ? std::string() : UpperCase(run.args[0]);
}

int RunProgram(Run& run) {
  int exit_code = 0;
  try {
    try {
      StartAndDispatch(run);
    } catch (const FatalStop& stop) {
      exit_code = ReportFatalStop(run, stop);
    }
  } catch (const IoStop& stop) {
    exit_code = ReportIoStop(run, stop);
  }
  run.console.Finish();
  return exit_code;
}

}  // namespace keldrix
