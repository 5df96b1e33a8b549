// Start-up and dispatch: the command line, RaPath, the FILES.RA test, the
// CONFIG.RA record, the start-up lines, then the jobs, or their preview on an overlay.
#include <deque>
#include <optional>
#include <string>

#include "formats/fdb_names.h"
#include "formats/renum_journal.h"
#include "ops/board_drive.h"
#include "ops/check.h"
#include "ops/commit.h"
#include "ops/dos_reach.h"
#include "ops/export.h"
#include "ops/import.h"
#include "ops/import_report.h"
#include "ops/operations.h"
#include "ops/preview.h"
#include "ops/renumber.h"
#include "ops/stale_temporaries.h"
#include "platform/cp437.h"
#include "platform/dos_name.h"
#include "platform/drive_map.h"
#include "platform/overlay_file_system.h"
#include "platform/row_console.h"
#include "shell/board_lock.h"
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

// RA whole, however long, with one final backslash: a directory of today's
// hosts (C:\Users\Sysop\DOSBox\Node 1\RA) is longer than DOS allowed, and
// a cut one would name another directory than the one typed.
std::string RaPathFrom(const Environment& env) {
  auto it = env.find("RA");
  std::string path = it == env.end() ? std::string() : it->second;
  if (path.empty() || !IsDosSeparator(path.back())) path += '\\';
  return path;
}

// A word of the command line (the listing name), RA or a drive mapping
// that held a character code page 437 lacks would name another file than
// the one typed: the run stops naming the character. Other variables are
// not the program's.
void RefuseLackingCharacters(const Run& run) {
  for (const LackingCharacter& lacking : run.lacking_characters) {
    const std::string& variable = lacking.variable;
    bool used =
        variable.empty() || variable == "RA" || variable.rfind(kDriveVariablePrefix, 0) == 0;
    if (!used) continue;
    std::string where = variable.empty() ? lacking.text : variable + "=" + lacking.text;
    FatalError(where + " holds " + CodePointName(lacking.code_point) +
               ", a character code page 437 lacks: DOS names cannot hold it!");
  }
}

// A listing on a drive of the board (C:\AREAS.LST where KELDRIX_DRIVE_C
// maps C:) is a file the sysop's DOS programs open too: under a name DOS
// cannot open, MAKE would make a file that DOS shows under no name typed,
// or that it takes for a device (C:\AUX.TXT), and USE and RENUM would read
// one. The run stops before anything is read or written, naming the part
// at fault. A name of the host (/srv/bbs/areas.lst, one in the current
// directory, a drive of Windows) is the host's to judge; a valid name
// keeps a valid backup beside it (AREAS.BAK).
void RefuseListingNameDosCannotOpen(const Run& run) {
  const std::string& name = run.options.listing_name;
  char drive = ParseDosName(name).drive;
  if (drive == 0 || IsNativePath(name)) return;
  if (run.fs.HasOwnDrives() && DriveMapFromEnvironment(run.env).count(drive) == 0) return;
  std::optional<DosNameFault> fault = FindDosNameFault(name);
  if (!fault) return;
  FatalError(name + " is a name DOS cannot open, name the listing otherwise!", fault->what);
}

// MAKE and CHECK only read FILES.RA and CONFIG.RA, so a board whose files
// the sysop may only read can still be exported and checked; USE, RENUM and
// CHECK /F open them as before.
OpenMode BoardFileMode(const Run& run) {
  Command command = run.options.command;
  bool reads_only = command == Command::kMake || (command == Command::kCheck && !run.options.fix);
  return reads_only ? OpenMode::kReadOnly : OpenMode::kReadWrite;
}

// A named pipe or a device in the place of a board file would keep the run
// waiting for a writer, or hand it bytes for ever: the run stops naming
// what stands there. A name that cannot be looked at is left to the open,
// which says why.
void RefuseBoardFileThatIsNoFile(Run& run, const std::string& name, std::string_view shown) {
  NodeKind kind = NodeKind::kFile;
  if (run.fs.GetNodeKind(name, &kind) != kDosOk) return;
  if (kind == NodeKind::kFile || kind == NodeKind::kDirectory) return;
  std::string shown_name = run.board.ra_path + std::string(shown);
  FatalError(shown_name + " is not available!", shown_name + " is " + NodeKindText(kind));
}

