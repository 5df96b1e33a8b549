// The fake console of the tests: it keeps what the screen shows, cell by
// cell, with every row written since the screen was last cleared.
#pragma once

#include <string>
#include <vector>

#include "platform/row_console.h"

namespace keldrix {

class ScreenConsole : public RowConsole {
 public:
  void ClearScreen() override;
  void WriteStdoutLine(std::string_view text) override { stdout_lines_.emplace_back(text); }
  void Finish() override {}

  // Rows count from 1 at the last clearing of the screen.
  int RowCount() const { return static_cast<int>(finished_rows_.size()) + 1; }
  // The code page 437 text of a row without its trailing blanks.
  std::string RowText(int row) const;
  // Every row's text, in order.
  std::vector<std::string> RowTexts() const;
  const ScreenCell& Cell(int row, int column) const;
  const std::vector<std::string>& stdout_lines() const { return stdout_lines_; }

 protected:
  void RowFinished(const ScreenRow& row) override { finished_rows_.push_back(row); }

 private:
  // Row `row` (1 to RowCount()).
  const ScreenRow& RowAt(int row) const;

  std::vector<ScreenRow> finished_rows_;
  std::vector<std::string> stdout_lines_;
};

}  // namespace keldrix
