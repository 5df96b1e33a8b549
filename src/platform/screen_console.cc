/*
 * Stores the screen as a deque of rows whose last element is the one being written, so the deque
 * must never be left empty. Both a full row and NewLine end in AdvanceRow, which shows the row to
 * RowFinished and starts a blank one. Row numbers become indexes by subtracting first_row_.
 */
#include "platform/screen_console.h"

namespace keldrix {

std::string TrimmedRowText(const ScreenRow& row) {
  std::string text;
  for (const ScreenCell& cell : row) text += static_cast<char>(cell.ch);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void ScreenConsole::ClearScreen() {
  rows_.clear();
  rows_.emplace_back();
  first_row_ = 1;
  row_ = 1;
  column_ = 1;
}

void ScreenConsole::Put(uint8_t ch) {
  char c = static_cast<char>(ch);
  PutText(std::string_view(&c, 1));
}

void ScreenConsole::PutText(std::string_view text) {
  ScreenRow* row = &rows_.back();
  for (char c : text) {
    (*row)[column_ - 1] = ScreenCell{static_cast<uint8_t>(c), attribute_};
    // Wrapping at once keeps column_ within 1 to kScreenColumns, which the indexing relies on.
    if (++column_ > kScreenColumns) {
      AdvanceRow();
      row = &rows_.back();
    }
  }
}

void ScreenConsole::NewLine() { AdvanceRow(); }

void ScreenConsole::AdvanceRow() {
  // The hook runs first, while the row still exists and row_ is still its number.
  RowFinished(rows_.back());
  if (!keep_rows_) {
    rows_.clear();
    // When row 5 is dropped, row 6 becomes index 0.
    first_row_ = row_ + 1;
  }
  rows_.emplace_back();
  ++row_;
  column_ = 1;
}

void ScreenConsole::DropCurrentRow() { rows_.back() = ScreenRow{}; }

void ScreenConsole::MoveToColumn(int column) {
  // A column out of range leaves the cursor where it is.
  if (column >= 1 && column <= kScreenColumns) column_ = column;
}

void ScreenConsole::ClearToEndOfRow() {
  for (int c = column_; c <= kScreenColumns; ++c) rows_.back()[c - 1] = ScreenCell{' ', attribute_};
}

void ScreenConsole::WriteStdoutLine(std::string_view text) { stdout_lines_.emplace_back(text); }

std::string ScreenConsole::RowText(int row) const {
  if (row < first_row_ || row > RowCount()) return {};
  return TrimmedRowText(rows_[row - first_row_]);
}

std::vector<std::string> ScreenConsole::RowTexts() const {
  std::vector<std::string> texts;
  for (const ScreenRow& row : rows_) texts.push_back(TrimmedRowText(row));
  return texts;
}

// A reference into a kept row holds until that row is dropped or the screen cleared.
const ScreenCell& ScreenConsole::Cell(int row, int column) const {
  static const ScreenCell kBlank;
  if (row < first_row_ || row > RowCount() || column < 1 || column > kScreenColumns) return kBlank;
  return rows_[row - first_row_][column - 1];
}

}  // namespace keldrix
