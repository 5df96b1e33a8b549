#include "shell/board_lock.h"

#include <vector>

#include "platform/dos_name.h"
#include "util/file_ops.h"
#include "util/stop.h"

namespace keldrix {
namespace {

// Opens the lock file, making it when there is none. Only reading is asked
// for: a lock needs no more, and a sysop may keep the file read-only. Two
// runs that make it at once meet at the same file. Its name is held while
// it is open, where the host can: a lock file renamed or erased meanwhile
// would let a second run in.
DosError OpenLockFile(FileSystem& fs, const std::string& name, File* file) {
  DosError error = File::TryOpenHeld(fs, name, OpenMode::kReadOnly, file);
  if (error != kDosFileNotFound) return error;
  error = File::TryOpenHeld(fs, name, OpenMode::kCreateNew, file);
  if (error != kDosAccessDenied) return error;
  RefuseDanglingLink(fs, name);
  // Made by another run in the meantime, or a directory that may not be written.
  DosError again = File::TryOpenHeld(fs, name, OpenMode::kReadOnly, file);
  return again == kDosFileNotFound ? error : again;
}

// Locks the lock file or RaPath; a lock another run holds stops the run.
void LockOrStop(File& file, LockMode mode) {
  DosError error = file.TryLock(mode);
  if (error == kDosLockViolation) {
    FatalError("another KELDRIX run is using this board, try again when it ends!");
  }
  if (error != kDosOk) StopOnIoError(error, "lock", file.name());
}

// The files of RaPath that a run reads, creates or replaces: a DOS name that
// matches two of them on a host that tells letter case apart stops the run
// before anything is written (FILES.RA and CONFIG.RA are refused when they
// are opened).
void RefuseTwoSpellingsOfBoardFiles(Run& run) {
  for (const char* file : {"files.rdx", "filesra.qvr", "filesrdx.qvr", "filesra.bak",
                           "filesrdx.bak", "files.tmp", "rdx.tmp"}) {
    std::string name = run.board.ra_path + file;
    std::vector<std::string> spellings;
    if (run.fs.Spellings(name, &spellings) == kDosOk && spellings.size() >= 2) {
      StopOnTwoSpellings(run.fs, name);
    }
  }
}

}  // namespace

void TakeBoardLock(Run& run) {
  // The run a preview carries out on its overlay: the preview holds the lock,
  // and a lock file made there would stand in the report.
  if (run.preview_trial) return;
  // A preview and CHECK without /F write nothing: they share the board as
  // an export does, and where there is no lock file they make none and take
  // no lock.
  bool writes_nothing =
      Previews(run.options) || (run.options.command == Command::kCheck && !run.options.fix);
  bool exclusive = WritesBoard(run.options);
  std::string name = run.board.ra_path + std::string(kBoardLockName);
  // A named pipe or a device there would keep the run waiting at its open.
  NodeKind kind = NodeKind::kFile;
  if (run.fs.GetNodeKind(name, &kind) == kDosOk && kind != NodeKind::kFile &&
      kind != NodeKind::kDirectory) {
    FatalError(name + " is " + NodeKindText(kind) +
               " where KELDRIX makes a file of its own; remove it");
  }
  // A preview makes no lock file, but what stands where its run makes one
  // (a link that leads nowhere, a directory) is refused as the run refuses it.
  if (Previews(run.options)) {
    RefuseNoFileAt(run.fs, name);
    // Where there is none its run makes one, and stops where it may not.
    bool writable = true;
    if (!FileExists(run.fs, name) &&
        run.fs.MayWrite(WithoutFinalSeparator(run.board.ra_path), &writable) == kDosOk &&
        !writable) {
      StopOnIoError(kDosAccessDenied, "create", name);
    }
  }
  File lock;
  DosError error = writes_nothing ? File::TryOpenHeld(run.fs, name, OpenMode::kReadOnly, &lock)
                                  : OpenLockFile(run.fs, name, &lock);
  if (writes_nothing && error == kDosFileNotFound) return;
  // Nothing can be written in a RaPath that does not exist; an export may
  // read a board whose directory it may not write.
  if (error == kDosPathNotFound || (error == kDosAccessDenied && !exclusive)) return;
  if (error == kDosAccessDenied) RefuseDirectoryAt(run.fs, name);
  if (error != kDosOk) StopOnIoError(error, "create", name);
  LockMode mode = exclusive ? LockMode::kExclusive : LockMode::kShared;
  LockOrStop(lock, mode);
  // The directory too: a lock file deleted while this run holds it, and
  // made anew by another run, leaves that run without the board. A
  // directory the sysop may search but not read (RemoteAccess needs no
  // more) cannot be opened: the lock file alone holds the board then.
  File directory;
  std::string ra_directory = DirectoryPart(name) + ".";
  error = File::TryOpenDirectory(run.fs, ra_directory, &directory);
  if (error != kDosOk && error != kDosAccessDenied) StopOnIoError(error, "lock", ra_directory);
  if (directory.is_open()) LockOrStop(directory, mode);
  run.board_lock = std::move(lock);
  run.board_directory_lock = std::move(directory);
  RefuseTwoSpellingsOfBoardFiles(run);
  run.board_locked_exclusively = exclusive;
}

}  // namespace keldrix
