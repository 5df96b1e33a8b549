#include "platform/transcript_console.h"

#include "platform/cp437.h"

namespace keldrix {

void TranscriptConsole::WriteTextLine(std::string_view text) {
  // The room only grows: a line is written into it without clearing it first.
  size_t room = Utf8RoomFor(text.size()) + 1;
  if (utf8_line_.size() < room) utf8_line_.resize(room);
  char* end = WriteCp437AsUtf8(text, utf8_line_.data());
  *end++ = '\n';
  std::fwrite(utf8_line_.data(), 1, static_cast<size_t>(end - utf8_line_.data()), out_);
}

void TranscriptConsole::PutText(std::string_view text) {
  RowConsole::PutText(text);
  // The row holds text now, or is blank again after a wrap at its end: only
  // then WriteUnfinishedRow needs to look at its cells.
  row_put_ = row_put_ || !text.empty();
}

void TranscriptConsole::RowFinished(const ScreenRow& row) {
  // The row being written is blanked next; KeepRowEnd finishes another.
  if (&row == &current_row()) row_put_ = false;
  std::string text = wrapped_text_ + TrimmedRowText(row);
  wrapped_text_.clear();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  WriteTextLine(text);
}

void TranscriptConsole::RowWrapped(const ScreenRow& row) {
  row_put_ = false;
  for (const ScreenCell& cell : row) wrapped_text_ += static_cast<char>(cell.ch);
}

void TranscriptConsole::KeepRowEnd() {
  if (!wrapped_text_.empty()) RowFinished(ScreenRow{});
}

void TranscriptConsole::ClearScreen() {
  // The rows before were written on the screen that is cleared.
  KeepRowEnd();
  RowConsole::ClearScreen();
  row_put_ = false;
}

void TranscriptConsole::WriteUnfinishedRow() {
  if (!wrapped_text_.empty() || (row_put_ && !IsBlankRow(current_row()))) NewLine();
}

void TranscriptConsole::WriteStdoutLine(std::string_view text) {
  WriteUnfinishedRow();
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

void TranscriptConsole::WriteLongLine(const ColoredLine& line) {
  WriteUnfinishedRow();
  // The colour the screen would be left in.
  if (line.piece_count() != 0) SetColor(*this, line.color(line.piece_count() - 1));
  WriteTextLine(line.text());
}

void TranscriptConsole::Finish() {
  WriteUnfinishedRow();
  std::fflush(out_);
}

}  // namespace keldrix
