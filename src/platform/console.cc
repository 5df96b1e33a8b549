#include "platform/console.h"

namespace keldrix {

void SetColor(Console& console, int color) {
  uint8_t background = console.Attribute() & 0x70;
  uint8_t blink = color >= 16 ? 0x80 : 0x00;
  console.SetAttribute(static_cast<uint8_t>(background | blink | (color & 0x0F)));
}

void Console::WriteLongLine(const std::vector<ColoredText>& pieces) {
  for (const ColoredText& piece : pieces) {
    SetColor(*this, piece.color);
    PutText(piece.text);
  }
  // A line that filled its last row has moved the cursor on already.
  if (Column() != 1 || pieces.empty()) NewLine();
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
