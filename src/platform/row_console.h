// A console that models the screen row being written, cell by cell, and
// hands each finished row on: the ground of the transcript and of the
// console of a preview's run, which nobody sees.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/console.h"

namespace keldrix {

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attribute = 0x07;
};
using ScreenRow = std::array<ScreenCell, kScreenColumns>;

// The code page 437 text of a row without its trailing blanks.
std::string TrimmedRowText(const ScreenRow& row);
bool IsBlankRow(const ScreenRow& row);

class RowConsole : public Console {
 public:
  // Blanks the row being written; rows count from 1 again.
  void ClearScreen() override;
  void Put(uint8_t ch) override;
  void PutText(std::string_view text) override;
  void NewLine() override;
  void MoveToColumn(int column) override;
  void ClearToEndOfRow() override;
  int Column() const override { return column_; }
  int Row() const override { return row_; }
  void SetAttribute(uint8_t attribute) override { attribute_ = attribute; }
  uint8_t Attribute() const override { return attribute_; }

 protected:
  // Called with a row that a line end or the wrap at column 80 has finished,
  // before the next row starts blank.
  virtual void RowFinished(const ScreenRow& row) = 0;
  // Called instead of RowFinished with a row that a character in column 80
  // has finished: the text that follows goes on in the next row.
  virtual void RowWrapped(const ScreenRow& row) { RowFinished(row); }
  const ScreenRow& current_row() const { return row_cells_; }

 private:
  void AdvanceRow(bool wrapped);

  ScreenRow row_cells_;
  int row_ = 1;
  int column_ = 1;
  uint8_t attribute_ = 0x07;
};

}  // namespace keldrix