// Opens the board file `file` in RaPath, shown as `shown` (FILES.RA,
// CONFIG.RA); one that cannot be opened stops the run, saying why.
File OpenBoardFile(Run& run, std::string_view file, std::string_view shown) {
  File opened;
  std::string name = run.board.ra_path + std::string(file);
  RefuseBoardFileThatIsNoFile(run, name, shown);
  DosError error = File::TryOpen(run.fs, name, BoardFileMode(run), &opened);
  if (error != kDosOk) {
    FatalError(run.board.ra_path + std::string(shown) + " is not available!",
               UnavailableReason(run, name, shown, error));
  }
  return opened;
}

void TestFilesRa(Run& run) { OpenBoardFile(run, "files.ra", "FILES.RA").Close(); }

void ReadConfigRecord(Run& run) {
  File config = OpenBoardFile(run, "config.ra", "CONFIG.RA");
  config.ReadExactly(run.board.config.bytes.data(), run.board.config.bytes.size());
  config.Close();
  run.board.archivers = run.board.config.ArcNames();
  // The FDB files are on the board's drive like every name of RemoteAccess,
  // and below the directory FileBasePath names, with or without its final
  // backslash, for every command alike; CONFIG.RA itself is never written.
  std::string base = run.board.config.FileBasePath();
  if (!base.empty()) base = AddBackslash(base);
  run.board.config.SetFileBasePath(OnBoardDrive(run.board.ra_path, base));
  run.board.config_read = true;
}

void WriteStartupLines(Run& run) {
  Console& console = run.console;
  console.NewLine();
  SetColor(console, 11);
  WriteLine(console, Banner());
  SetColor(console, 3);
  if (run.board.config.IsConversionSysop() && run.options.command == Command::kUse) {
    WriteLine(console, "- DuskOwlet detected, conversion mode activated..");
  }
  console.NewLine();
}

// The files of the board and of this program in RaPath, which a listing
// must never be taken for.
constexpr std::string_view kBoardFiles[] = {
    "files.ra",    "files.rdx",    "config.ra", "files.tmp",   "rdx.tmp",
    "filesra.qvr", "filesrdx.qvr", "rdx.old",   "filesra.bak", "filesrdx.bak"};

[[noreturn]] void RefuseListing(const Run& run, std::string_view what) {
  FatalError(run.options.listing_name + " is " + std::string(what) +
             ", name the listing otherwise!");
}

void RefuseRaPathFileAsListing(Run& run) {
  for (std::string_view file : kBoardFiles) {
    std::string name = run.board.ra_path + std::string(file);
    if (NamesSameFile(run.fs, run.options.listing_name, name) ||
        NamesSameFile(run.fs, run.options.listing_name, ReplacementName(name))) {
      RefuseListing(run, UpperCase(file) + " of RemoteAccess");
    }
  }
  if (NamesSameFile(run.fs, run.options.listing_name, run.board.ra_path + "keldrix.lck")) {
    RefuseListing(run, "KELDRIX.LCK, the lock file of the board");
  }
}

// The FDB files of every area (FDB*.HDR in HDR and so on, and the
// renumbering's FDB*.QVR in all three) and the renumbering's journal. A
// link named otherwise stands for the FDB file it leads to, which MAKE
// would replace.
void RefuseFileBaseFileAsListing(Run& run) {
  std::string base = AddBackslash(run.board.config.FileBasePath());
  const std::string& listing = run.options.listing_name;
  std::string followed;
  if (run.fs.FollowLink(listing, &followed) != kDosOk) followed = listing;
  for (const std::string& name : {listing, followed}) {
    std::string file = FilePart(name);
    for (std::string_view kind : kFdbKinds) {
      for (std::string_view extension : {kind, std::string_view("QVR")}) {
        if (!MatchesWildcard("FDB*." + std::string(extension), file)) continue;
        std::string fdb_file = base + std::string(kind) + "\\" + file;
        if (NamesSameFile(run.fs, name, fdb_file)) {
          RefuseListing(run, UpperCase(file) + " of the file base");
        }
      }
    }
  }
  if (NamesSameFile(run.fs, run.options.listing_name, RenumJournalName(base))) {
    RefuseListing(run, "KELDRIX.JNL, the journal of RENUM");
  }
}

