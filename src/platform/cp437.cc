#include "platform/cp437.h"

#include <array>

namespace keldrix {
namespace {

// The glyphs of bytes 0x00 to 0x1F and 0x7F to 0xFF; 0x20 to 0x7E are ASCII.
// clang-format off
constexpr std::array<std::string_view, 32> kControlGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};

constexpr std::array<std::string_view, 129> kHighGlyphs = {
    "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0"};

// clang-format on

constexpr std::array<char, 95> kAscii = [] {
  std::array<char, 95> chars{};
  for (int i = 0; i < 95; ++i) chars[i] = static_cast<char>(0x20 + i);
  return chars;
}();

}  // namespace

std::string_view Cp437GlyphUtf8(uint8_t ch) {
  if (ch < 0x20) return kControlGlyphs[ch];
  if (ch >= 0x7F) return kHighGlyphs[ch - 0x7F];
  return std::string_view(&kAscii[ch - 0x20], 1);
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (char c : text) utf8 += Cp437GlyphUtf8(static_cast<uint8_t>(c));
  return utf8;
}

}  // namespace keldrix
