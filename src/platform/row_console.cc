#include "platform/row_console.h"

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
  for (char c : text) {
    row_cells_[column_ - 1] = ScreenCell{static_cast<uint8_t>(c), attribute_};
    if (++column_ > kScreenColumns) AdvanceRow(true);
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
  for (int c = column_; c <= kScreenColumns; ++c) row_cells_[c - 1] = ScreenCell{' ', attribute_};
}

}  // namespace keldrix