// A directory of that name would be replaced by the listing of MAKE, or read as one.
void RefuseDirectoryAsListing(Run& run) {
  if (DirExists(run.fs, run.options.listing_name)) RefuseListing(run, "a directory");
}

// The console of the run a preview carries out: it shows nothing.
class QuietConsole : public RowConsole {
 public:
  void WriteStdoutLine(std::string_view) override {}
  void Finish() override {}

 protected:
  void RowFinished(const ScreenRow&) override {}
};

// Carries out USE or RENUM on an overlay of the disk, which keeps every
// write in memory, and shows what the run would change.
void PreviewOperations(Run& run) {
  // The run itself reads FILES.RA through the overlay.
  run.board.files_ra.Close();
  OverlayFileSystem overlay(run.fs);
  QuietConsole quiet;
  Run trial(quiet, overlay, run.env, run.args);
  trial.preview_trial = true;
  StartAndDispatch(trial);
  WritePreviewReport(run.board, overlay, trial.board, trial.options, trial.renumbered_from,
                     trial.resumed_listing);
  ShowWarnings(run.console, trial.dos_warnings);
}

// What a USE stopped with the old FILES.RA in place leaves, told below its
// stop: the area directories and FDB files it made are taken back.
constexpr std::string_view kImportTakenBack =
    ", the directories and FDB files the run made are erased";

// A USE that stops with the old FILES.RA in place takes back the area
// directories and FDB files it made; should that fail too, the stop that
// ended the run is still the one told. Answers whether it took back
// something and all it made.
bool TakeBack(Import& import) {
  try {
    return import.TakeBackWhatItMade();
  } catch (const IoStop&) {
    // What could not be erased stays, as it did before the run took it back.
    return false;
  }
}

// A refusal met once the import had made directories or FDB files says
// that they are gone again; one met before anything was made is told as it is.
void TakeBackAfterRefusal(Import& import, FatalStop& stop) {
  if (!TakeBack(import)) return;
  stop.detail = (stop.detail.empty() ? "" : stop.detail + "\n") + std::string(kBoardFilesAsBefore) +
                std::string(kImportTakenBack);
}

// A runtime error met once the import had made directories or FDB files
// says that they are gone again, and that FILES.RA and FILES.RDX stand as
// before; one met before anything was made is told as it is.
void TakeBackAfterFault(Import& import, IoStop& stop) {
  if (!TakeBack(import)) return;
  if (stop.outcome.empty() || stop.outcome == kBoardFilesAsBefore) {
    stop.outcome = std::string(kBoardFilesAsBefore) + std::string(kImportTakenBack);
  }
}

// Keeps, by line, the number each area had before the renumbering, for
// the preview to tell each area against the record of its old number.
void KeepOldNumbers(Run& run, const Renumbering& renumbering) {
  const std::vector<uint16_t>& old_numbers = renumbering.old_numbers();
  if (old_numbers.empty()) return;
  run.renumbered_from.assign(old_numbers.begin() + 1, old_numbers.end());
}

