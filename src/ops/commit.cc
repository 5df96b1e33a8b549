// The commit of a new area store: the names cleared, the index written, the
// backups kept and FILES.RDX and FILES.RA replaced, or put back together.
#include "ops/commit.h"

#include <array>
#include <string>
#include <vector>

#include "formats/area_store.h"
#include "ops/change_report.h"
#include "ops/stale_temporaries.h"
#include "util/file_ops.h"
#include "util/stop.h"

namespace keldrix {
namespace {

constexpr std::string_view kIndexTemp = "rdx.tmp";
// The old FILES.RDX while FILES.RA is replaced, to be put back should that fail.
constexpr std::string_view kKeptIndex = "rdx.old";
constexpr std::array<const char*, 2> kQvrBackups = {"FILESRA.QVR", "FILESRDX.QVR"};
constexpr std::array<const char*, 2> kRecentBackups = {"FILESRA.BAK", "FILESRDX.BAK"};

// Stops the run before anything is replaced when a file that is to be
// replaced may not be: FILES.RA and FILES.RDX then stay as they are, together.
void CheckReplaceable(FileSystem& fs, const std::string& name) {
  uint8_t attributes = 0;
  DosError error = fs.GetAttributes(name, &attributes);
  if (error == kDosFileNotFound) return;
  if (error == kDosOk && (attributes & (kAttrReadOnly | kAttrDirectory | kAttrVolumeLabel))) {
    error = kDosAccessDenied;
  }
  if (error != kDosOk) StopOnIoError(error, "replace", name);
}

}  // namespace

// A run broken off between the two replacements left the new FILES.RDX in
// place beside the old FILES.RA, the index that belongs to FILES.RA kept in
// "rdx.old" and the new FILES.RA waiting in "files.tmp": that index is put
// back before this run keeps FILES.RA and FILES.RDX as a backup pair, which
// would otherwise hold the stopped run's index beside the old FILES.RA.
bool Commit::IndexOfStoppedRunKept() {
  std::string kept = Name(kKeptIndex);
  if (!FileExists(board_.fs, NewStoreName()) || FileExists(board_.fs, Name(kIndexTemp)) ||
      !FileExists(board_.fs, kept)) {
    return false;
  }
  // One that has become a link is someone else's: it is erased as a leftover.
  std::string target;
  return board_.fs.LinkTarget(kept, &target) == kDosOk && target.empty();
}

void Commit::PutBackIndexOfStoppedRun() {
  if (!IndexOfStoppedRunKept()) return;
  std::string kept = Name(kKeptIndex);
  MoveFile(board_.fs, kept, Name("files.rdx"));
  board_.console.WriteLongLine({{kReportPlain, "- " + Name("FILES.RDX") + " is put back from " +
                                                   kept + ", kept by a run that stopped"}});
}

void Commit::ClearNames() {
  PutBackIndexOfStoppedRun();
  for (const char* name : {"files.tmp", "rdx.tmp", "rdx.old"}) {
    if (RemoveLeftover(board_.fs, Name(name))) TellErasedLeftover(board_, Name(name));
  }
  board_.commit_names_cleared = true;
  if (!make_backups_) return;
  for (const char* name : kQvrBackups) RefuseDirectoryAt(board_.fs, Name(name));
}

std::vector<std::string> Commit::ReplacedNames() const {
  std::vector<std::string> names = {Name("FILES.RA"), Name("FILES.RDX")};
  for (std::string& backup : BackupNames()) names.push_back(std::move(backup));
  return names;
}

std::vector<std::string> Commit::BackupNames() const {
  std::vector<std::string> names;
  for (const char* backup : make_backups_ ? kQvrBackups : kRecentBackups) {
    names.push_back(Name(backup));
  }
  return names;
}

std::vector<std::string> Commit::OwnFileNames() const {
  std::vector<std::string> names;
  for (const char* name : {"files.tmp", "rdx.tmp", "rdx.old"}) names.push_back(Name(name));
  for (bool qvr : {false, true}) {
    for (std::string& backup : Commit(board_, qvr).BackupNames())
      names.push_back(std::move(backup));
  }
  return names;
}

void Commit::RefuseUnreplaceable() {
  std::string files_rdx = Name("files.rdx");
  CheckReplaceable(board_.fs, Name("files.ra"));
  CheckReplaceable(board_.fs, files_rdx);
  for (const char* backup : make_backups_ ? kQvrBackups : kRecentBackups) {
    RefuseDirectoryAt(board_.fs, Name(backup));
    CheckReplaceable(board_.fs, Name(backup));
  }
  for (const std::string& name : ReplacedNames()) {
    RefuseUnrenamableFile(board_.fs, name, "nothing has been changed!");
  }
  // The new store is made beside FILES.RA (asked first: a preview makes it
  // in memory, where any may be made).
  bool writable = true;
  if (board_.fs.MayWrite(board_.ra_path, &writable) == kDosOk && !writable) {
    StopOnIoError(kDosAccessDenied, "create", NewStoreName());
  }
  // The old FILES.RDX is copied aside, opened as every board file is.
  File index;
  DosError error = File::TryOpen(board_.fs, files_rdx, OpenMode::kReadWrite, &index);
  if (error != kDosOk && error != kDosFileNotFound) StopOnIoError(error, "open", files_rdx);
}

File Commit::CreateNewStore() {
  File store = CreateAnew(board_.fs, NewStoreName());
  store.EnableWriteBehind();
  return store;
}

void Commit::CloseNewStore(File& store, uint16_t area_count) {
  store.Sync();
  store.Close();
  File index = CreateAnew(board_.fs, Name(kIndexTemp));
  WriteIndex(index, area_count);
  index.Sync();
  index.Close();
  new_files_flushed_ = true;
}

bool Commit::NewStoreStands() { return FileExists(board_.fs, NewStoreName()); }

void Commit::GiveUpNewStore(File& store) {
  // Closed unflushed first: a system may refuse to erase an open file.
  store = File();
  try {
    for (const std::string& temp : {NewStoreName(), Name(kIndexTemp)}) {
      if (FileExists(board_.fs, temp)) EraseFile(board_.fs, temp);
    }
  } catch (const IoStop&) {
  }
}

// Copies `source` to the backup `name` in RaPath, under that name in exactly
// its letters, the ones the screen shows. A backup an earlier run left in
// other letters (filesra.qvr) is replaced, and then renamed by way of its
// replacement name, since the host keeps the letters of a file it replaces:
// at every moment the backup stands whole under one of the three names.
void Commit::MakeBackup(const std::string& source, std::string_view name) {
  std::string backup = Name(name);
  CopyFileOver(board_.fs, source, backup);
  std::vector<std::string> found;
  DosError error = board_.fs.Find(backup, kAttrAny, &found);
  // A RaPath that may be searched but not read shows no letters: the
  // backup stands whole under the name it was copied to.
  if (error == kDosAccessDenied) return;
  if (error != kDosOk) StopOnIoError(error, "find", backup);
  if (found.size() != 1 || found.front() == name) return;
  RemoveLeftover(board_.fs, ReplacementName(backup));
  MoveFile(board_.fs, Name(found.front()), ReplacementName(backup));
  MoveFile(board_.fs, ReplacementName(backup), backup);
}

// On /B, copies FILES.RA, and FILES.RDX when there is one, to their backups;
// otherwise keeps each as the most recent backup, replacing the one an
// earlier run kept: a second name of the same file where the disk has them
// (no copy is made, and the backup has the file's mode and owner), a copy
// with its permissions otherwise. The originals stay in place until the
// new files replace them.
void Commit::KeepBackups(const std::string& old_rdx, bool has_rdx) {
  // Without a FILES.RDX, the index backup of an earlier run would stand
  // beside the new FILES.RA backup as if it were its index.
  const char* index_backup = make_backups_ ? kQvrBackups[1] : kRecentBackups[1];
  if (!has_rdx) stale_index_backup_erased_ = RemoveLeftover(board_.fs, Name(index_backup));
  if (make_backups_) {
    MakeBackup(Name("files.ra"), kQvrBackups[0]);
    if (has_rdx) KeepSecondBackup(kQvrBackups[1], [&] { MakeBackup(old_rdx, kQvrBackups[1]); });
    return;
  }
  if (!has_rdx) {
    KeepByLink(board_.fs, Name("files.ra"), Name(kRecentBackups[0]));
    return;
  }
  KeepByLink(board_.fs, old_rdx, Name(kRecentBackups[1]));
  KeepSecondBackup(kRecentBackups[0],
                   [&] { KeepByLink(board_.fs, Name("files.ra"), Name(kRecentBackups[0])); });
}

// Keeps the second backup of the pair with `keep`. Should that fail, the
// backup an earlier run kept under `name` is erased: it would stand beside
// the first backup, just made, as if the two belonged together.
template <typename Keep>
void Commit::KeepSecondBackup(const char* name, Keep keep) {
  try {
    keep();
  } catch (const IoStop&) {
    try {
      if (RemoveLeftover(board_.fs, Name(name))) unpaired_backup_erased_ = name;
    } catch (const IoStop&) {
      // The stop that ended the run is the one told.
    } catch (const FatalStop&) {
      // A directory there is no backup, and is what the stop names.
    }
    throw;
  }
}

// The rows of the backups of /B, once the new files have replaced the old.
void Commit::WriteBackupRows(bool has_rdx) {
  board_.console.NewLine();
  WriteLine(board_.console, "the original FILES.RA  has been renamed to FILESRA.QVR");
  if (has_rdx) {
    WriteLine(board_.console, "the original FILES.RDX has been renamed to FILESRDX.QVR");
  } else if (stale_index_backup_erased_) {
    WriteLine(board_.console,
              "there was no FILES.RDX: FILESRDX.QVR of an earlier run has been erased");
  }
}

// Puts the new index back under its temporary name and the FILES.RDX that
// "rdx.old" holds (if there was one) back in its place: the board is then as
// it was before the commit, and a run that finishes it later finds both
// temporaries. The I/O error that made this necessary is what the run
// reports, so a failure here changes nothing more.
bool Commit::PutBackIndex(bool had_rdx) {
  std::string files_rdx = Name("files.rdx");
  try {
    // Copied, not renamed: FILES.RDX keeps the letters it is spelled in.
    CopyFileOver(board_.fs, files_rdx, Name(kIndexTemp));
    if (had_rdx) {
      MoveFile(board_.fs, Name(kKeptIndex), files_rdx);
    } else {
      EraseFile(board_.fs, files_rdx);
    }
  } catch (const IoStop&) {
    return false;
  }
  return true;
}

// Erases the copy of FILES.RDX kept aside, where FILES.RDX stands as it
// was or FILES.RA stands new: it is of no use then. A failure leaves it;
// answers whether it is gone.
bool Commit::ForgetKeptIndex() {
  try {
    RemoveLeftover(board_.fs, Name(kKeptIndex));
    return true;
  } catch (const IoStop&) {
    return false;
  }
}

void Commit::MoveNewFile(const std::string& temp, const std::string& name) {
  if (new_files_flushed_) {
    MoveFlushedFile(board_.fs, temp, name);
  } else {
    // Left by a stopped run, which flushed it; flushed again all the same.
    MoveFile(board_.fs, temp, name);
  }
}

void Commit::Replace() {
  std::string files_tmp = NewStoreName();
  std::string rdx_tmp = Name(kIndexTemp);
  std::string files_ra = Name("files.ra");
  std::string files_rdx = Name("files.rdx");
  bool new_ra = FileExists(board_.fs, files_tmp);
  bool new_rdx = FileExists(board_.fs, rdx_tmp);
  // The temporaries are this run's own files, or a stopped run's: one that
  // has become a link meanwhile is someone else's, and FILES.RA never
  // becomes a link by it.
  for (const std::string& temp : {files_tmp, rdx_tmp}) {
    std::string target;
    if (board_.fs.LinkTarget(temp, &target) == kDosOk && !target.empty()) {
      FatalError(temp + " has been made a link to " + target + " behind KELDRIX's back; remove it");
    }
  }
  if (new_ra) CheckReplaceable(board_.fs, files_ra);
  if (new_rdx) CheckReplaceable(board_.fs, files_rdx);
  // A run broken off between the two replacements left the new FILES.RDX
  // in place, and the one that belongs to the old FILES.RA in "rdx.old":
  // that is the old index to keep, and to put back should FILES.RA fail.
  bool rdx_replaced = new_ra && !new_rdx;
  std::string old_rdx = rdx_replaced ? Name(kKeptIndex) : files_rdx;
  bool had_rdx = FileExists(board_.fs, old_rdx);
  try {
    if (new_ra) KeepBackups(old_rdx, had_rdx);
    // FILES.RDX goes first, its old content kept aside (it is small): should
    // FILES.RA then still fail to be replaced, the old FILES.RDX is put back,
    // so that the two files always belong together.
    if (new_rdx) {
      if (new_ra && had_rdx) CopyFileOver(board_.fs, files_rdx, Name(kKeptIndex));
      // One made anew has the letters DOS gives a new file and the screen
      // shows; one that stands keeps its own.
      MoveNewFile(rdx_tmp, had_rdx ? files_rdx : Name("FILES.RDX"));
      rdx_replaced = true;
    }
    if (new_ra) MoveNewFile(files_tmp, files_ra);
  } catch (IoStop& stop) {
    if (!new_ra) throw;
    if (!rdx_replaced) ForgetKeptIndex();
    bool put_back = !rdx_replaced || PutBackIndex(had_rdx);
    stop.outcome = put_back
                       ? std::string(kBoardFilesAsBefore)
                       : "- FILES.RA stands as before, FILES.RDX is the new one: run USE again";
    if (!unpaired_backup_erased_.empty()) {
      stop.outcome += ", " + unpaired_backup_erased_ + " of an earlier run is erased";
    }
    throw;
  }
  // FILES.RA stands new: the old index is of no more use, also one that a
  // run broken off after FILES.RDX was replaced kept. One that cannot be
  // erased is a leftover the next run erases: the run has done its work.
  if (!ForgetKeptIndex()) {
    board_.console.WriteLongLine({{kReportPlain, "- " + Name(kKeptIndex) +
                                                     " could not be erased, the next USE or "
                                                     "RENUM erases it"}});
  }
  if (!new_ra) return;
  if (make_backups_) WriteBackupRows(had_rdx);
}

}  // namespace keldrix
