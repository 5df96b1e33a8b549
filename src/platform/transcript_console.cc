#include "platform/transcript_console.h"

#include "platform/cp437.h"

namespace keldrix {
namespace {

bool IsBlank(const ScreenRow& row) {
  for (const ScreenCell& cell : row) {
    if (cell.ch != ' ') return false;
  }
  return true;
}

}  // namespace

TranscriptConsole::TranscriptConsole(std::FILE* out) : out_(out) { set_keep_rows(false); }

void TranscriptConsole::RowFinished(const ScreenRow& row) {
  std::string line = Cp437ToUtf8(TrimmedRowText(row));
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out_);
}

void TranscriptConsole::ClearScreen() {
  // A cleared screen shows nothing of the row that was being written.
  DropCurrentRow();
  ScreenConsole::ClearScreen();
}

void TranscriptConsole::WriteUnfinishedRow() {
  if (!IsBlank(current_row())) NewLine();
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
  ScreenConsole::Finish();
}

}  // namespace keldrix