// Carries out the command on the open board: RENUM renumbers and imports
// the renumbered listing, USE imports, MAKE exports.
void Dispatch(Run& run) {
  Board& board = run.board;
  const Options& options = run.options;
  Renumbering renumbering(board, options);
  if (options.command == Command::kRenum) {
    renumbering.RenumberListing();
    if (renumbering.resumed()) run.resumed_listing = renumbering.listing_name();
    if (renumbering.replacement_finished()) KeepOldNumbers(run, renumbering);
  }
  if (options.command == Command::kUse || renumbering.renumbered()) {
    Import import(board, options, renumbering.listing_name());
    if (renumbering.renumbered()) {
      import.SetOldNumbers(&renumbering.old_numbers());
      // The renumbered lines need no second read (unless the renumbering
      // was broken off and is finished now).
      std::deque<DecodedAreaLine> lines = renumbering.TakeRenumberedLines();
      if (!lines.empty()) import.SetDecodedLines(std::move(lines));
    }
    try {
      import.ReadListing();
    } catch (FatalStop& stop) {
      if (!renumbering.renumbered()) {
        TakeBackAfterRefusal(import, stop);
        throw;
      }
      renumbering.Undo(import);
      std::string detail = stop.detail.empty() ? "" : stop.detail + "\n";
      throw FatalStop{stop.message, detail + std::string(kRenumberingUndone)};
    } catch (IoStop& stop) {
      if (!renumbering.renumbered()) {
        TakeBackAfterFault(import, stop);
        throw;
      }
      throw renumbering.UndoAfterFault(stop, &import);
    }
    Commit commit(board, options.make_backups);
    try {
      // Nothing reads FILES.RA after the import, and a system may refuse to
      // replace a file that is still open.
      board.files_ra.Close();
      commit.CloseNewStore(import.files_tmp(), import.area_count());
      // The trial of a preview shows nothing of its own: the preview's
      // report names every change.
      ReportImport(board, import, commit.NewStoreName(), !run.preview_trial);
      run.dos_warnings = import.dos_warnings();
      renumbering.MarkCommitting();
      commit.Replace();
    } catch (IoStop& stop) {
      // Once FILES.RA is replaced, the board needs what the import made.
      if (!commit.NewStoreStands()) throw;
      if (!renumbering.renumbered()) {
        TakeBackAfterFault(import, stop);
        throw;
      }
      throw renumbering.UndoAfterFault(stop, &import);
    }
    renumbering.Finish();
    if (renumbering.renumbered()) KeepOldNumbers(run, renumbering);
  }
  if (options.command == Command::kMake) Export(board, options).WriteListing();
  if (options.command == Command::kCheck) {
    Check check(board, options);
    if (!check.CheckBoard()) run.exit_code = 1;
  }
}

}  // namespace

void StartAndDispatch(Run& run) {
  run.options = ReadCommandLine(run.args);
  if (run.options.command == Command::kVersion) {
    WriteLine(run.console, "keldrix " + std::string(kVersion));
    return;
  }
  if (run.options.command == Command::kHelp) {
    WriteHelpScreen(run.console);
    return;
  }
  // A mistyped command word did nothing, which a script must not take for success.
  if (run.options.command == Command::kUnknown) {
    WriteHelpScreen(run.console);
    const std::string& word = run.args[0];
    FatalError((word.empty() ? "\"\"" : word) + " is no command word of KELDRIX!");
  }
  RefuseLackingCharacters(run);
  if (run.options.command != Command::kCheck) RefuseListingNameDosCannotOpen(run);
  run.board.ra_path = RaPathFrom(run.env);
  run.board.drives = DriveMapFromEnvironment(run.env);
  TakeBoardLock(run);
  TestFilesRa(run);
  ReadConfigRecord(run);
  WriteStartupLines(run);
  run.board.files_ra = File::Open(run.fs, run.board.ra_path + "files.ra", BoardFileMode(run));
  run.board.files_ra.EnableReadAhead();
  // CHECK reads no listing; with /F it erases the temporaries itself and says so.
  if (run.options.command != Command::kCheck) {
    RefuseRaPathFileAsListing(run);
    RefuseFileBaseFileAsListing(run);
    RefuseDirectoryAsListing(run);
    // The trial of a preview erases them on its overlay, as the run would.
    if (run.board_locked_exclusively || run.preview_trial) {
      EraseStaleTemporaries(run.board, run.options.listing_name);
    }
  }

  if (Previews(run.options) && !run.preview_trial) {
    // The trial run reads the directories through its own overlay.
    EraseStaleFdbTemporaries(run.board);
    run.board.known.Clear();
    PreviewOperations(run);
    return;
  }
  try {
    Dispatch(run);
  } catch (...) {
    // A run stopped before it needed the FDB directories leaves them
    // without stale temporaries all the same.
    try {
      EraseStaleFdbTemporaries(run.board);
    } catch (...) {
      // The stop of the run is what it reports.
    }
    throw;
  }
  EraseStaleFdbTemporaries(run.board);
  if (run.board.files_ra.is_open()) run.board.files_ra.Close();
}

int RunProgram(Run& run) {
  int exit_code = 0;
  try {
    try {
      StartAndDispatch(run);
      exit_code = run.exit_code;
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
