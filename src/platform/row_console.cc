#include "platform/row_console.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

namespace {

// The cells of the four characters of `text` with `attributes`: each
// character spread to the low byte of a cell's pair, the attribute laid
// into the high one.
uint64_t FourCells(const char* text, uint64_t attributes) {
  uint32_t four;
  std::memcpy(&four, text, sizeof four);
  uint64_t cells = four;
  cells = (cells | cells << 16) & 0x0000FFFF0000FFFF;
  cells = (cells | cells << 8) & 0x00FF00FF00FF00FF;
  return cells | attributes;
}

// Writes `count` characters into the cells from `cell` on, each with
// `attribute`: four at a time, the last four over the ones before.
void PutCells(const char* text, size_t count, uint8_t attribute, ScreenCell* cell) {
  // A cell is two bytes, its character first, that may be copied as such.
  static_assert(sizeof(ScreenCell) == 2 && offsetof(ScreenCell, ch) == 0);
  static_assert(std::is_trivially_copyable_v<ScreenCell>);
  if (std::endian::native != std::endian::little || count < 4) {
    for (size_t i = 0; i < count; ++i)
      cell[i] = ScreenCell{static_cast<uint8_t>(text[i]), attribute};
    return;
  }
  const uint64_t attributes = uint64_t{attribute} * 0x0100010001000100;
  for (size_t i = 0; i < count; i += 4) {
    size_t at = std::min(i, count - 4);
    uint64_t cells = FourCells(text + at, attributes);
    std::memcpy(static_cast<void*>(cell + at), &cells, sizeof cells);
  }
}

}  // namespace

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
    PutCells(text.data(), count, attribute_, &row_cells_[static_cast<size_t>(column_ - 1)]);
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
