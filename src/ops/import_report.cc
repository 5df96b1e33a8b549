// What an import reports once its new store is written: "finished..", the
// areas that received a new IDX file, the directories DOS cannot reach, and
// what changed that the sysop may not have meant.
#include "ops/import_report.h"

#include <string>
#include <vector>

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
  changes.files.reserve(import.made_directories().size());
  for (const Import::MadeDirectory& made : import.made_directories()) {
    changes.files.push_back({FileChange::kDirectoryToMake, made.name, {}, made.area});
  }
  changes.fdb_made.resize(import.area_count() + 1u);
  for (uint32_t k = 1; k <= import.area_count(); ++k) changes.fdb_made[k] = import.FdbFilesMade(k);
  std::string base = board.config.FileBasePath();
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
