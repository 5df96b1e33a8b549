// A console that keeps what the screen shows, cell by cell, with every row
// written since the screen was last cleared; the fake console of the tests.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"

namespace keldrix {

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attribute = 0x07;
};
using ScreenRow = std::array<ScreenCell, kScreenColumns>;

class ScreenConsole : public Console {
 public:
  ScreenConsole() { rows_.emplace_back(); }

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
  void WriteStdoutLine(std::string_view text) override;
  void Finish() override { finished_ = true; }

  // Rows count from 1 at the last clearing of the screen.
  int RowCount() const { return first_row_ + static_cast<int>(rows_.size()) - 1; }
  // The code page 437 text of a row without its trailing blanks.
  std::string RowText(int row) const;
  // Every kept row's text, in order.
  std::vector<std::string> RowTexts() const;
  const ScreenCell& Cell(int row, int column) const;
  const std::vector<std::string>& stdout_lines() const { return stdout_lines_; }
  bool finished() const { return finished_; }

 protected:
  // Called with a row that a line end or the wrap at column 80 has finished.
  virtual void RowFinished(const ScreenRow& row) { (void)row; }
  // Whether finished rows are kept; a transcript drops them once written.
  void set_keep_rows(bool keep) { keep_rows_ = keep; }
  const ScreenRow& current_row() const { return rows_.back(); }
  void DropCurrentRow();

 private:
  void AdvanceRow();

  std::deque<ScreenRow> rows_;
  int first_row_ = 1;
  int row_ = 1;
  int column_ = 1;
  uint8_t attribute_ = 0x07;
  bool keep_rows_ = true;
  bool finished_ = false;
  std::vector<std::string> stdout_lines_;
};

// The trailing-blank-trimmed code page 437 text of a row.
std::string TrimmedRowText(const ScreenRow& row);

}  // namespace keldrix
