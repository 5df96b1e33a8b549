// The commit of a new area store (USE, RENUM, CHECK /F): the names it makes
// in RaPath, the tests before the first replacement, the backups, FILES.RDX
// replaced before FILES.RA, and the two put back together when that fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ops/board.h"
#include "util/file.h"

namespace keldrix {

// Told below a runtime error where the run leaves the board's files as they were.
inline constexpr std::string_view kBoardFilesAsBefore = "- FILES.RA and FILES.RDX stand as before";

class Commit {
 public:
  // `make_backups` (/B): FILES.RA and FILES.RDX are kept as FILESRA.QVR and
  // FILESRDX.QVR, and the rows say so; otherwise as the most recent backup
  // pair FILESRA.BAK and FILESRDX.BAK.
  Commit(Board& board, bool make_backups) : board_(board), make_backups_(make_backups) {}

  // Clears, before anything is written, the names in RaPath that the commit
  // makes anew: a leftover "files.tmp", "rdx.tmp" or "rdx.old" (a file or a
  // link) is removed, a row telling it; a directory in the place of one of them or of a backup
  // (on /B) stops the run, naming it.
  // An index that a run broken off between the two replacements kept in
  // "rdx.old" is first put back in the place of FILES.RDX, a row telling it.
  void ClearNames();
  // Whether a run broken off between the two replacements left the new
  // FILES.RDX in place, its new FILES.RA waiting in "files.tmp" and the
  // index that belongs to the old FILES.RA in "rdx.old": "files.tmp" is then
  // the mark by which the next commit knows to put that index back.
  bool IndexOfStoppedRunKept();
  // FILES.RA, FILES.RDX and the backups the commit keeps of them, for a run
  // that tests before it changes anything that each may be written.
  std::vector<std::string> ReplacedNames() const;
  // The backups of FILES.RA and FILES.RDX this commit keeps.
  std::vector<std::string> BackupNames() const;
  // The names in RaPath at which a commit, on /B or not, makes files of its
  // own: "files.tmp", "rdx.tmp", "rdx.old" and the backups.
  std::vector<std::string> OwnFileNames() const;
  // Stops the run before anything is written where the commit could not
  // replace FILES.RA, FILES.RDX or a backup it keeps (read-only, a
  // directory, another user's where only owners may rename), could not open
  // FILES.RDX to keep it aside, or could not make the new store in RaPath:
  // the stop the commit would meet, met before the first write.
  void RefuseUnreplaceable();
  // The new store "files.tmp", made anew.
  File CreateNewStore();
  // Flushes and closes the new store, then writes "rdx.tmp", the index of
  // its `area_count` records, flushed.
  void CloseNewStore(File& store, uint16_t area_count);
  // The name of the new store: while it stands, FILES.RA is not replaced.
  std::string NewStoreName() const { return board_.ra_path + "files.tmp"; }
  bool NewStoreStands();
  // Keeps the backups and puts "rdx.tmp" and "files.tmp" in the places of
  // FILES.RDX and FILES.RA, in that order; one already moved (by a run that
  // was broken off) is passed over. Where a backup or a replacement fails,
  // FILES.RDX is put back, and the stop says which files stand as before.
  void Replace();
  // Erases the new store (`store` closed unflushed first) and its index of
  // a run given up, so that their room is free for the undo.
  void GiveUpNewStore(File& store);

 private:
  void MakeBackup(const std::string& source, std::string_view name);
  // `old_rdx` holds the FILES.RDX that belongs to FILES.RA, if `has_rdx`.
  void KeepBackups(const std::string& old_rdx, bool has_rdx);
  template <typename Keep>
  void KeepSecondBackup(const char* name, Keep keep);
  void WriteBackupRows(bool has_rdx);
  bool PutBackIndex(bool had_rdx);
  void PutBackIndexOfStoppedRun();
  bool ForgetKeptIndex();
  // Puts the new store or index `temp` in the place of `name`.
  void MoveNewFile(const std::string& temp, const std::string& name);

  std::string Name(std::string_view file) const { return board_.ra_path + std::string(file); }

  Board& board_;
  bool make_backups_;
  // CloseNewStore of this commit flushed the new store and index: the
  // replacement need not flush them again.
  bool new_files_flushed_ = false;
  // Whether an index backup of an earlier run was erased, there being no
  // FILES.RDX to keep beside the FILES.RA backup.
  bool stale_index_backup_erased_ = false;
  // The backup of an earlier run erased because the one to replace it could
  // not be made beside the other of the pair ("FILESRDX.QVR"), or empty.
  std::string unpaired_backup_erased_;
};

}  // namespace keldrix
