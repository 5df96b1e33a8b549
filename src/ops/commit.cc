// The commit of an import: the index, the report of new IDX files, the
// backups and the replacement of FILES.RA and FILES.RDX.
#include <string>
#include <vector>

#include "formats/area_store.h"
#include "formats/fdb_names.h"
#include "ops/change_report.h"
#include "ops/dos_reach.h"
#include "ops/import.h"
#include "ops/operations.h"
#include "platform/whole_file.h"
#include "util/file_ops.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

void WriteIndexFile(Board& board, const std::string& name, uint16_t area_count) {
  File index = CreateAnew(board.fs, name);
  WriteIndex(index, area_count);
  index.Sync();
  index.Close();
}

// Lists the areas whose IDX file the import created: "3, 5, 12".
void ReportIndexFiles(Board& board, const Import& import) {
  Console& console = board.console;
  console.NewLine();
  WriteLine(console, "Index-files have been made for the following area's:");
  SetColor(console, 7);
  bool first = true;
  for (uint32_t k = 1; k <= import.area_count(); ++k) {
    if (!import.IndexMade(k)) continue;
    if (!first) WriteText(console, ", ");
    WriteText(console, LongToStr(static_cast<int32_t>(k)));
    first = false;
  }
  // A list that ends in column 80 has already moved the cursor to the next
  // row; that row is cleared and ended all the same, leaving it empty.
  console.ClearToEndOfRow();
  console.NewLine();
}

// Copies `source` to the backup `name` in RaPath, under that name in exactly
// its letters, the ones the screen shows. A backup an earlier run left in
// other letters (filesra.qvr) is replaced, and then renamed by way of its
// replacement name, since the host keeps the letters of a file it replaces:
// at every moment the backup stands whole under one of the three names.
void MakeBackup(Board& board, const std::string& source, std::string_view name) {
  std::string backup = board.ra_path + std::string(name);
  CopyFileOver(board.fs, source, backup);
  std::vector<std::string> found;
  DosError error = board.fs.Find(backup, kAttrAny, &found);
  // A RaPath that may be searched but not read shows no letters: the
  // backup stands whole under the name it was copied to.
  if (error == kDosAccessDenied) return;
  if (error != kDosOk) StopOnIoError(error, "find", backup);
  if (found.size() != 1 || found.front() == name) return;
  RemoveLeftover(board.fs, ReplacementName(backup));
  MoveFile(board.fs, board.ra_path + found.front(), ReplacementName(backup));
  MoveFile(board.fs, ReplacementName(backup), backup);
}

// Copies FILES.RA, and FILES.RDX when there is one, to their backups; the
// originals stay in place until the new files replace them.
void MakeBackups(Board& board, bool has_rdx) {
  MakeBackup(board, board.ra_path + "files.ra", "FILESRA.QVR");
  if (has_rdx) MakeBackup(board, board.ra_path + "files.rdx", "FILESRDX.QVR");
}

// The rows of the backups of /B, once the new files have replaced the old.
void WriteBackupRows(Board& board, bool has_rdx) {
  board.console.NewLine();
  WriteLine(board.console, "the original FILES.RA  has been renamed to FILESRA.QVR");
  if (has_rdx) WriteLine(board.console, "the original FILES.RDX has been renamed to FILESRDX.QVR");
}

// Keeps `source` as the most recent backup `name` in RaPath, replacing the
// one an earlier run kept: a second name of the same file where the disk
// has them (no copy is made, and the backup has the file's mode and owner),
// a copy with its permissions otherwise.
void KeepRecentBackup(Board& board, const std::string& source, std::string_view name) {
  KeepByLink(board.fs, source, board.ra_path + std::string(name));
}

// Puts the new index back under its temporary name and the FILES.RDX that
// `kept` holds (if there was one) back in its place: the board is then as
// it was before the commit, and a run that finishes it later finds both
// temporaries. The I/O error that made this necessary is what the run
// reports, so a failure here changes nothing more.
bool PutBackIndex(FileSystem& fs, bool had_rdx, const std::string& kept,
                  const std::string& files_rdx, const std::string& rdx_tmp) {
  try {
    // Copied, not renamed: FILES.RDX keeps the letters it is spelled in.
    CopyFileOver(fs, files_rdx, rdx_tmp);
    if (had_rdx) {
      MoveFile(fs, kept, files_rdx);
    } else {
      EraseFile(fs, files_rdx);
    }
  } catch (const IoStop&) {
    return false;
  }
  return true;
}

