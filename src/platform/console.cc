/*
 * Keeps a coloured line as one text with the offset where each piece begins, and writes it to a
 * Console by setting each piece's colour just before its text.
 */
#include "platform/console.h"

namespace keldrix {

void SetColor(Console& console, int color) {
  uint8_t background = console.Attribute() & 0x70;
  // Colour 140 is 0x8C, blinking with foreground 12: on background 0x10 the attribute becomes
  // 0x9C.
  uint8_t blink = color >= 16 ? 0x80 : 0x00;
  console.SetAttribute(static_cast<uint8_t>(background | blink | (color & 0x0F)));
}

ColoredLine::ColoredLine(std::initializer_list<ColoredText> pieces) {
  for (const ColoredText& piece : pieces) Append(piece.color, piece.text);
}

std::string& ColoredLine::Piece(int color) {
  // The offset is the text's present length, so callers must only append to the returned string.
  if (pieces_.empty() || pieces_.back().color != color) pieces_.push_back({color, text_.size()});
  return text_;
}

std::string_view ColoredLine::piece_text(size_t piece) const {
  // A piece ends where the next begins, the last at the text's end; appending may invalidate the
  // view.
  size_t end = piece + 1 < pieces_.size() ? pieces_[piece + 1].at : text_.size();
  return std::string_view(text_).substr(pieces_[piece].at, end - pieces_[piece].at);
}

void Console::WriteLongLine(const ColoredLine& line) {
  for (size_t i = 0; i < line.piece_count(); ++i) {
    SetColor(*this, line.color(i));
    PutText(line.piece_text(i));
  }
  // A line that filled its last row has moved the cursor on already.
  if (Column() != 1 || line.piece_count() == 0) NewLine();
}

void WriteText(Console& console, std::string_view text) { console.PutText(text); }

void WriteLine(Console& console, std::string_view text) {
  WriteText(console, text);
  console.NewLine();
}

void WriteErrorMark(Console& console) {
  SetColor(console, 140);
  WriteText(console, "\xFE ");
  SetColor(console, 12);
}

}  // namespace keldrix
