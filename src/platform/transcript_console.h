// The console when standard output is no terminal: a plain UTF-8 transcript
// that writes each screen row once, as it finally reads, when the row is finished.
#pragma once

#include <cstdio>

#include "platform/row_console.h"

namespace keldrix {

class TranscriptConsole : public RowConsole {
 public:
  explicit TranscriptConsole(std::FILE* out) : out_(out) {}

  void WriteStdoutLine(std::string_view text) override;
  void Finish() override;
  void WriteLongLine(const std::vector<ColoredText>& pieces) override;

 protected:
  void RowFinished(const ScreenRow& row) override;

 private:
  void WriteUnfinishedRow();

  std::FILE* out_;
};

}  // namespace keldrix
