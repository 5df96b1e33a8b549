#include "platform/transcript_console.h"

#include "platform/cp437.h"

namespace keldrix {

void TranscriptConsole::RowFinished(const ScreenRow& row) {
  std::string line = Cp437ToUtf8(TrimmedRowText(row));
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out_);
}

void TranscriptConsole::WriteUnfinishedRow() {
  if (!IsBlankRow(current_row())) NewLine();
}

void TranscriptConsole::WriteStdoutLine(std::string_view text) {
  WriteUnfinishedRow();
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

void TranscriptConsole::WriteLongLine(const std::vector<ColoredText>& pieces) {
  WriteUnfinishedRow();
  std::string text;
  for (const ColoredText& piece : pieces) text += piece.text;
  // The colour the screen would be left in.
  if (!pieces.empty()) SetColor(*this, pieces.back().color);
  std::string line = Cp437ToUtf8(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out_);
}

void TranscriptConsole::Finish() {
  WriteUnfinishedRow();
  std::fflush(out_);
}

}  // namespace keldrix
