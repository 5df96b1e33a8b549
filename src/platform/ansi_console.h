// The console on a terminal: ANSI colour and cursor sequences, CP437 shown as
// UTF-8, and a line end after column 80 so wider terminals show the DOS layout.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/console.h"

namespace keldrix {

class AnsiConsole : public Console {
 public:
  // With `colors` false no colour sequence is written; cursor control stays.
  AnsiConsole(std::FILE* out, bool colors);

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
  void Finish() override;

 private:
  // Where in the pending output a return to column 1 of the current row
  // begins, and the attribute the terminal uses there.
  struct Rewrite {
    size_t start = std::string::npos;
    int attribute = -1;
  };

  // Writes the colour sequence when the attribute of the next character differs.
  void SyncAttribute();
  // The row is done or its output has gone out: no rewrite can be dropped.
  void ForgetRewrites() { rewrite_ = previous_rewrite_ = Rewrite(); }
  void Flush();
  // Flushes unless the terminal was given output only a moment ago.
  void FlushSoon();

  std::FILE* out_;
  bool colors_;
  std::string pending_;
  int row_ = 1;
  int column_ = 1;
  uint8_t attribute_ = 0x07;
  int shown_attribute_ = -1;  // the attribute the terminal uses now; -1 unknown
  // The last two returns to column 1 of the current row since the last flush.
  Rewrite rewrite_;
  Rewrite previous_rewrite_;
  std::chrono::steady_clock::time_point
      last_flush_{};  // long ago: the first output is shown at once
};

}  // namespace keldrix
