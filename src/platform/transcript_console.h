// The console when standard output is no terminal: a plain UTF-8 transcript
// that writes each screen row once, as it finally reads, when the row is
// finished. A row cut at column 80 and its continuation are one line, so
// that a message of any length stays one line for grep.
#pragma once

#include <cstdio>

#include "platform/row_console.h"

namespace keldrix {

class TranscriptConsole : public RowConsole {
 public:
  explicit TranscriptConsole(std::FILE* out) : out_(out) {}

  void ClearScreen() override;
  void PutText(std::string_view text) override;
  void KeepRowEnd() override;
  void WriteStdoutLine(std::string_view text) override;
  void Finish() override;
  void WriteLongLine(const ColoredLine& line) override;

 protected:
  void RowFinished(const ScreenRow& row) override;
  void RowWrapped(const ScreenRow& row) override;

 private:
  void WriteUnfinishedRow();
  // Writes the code page 437 text as a line in UTF-8.
  void WriteTextLine(std::string_view text);

  std::FILE* out_;
  // The rows cut at column 80 that the line being written began with, all
  // 80 characters of each, blanks included.
  std::string wrapped_text_;
  // Whether text was put since the row being written began; a row nothing
  // was put in is blank.
  bool row_put_ = false;
  // The UTF-8 line being written, its room kept from line to line.
  std::string utf8_line_;
};

}  // namespace keldrix
