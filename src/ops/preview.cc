// The preview (/P) of USE and RENUM: the real run carried out on an overlay
// of the disk, with a console nobody sees, then what it left told against the disk.
#include "formats/listing_layout.h"
#include "ops/change_report.h"
#include "ops/operations.h"
#include "platform/overlay_file_system.h"
#include "platform/screen_console.h"
#include "util/stop.h"
#include "util/text_file.h"

namespace keldrix {
namespace {

// The console of the run a preview carries out: it keeps no rows.
class QuietConsole : public ScreenConsole {
 public:
  QuietConsole() { set_keep_rows(false); }
};

// The number each line of the listing on the disk carries: the number its
// area had before a renumbering gave it the line's position.
std::vector<uint16_t> OldNumbersOf(FileSystem& disk, const std::string& listing_name) {
  std::vector<uint16_t> numbers;
  File file;
  if (File::TryOpen(disk, listing_name, OpenMode::kReadOnly, &file) != kDosOk) return numbers;
  TextReader listing(std::move(file));
  try {
    listing.ReadLine();
    while (!listing.AtEnd()) {
      std::string line = listing.ReadLine();
      numbers.push_back(ParseField(line, 1, 4));
    }
  } catch (const FatalStop&) {
    numbers.clear();
  }
  listing.Close();
  return numbers;
}

// What the overlay holds against the disk, but FILES.RA, whose records are
// told one by one.
std::vector<FileChange> FileChangesOf(OverlayFileSystem& overlay, FileSystem& disk,
                                      const std::string& files_ra) {
  std::vector<FileChange> files;
  for (const OverlayChange& c : overlay.Changes()) {
    if (OverlayFileSystem::SameName(c.name, files_ra)) continue;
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

void WriteReport(Run& run, Run& trial, OverlayFileSystem& overlay) {
  std::string files_ra = trial.ra_path + "files.ra";
  BoardChanges changes;
  ReadWholeFile(run.fs, files_ra, &changes.old_files_ra);
  changes.new_files_ra = changes.old_files_ra;
  ReadWholeFile(overlay, files_ra, &changes.new_files_ra);
  // Only a renumbering that changed numbers asks for the import of RENUM.
  if (CommandWord(trial) == "RENUM" && trial.import_requested)
    changes.old_numbers = OldNumbersOf(run.fs, trial.listing_name);
  changes.files = FileChangesOf(overlay, run.fs, files_ra);
  changes.file_base_path = trial.config.FileBasePath();
  changes.archivers = &trial.archivers;
  changes.de_flag = trial.de_flag;
  WriteLine(run.console, "- a preview: nothing is written");
  DescribeChanges(changes, [&run](const ReportRow& row) { run.console.WriteLongLine(row); });
  SetColor(run.console, kReportPlain);
}

}  // namespace

void PreviewOperations(Run& run) {
  // The run itself reads FILES.RA through the overlay.
  run.files_ra.Close();
  OverlayFileSystem overlay(run.fs);
  QuietConsole quiet;
  Run trial(quiet, overlay, run.env, run.args);
  trial.preview_trial = true;
  StartAndDispatch(trial);
  WriteReport(run, trial, overlay);
}

}  // namespace keldrix
