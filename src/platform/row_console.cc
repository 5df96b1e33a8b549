#include "platform/row_console.h"

#include <algorithm>

namespace keldrix {

std::string TrimmedRowText(const ScreenRow& row) {
  std::string text;
  for (const ScreenCell& cell : row) text += static_cast<char>(cell.ch);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool IsBlankRow(const ScreenRow& row) {
  for (const ScreenCell& cell : row) {
    if (cell.ch != ' ') return false;
  }
  return true;
}

void RowConsole::ClearScreen() {
  row_cells_ = ScreenRow{};
  row_ = 1;
  column_ = 1;
}

void RowConsole::Put(uint8_t ch) {
  char c = static_cast<char>(ch);
  PutText(std::string_view(&c, 1));
}

void RowConsole::PutText(std::string_view text) {
  while (!text.empty()) {
    // What fits the row from the cursor on is written in one go.
    size_t count = std::min(text.size(), static_cast<size_t>(kScreenColumns - column_ + 1));
    ScreenCell* cell = &row_cells_[static_cast<size_t>(column_ - 1)];
    for (size_t i = 0; i < count; ++i) {
      cell[i] = ScreenCell{static_cast<uint8_t>(text[i]), attribute_};
    }
    column_ += static_cast<int>(count);
    text.remove_prefix(count);
    if (column_ > kScreenColumns) AdvanceRow(true);
  }
}

void RowConsole::NewLine() { AdvanceRow(false); }

void RowConsole::AdvanceRow(bool wrapped) {
  if (wrapped) {
    RowWrapped(row_cells_);
  } else {
    RowFinished(row_cells_);
  }
  row_cells_ = ScreenRow{};
  ++row_;
  column_ = 1;
}

void RowConsole::MoveToColumn(int column) {
  if (column >= 1 && column <= kScreenColumns) column_ = column;
}

void RowConsole::ClearToEndOfRow() {
  // A whole row of blanks is filled fast; its part from the cursor is copied.
  ScreenRow blanks;
  blanks.fill(ScreenCell{' ', attribute_});
  std::copy(blanks.begin() + column_ - 1, blanks.end(), row_cells_.begin() + column_ - 1);
}

}  // namespace keldrix
