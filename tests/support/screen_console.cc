/*
 * Serves rows by number from two places: finished rows from a list, and the row still being
 * written from the base class.
 */
#include "support/screen_console.h"

namespace keldrix {

void ScreenConsole::ClearScreen() {
  finished_rows_.clear();
  RowConsole::ClearScreen();
}

const ScreenRow& ScreenConsole::RowAt(int row) const {
  // With 3 finished rows, rows 1 to 3 are indexes 0 to 2 and row 4 is the current one.
  if (row <= static_cast<int>(finished_rows_.size())) return finished_rows_[row - 1];
  return current_row();
}

std::string ScreenConsole::RowText(int row) const {
  if (row < 1 || row > RowCount()) return {};
  return TrimmedRowText(RowAt(row));
}

std::vector<std::string> ScreenConsole::RowTexts() const {
  std::vector<std::string> texts;
  for (int row = 1; row <= RowCount(); ++row) texts.push_back(TrimmedRowText(RowAt(row)));
  return texts;
}

const ScreenCell& ScreenConsole::Cell(int row, int column) const {
  // Static because a reference to it is returned.
  static const ScreenCell kBlank;
  if (row < 1 || row > RowCount() || column < 1 || column > kScreenColumns) return kBlank;
  return RowAt(row)[column - 1];
}

}  // namespace keldrix
