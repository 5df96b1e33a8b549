#include "platform/transcript_console.h"

#include "platform/cp437.h"

namespace keldrix {

void TranscriptConsole::WriteTextLine(std::string_view text) {
  std::string line = Cp437ToUtf8(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out_);
}

void TranscriptConsole::RowFinished(const ScreenRow& row) {
  std::string text = wrapped_text_ + TrimmedRowText(row);
  wrapped_text_.clear();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  WriteTextLine(text);
}

void TranscriptConsole::RowWrapped(const ScreenRow& row) {
  for (const ScreenCell& cell : row) wrapped_text_ += static_cast<char>(cell.ch);
}

void TranscriptConsole::KeepRowEnd() {
  if (!wrapped_text_.empty()) RowFinished(ScreenRow{});
}

void TranscriptConsole::ClearScreen() {
  // The rows before were written on the screen that is cleared.
  KeepRowEnd();
  RowConsole::ClearScreen();
}

void TranscriptConsole::WriteUnfinishedRow() {
  if (!wrapped_text_.empty() || !IsBlankRow(current_row())) NewLine();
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
  WriteTextLine(text);
}

void TranscriptConsole::Finish() {
  WriteUnfinishedRow();
  std::fflush(out_);
}

}  // namespace keldrix