// What the import changed, as the preview compares it: FILES.RA against the
// new store, and the directories and FDB files the import made.
BoardChanges ChangesOf(Board& board, const Import& import) {
  BoardChanges changes;
  ReadWholeFile(board.fs, board.ra_path + "files.ra", &changes.old_files_ra);
  ReadWholeFile(board.fs, board.ra_path + "files.tmp", &changes.new_files_ra);
  if (const std::vector<uint16_t>* old_numbers = import.old_numbers()) {
    changes.old_numbers.assign(old_numbers->begin() + 1, old_numbers->end());
  }
  for (const Import::MadeDirectory& made : import.made_directories()) {
    changes.files.push_back({FileChange::kDirectoryToMake, made.name, {}, made.area});
  }
  std::string base = board.config.FileBasePath();
  for (uint32_t k = 1; k <= import.area_count(); ++k) {
    uint8_t made = import.FdbFilesMade(k);
    for (size_t i = 0; i < kFdbKinds.size(); ++i) {
      if (made & (1u << i)) {
        changes.files.push_back(
            {FileChange::kToMake,
             FdbFileName(base, kFdbKinds[i], LongToStr(static_cast<int32_t>(k))),
             {}});
      }
    }
  }
  changes.file_base_path = base;
  changes.archivers = &board.archivers;
  changes.listed = import.listed();
  changes.fdb_files = &board.fs;
  return changes;
}

// The rows of what the import changed that the sysop may not have meant,
// in light red: at most kMaxUnmeantRows, then how many more there are.
void ShowUnmeantChanges(Console& console, const std::vector<std::string>& rows) {
  constexpr size_t kMaxUnmeantRows = 20;
  if (rows.empty()) return;
  // The rows that follow keep the colour the report left.
  uint8_t attribute = console.Attribute();
  console.NewLine();
  SetColor(console, 12);
  for (size_t i = 0; i < rows.size() && i < kMaxUnmeantRows; ++i) WriteLine(console, rows[i]);
  if (rows.size() > kMaxUnmeantRows) {
    WriteLine(console, "- and " + LongToStr(static_cast<int32_t>(rows.size() - kMaxUnmeantRows)) +
                           " more: /P shows every change");
  }
  console.SetAttribute(attribute);
}

}  // namespace

void ClearImportNames(Board& board, bool make_backups) {
  for (const char* name : {"files.tmp", "rdx.tmp", "rdx.old"}) {
    RemoveLeftover(board.fs, board.ra_path + name);
  }
  if (!make_backups) return;
  for (const char* name : {"FILESRA.QVR", "FILESRDX.QVR"}) {
    RefuseDirectoryAt(board.fs, board.ra_path + name);
  }
}

void CloseNewStore(Board& board, Import& import) {
  import.files_tmp().Sync();
  import.files_tmp().Close();
  WriteIndexFile(board, board.ra_path + "rdx.tmp", import.area_count());
  WriteLine(board.console, ", finished..");
  if (import.index_files_made()) ReportIndexFiles(board, import);
  ShowWarnings(board.console, import.dos_warnings());
  ShowUnmeantChanges(board.console, DescribeUnmeantChanges(ChangesOf(board, import)));
}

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

void ReplaceBoardFiles(Board& board, bool make_backups) {
  std::string files_tmp = board.ra_path + "files.tmp";
  std::string rdx_tmp = board.ra_path + "rdx.tmp";
  std::string files_ra = board.ra_path + "files.ra";
  std::string files_rdx = board.ra_path + "files.rdx";
  bool new_ra = FileExists(board.fs, files_tmp);
  bool new_rdx = FileExists(board.fs, rdx_tmp);
  // The temporaries are this run's own files, or a stopped run's: one that
  // has become a link meanwhile is someone else's, and FILES.RA never
  // becomes a link by it.
  for (const std::string& temp : {files_tmp, rdx_tmp}) {
    std::string target;
    if (board.fs.LinkTarget(temp, &target) == kDosOk && !target.empty()) {
      FatalError(temp + " has been made a link to " + target + " behind KELDRIX's back; remove it");
    }
  }
  if (new_ra) CheckReplaceable(board.fs, files_ra);
  if (new_rdx) CheckReplaceable(board.fs, files_rdx);
  std::string kept_rdx = board.ra_path + "rdx.old";
  bool had_rdx = FileExists(board.fs, files_rdx);
  bool rdx_replaced = false;
  try {
    if (new_ra && make_backups) MakeBackups(board, had_rdx);
    if (new_ra && !make_backups) {
      if (had_rdx) KeepRecentBackup(board, files_rdx, "FILESRDX.BAK");
      KeepRecentBackup(board, files_ra, "FILESRA.BAK");
    }
    // FILES.RDX goes first, its old content kept aside (it is small): should
    // FILES.RA then still fail to be replaced, the old FILES.RDX is put back,
    // so that the two files always belong together.
    if (new_rdx) {
      if (new_ra && had_rdx) CopyFileOver(board.fs, files_rdx, kept_rdx);
      MoveFile(board.fs, rdx_tmp, files_rdx);
      rdx_replaced = true;
    }
    if (new_ra) MoveFile(board.fs, files_tmp, files_ra);
  } catch (IoStop& stop) {
    if (!new_ra) throw;
    bool put_back = !rdx_replaced || PutBackIndex(board.fs, had_rdx, kept_rdx, files_rdx, rdx_tmp);
    stop.outcome = put_back
                       ? "- FILES.RA and FILES.RDX stand as before"
                       : "- FILES.RA stands as before, FILES.RDX is the new one: run USE again";
    throw;
  }
  if (!new_ra) return;
  if (new_rdx && had_rdx) EraseFile(board.fs, kept_rdx);
  if (make_backups) WriteBackupRows(board, had_rdx);
}

}  // namespace keldrix
