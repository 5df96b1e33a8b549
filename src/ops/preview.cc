// The report of a preview (/P): what the run carried out on an overlay left
// there, told against the disk.
#include "ops/preview.h"

#include "formats/listing_file.h"
#include "formats/listing_layout.h"
#include "ops/change_report.h"
#include "platform/overlay_file_system.h"
#include "platform/whole_file.h"
#include "util/stop.h"

namespace keldrix {
namespace {

// What the overlay holds against the disk, but FILES.RA, whose records are
// told one by one, and the backups of FILES.RA and FILES.RDX that every
// import keeps (FILESRA.BAK, FILESRDX.BAK), which change nothing of the board.
// A file of the disk that is moved into the place of FILES.RA (the new one a
// renumbering broken off left in "files.tmp") is told moved, not erased.
std::vector<FileChange> FileChangesOf(OverlayFileSystem& overlay, FileSystem& disk,
                                      const std::string& ra_path) {
  std::vector<FileChange> files;
  for (const OverlayChange& c : overlay.Changes()) {
    bool files_ra = OverlayFileSystem::SameName(c.name, ra_path + "files.ra");
    bool skipped = files_ra && c.kind != OverlayChange::kMoved;
    for (const char* name : {"filesra.bak", "filesrdx.bak"}) {
      skipped = skipped || OverlayFileSystem::SameName(c.name, ra_path + name);
    }
    if (skipped) continue;
    switch (c.kind) {
      case OverlayChange::kDirectoryMade:
        files.push_back({FileChange::kDirectoryToMake, c.name, {}});
        break;
      case OverlayChange::kErased:
        files.push_back({FileChange::kToErase, c.name, {}});
        break;
      case OverlayChange::kMoved:
        if (!OverlayFileSystem::SameName(c.source, c.name)) {
          files.push_back({FileChange::kMoved, c.name, c.source});
        }
        break;
      case OverlayChange::kWritten: {
        std::string before, after;
        if (ReadWholeFile(disk, c.name, &before) != kDosOk) {
          files.push_back({FileChange::kToMake, c.name, {}});
        } else if (ReadWholeFile(overlay, c.name, &after) != kDosOk || after != before) {
          files.push_back({FileChange::kToRewrite, c.name, {}});
        }
        break;
      }
    }
  }
  return files;
}

}  // namespace

void WritePreviewReport(Board& board, OverlayFileSystem& overlay, const Board& trial,
                        const Options& options, const std::vector<uint16_t>& renumbered_from,
                        const std::string& resumed_listing) {
  std::string files_ra = trial.ra_path + "files.ra";
  BoardChanges changes;
  ReadWholeFile(board.fs, files_ra, &changes.old_files_ra);
  // A run that leaves no FILES.RA to read changes none.
  if (ReadWholeFile(overlay, files_ra, &changes.new_files_ra) != kDosOk) {
    changes.new_files_ra = changes.old_files_ra;
  }
  // Only a renumbering that changed numbers asks for the import of RENUM.
  changes.old_numbers = renumbered_from;
  changes.files = FileChangesOf(overlay, board.fs, trial.ra_path);
  changes.file_base_path = trial.config.FileBasePath();
  changes.archivers = &trial.archivers;
  changes.de_flag = options.de_flag;
  changes.fdb_files = &board.fs;
  WriteLine(board.console, "- a preview: nothing is written");
  if (!resumed_listing.empty()) {
    board.console.WriteLongLine({{kReportPlain, "- the renumbering of " + resumed_listing +
                                                    " that was broken off is to be finished"}});
  }
  DescribeChanges(changes, [&board](const ReportRow& row) { board.console.WriteLongLine(row); });
  SetColor(board.console, kReportPlain);
}

}  // namespace keldrix
