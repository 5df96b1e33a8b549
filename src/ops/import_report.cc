// What an import reports once its new store is written: "finished..", the
// areas that received a new IDX file, the directories DOS cannot reach, and
// what changed that the sysop may not have meant.
#include "ops/import_report.h"

#include <bit>
#include <string>
#include <vector>

#include "formats/fdb_names.h"
#include "ops/change_report.h"
#include "ops/dos_reach.h"
#include "ops/import.h"
#include "platform/whole_file.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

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

// What the import changed, as the preview compares it: FILES.RA against the
// new store `new_store`, and the directories and FDB files the import made.
BoardChanges ChangesOf(Board& board, const Import& import, const std::string& new_store) {
  BoardChanges changes;
  ReadWholeFile(board.fs, board.ra_path + "files.ra", &changes.old_files_ra);
  ReadWholeFile(board.fs, new_store, &changes.new_files_ra);
  if (const std::vector<uint16_t>* old_numbers = import.old_numbers()) {
    changes.old_numbers.assign(old_numbers->begin() + 1, old_numbers->end());
  }
  // One change for each directory and FDB file made: up to 40000 at 9999
  // areas, whose room is taken once.
  size_t made_files = 0;
  for (uint32_t k = 1; k <= import.area_count(); ++k) {
    made_files += static_cast<size_t>(std::popcount(import.FdbFilesMade(k)));
  }
  changes.files.reserve(import.made_directories().size() + made_files);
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

void ReportImport(Board& board, const Import& import, const std::string& new_store,
                  bool unmeant_rows) {
  WriteLine(board.console, ", finished..");
  if (import.index_files_made()) ReportIndexFiles(board, import);
  ShowWarnings(board.console, import.dos_warnings());
  if (!unmeant_rows) return;
  ShowUnmeantChanges(board.console, DescribeUnmeantChanges(ChangesOf(board, import, new_store)));
}

}  // namespace keldrix
