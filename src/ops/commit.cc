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

void WriteIndexFile(Run& run, const std::string& name, uint16_t area_count) {
  File index = File::Open(run.fs, name, OpenMode::kCreate);
  WriteIndex(index, area_count);
  index.Sync();
  index.Close();
}

// Lists the areas whose IDX file the import created: "3, 5, 12".
void ReportIndexFiles(Run& run, const Import& import) {
  Console& console = run.console;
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
void MakeBackup(Run& run, const std::string& source, std::string_view name) {
  std::string backup = run.ra_path + std::string(name);
  CopyFileOver(run.fs, source, backup);
  std::vector<std::string> found;
  DosError error = run.fs.Find(backup, kAttrAny, &found);
  if (error != kDosOk) StopOnIoError(error, "find", backup);
  if (found.size() != 1 || found.front() == name) return;
  MoveFile(run.fs, run.ra_path + found.front(), ReplacementName(backup));
  MoveFile(run.fs, ReplacementName(backup), backup);
}

// Copies FILES.RA, and FILES.RDX when there is one, to their backups; the
// originals stay in place until the new files replace them.
void MakeBackups(Run& run) {
  std::string files_ra = run.ra_path + "files.ra";
  std::string files_rdx = run.ra_path + "files.rdx";
  bool has_rdx = FileExists(run.fs, files_rdx);
  MakeBackup(run, files_ra, "FILESRA.QVR");
  if (has_rdx) MakeBackup(run, files_rdx, "FILESRDX.QVR");
  run.console.NewLine();
  WriteLine(run.console, "the original FILES.RA  has been renamed to FILESRA.QVR");
  if (has_rdx) WriteLine(run.console, "the original FILES.RDX has been renamed to FILESRDX.QVR");
}

}  // namespace

void CloseNewStore(Run& run, Import& import) {
  import.files_tmp().Sync();
  import.files_tmp().Close();
  WriteIndexFile(run, run.ra_path + "rdx.tmp", import.area_count());
  WriteLine(run.console, ", finished..");
  if (import.index_files_made()) ReportIndexFiles(run, import);
}

void ReplaceBoardFiles(Run& run) {
  std::string files_tmp = run.ra_path + "files.tmp";
  std::string rdx_tmp = run.ra_path + "rdx.tmp";
  if (FileExists(run.fs, files_tmp)) {
    if (run.make_backups) MakeBackups(run);
    MoveFile(run.fs, files_tmp, run.ra_path + "files.ra");
  }
  if (FileExists(run.fs, rdx_tmp)) MoveFile(run.fs, rdx_tmp, run.ra_path + "files.rdx");
}

}  // namespace keldrix
