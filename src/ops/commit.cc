// The commit of an import: the index, the report of new IDX files, the
// backups and the replacement of FILES.RA and FILES.RDX.
#include <string>
#include <vector>

#include "formats/area_store.h"
#include "ops/import.h"
#include "ops/operations.h"
#include "util/file_ops.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

void WriteIndexFile(Board& board, const std::string& name, uint16_t area_count) {
  File index = File::Open(board.fs, name, OpenMode::kCreate);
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
  if (error != kDosOk) StopOnIoError(error, "find", backup);
  if (found.size() != 1 || found.front() == name) return;
  MoveFile(board.fs, board.ra_path + found.front(), ReplacementName(backup));
  MoveFile(board.fs, ReplacementName(backup), backup);
}

// Copies FILES.RA, and FILES.RDX when there is one, to their backups; the
// originals stay in place until the new files replace them.
void MakeBackups(Board& board) {
  std::string files_ra = board.ra_path + "files.ra";
  std::string files_rdx = board.ra_path + "files.rdx";
  bool has_rdx = FileExists(board.fs, files_rdx);
  MakeBackup(board, files_ra, "FILESRA.QVR");
  if (has_rdx) MakeBackup(board, files_rdx, "FILESRDX.QVR");
  board.console.NewLine();
  WriteLine(board.console, "the original FILES.RA  has been renamed to FILESRA.QVR");
  if (has_rdx) WriteLine(board.console, "the original FILES.RDX has been renamed to FILESRDX.QVR");
}

}  // namespace

void CloseNewStore(Board& board, Import& import) {
  import.files_tmp().Sync();
  import.files_tmp().Close();
  WriteIndexFile(board, board.ra_path + "rdx.tmp", import.area_count());
  WriteLine(board.console, ", finished..");
  if (import.index_files_made()) ReportIndexFiles(board, import);
}

void ReplaceBoardFiles(Board& board, bool make_backups) {
  std::string files_tmp = board.ra_path + "files.tmp";
  std::string rdx_tmp = board.ra_path + "rdx.tmp";
  if (FileExists(board.fs, files_tmp)) {
    if (make_backups) MakeBackups(board);
    MoveFile(board.fs, files_tmp, board.ra_path + "files.ra");
  }
  if (FileExists(board.fs, rdx_tmp)) MoveFile(board.fs, rdx_tmp, board.ra_path + "files.rdx");
}

}  // namespace keldrix
