#include "platform/console.h"

namespace keldrix {

void SetColor(Console& console, int color) {
  uint8_t background = console.Attribute() & 0x70;
  uint8_t blink = color >= 16 ? 0x80 : 0x00;
  console.SetAttribute(static_cast<uint8_t>(background | blink | (color & 0x0F)));
}

void WriteText(Console& console, std::string_view text) { console.PutText(text); }

void WriteLine(Console& console, std::string_view text) {
  WriteText(console, text);
  console.NewLine();
}

}  // namespace keldrix
