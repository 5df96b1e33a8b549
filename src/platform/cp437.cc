#include "platform/cp437.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "util/text.h"
#include "util/utf8.h"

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

// The UTF-8 bytes of a byte's glyph, at most three.
struct Utf8Glyph {
  std::array<char, 3> bytes;
  uint8_t size;
};

// The glyph of every byte, read from the tables above once, at compile time.
constexpr std::array<Utf8Glyph, 256> kUtf8OfBytes = [] {
  std::array<Utf8Glyph, 256> table{};
  for (int b = 0; b < 256; ++b) {
    std::string_view glyph = b < 0x20    ? kControlGlyphs[b]
                             : b >= 0x7F ? kHighGlyphs[b - 0x7F]
                                         : std::string_view();
    Utf8Glyph& g = table[b];
    if (glyph.empty()) {
      g.bytes[0] = static_cast<char>(b);
      g.size = 1;
      continue;
    }
    for (size_t i = 0; i < glyph.size(); ++i) g.bytes[i] = glyph[i];
    g.size = static_cast<uint8_t>(glyph.size());
  }
  return table;
}();

// For every character up to the highest glyph, the byte that shows it; 0
// where no byte does (0x00 is reached only as U+0000).
const std::vector<uint8_t>& BytesOfGlyphs() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> table;
    for (int b = 1; b <= 0xFF; ++b) {
      std::string_view glyph = Cp437GlyphUtf8(static_cast<uint8_t>(b));
      char32_t code_point = DecodeUtf8Char(glyph, 0).code_point;
      if (code_point < 0x80) continue;
      if (code_point >= table.size()) table.resize(code_point + 1);
      table[code_point] = static_cast<uint8_t>(b);
    }
    return table;
  }();
  return bytes;
}

// The wide character of every byte: the byte itself below 0x80, its glyph above.
const std::array<wchar_t, 256>& WideOfBytes() {
  static const std::array<wchar_t, 256> table = [] {
    std::array<wchar_t, 256> chars{};
    for (int b = 0; b < 256; ++b) {
      chars[b] = b < 0x80
                     ? static_cast<wchar_t>(b)
                     : static_cast<wchar_t>(
                           DecodeUtf8Char(Cp437GlyphUtf8(static_cast<uint8_t>(b)), 0).code_point);
    }
    return chars;
  }();
  return table;
}

}  // namespace

std::string_view Cp437GlyphUtf8(uint8_t ch) {
  const Utf8Glyph& g = kUtf8OfBytes[ch];
  return std::string_view(g.bytes.data(), g.size);
}

char* WriteCp437AsUtf8(std::string_view text, char* out) {
  // Each glyph is written with the byte after it, which the next one
  // overwrites: a copy of the same four bytes for every character.
  static_assert(sizeof(Utf8Glyph) == 4);
  for (char c : text) {
    const Utf8Glyph& g = kUtf8OfBytes[static_cast<uint8_t>(c)];
    std::memcpy(out, &g, sizeof g);
    out += g.size;
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string utf8(Utf8RoomFor(text.size()), '\0');
  utf8.resize(static_cast<size_t>(WriteCp437AsUtf8(text, utf8.data()) - utf8.data()));
  return utf8;
}

std::optional<uint8_t> Cp437FromUnicode(char32_t code_point) {
  if (code_point < 0x80) return static_cast<uint8_t>(code_point);
  const std::vector<uint8_t>& bytes = BytesOfGlyphs();
  if (code_point >= bytes.size() || bytes[code_point] == 0) return std::nullopt;
  return bytes[code_point];
}

std::wstring Cp437ToWide(std::string_view text) {
  const std::array<wchar_t, 256>& table = WideOfBytes();
  std::wstring wide;
  wide.reserve(text.size());
  for (char c : text) wide += table[static_cast<uint8_t>(c)];
  return wide;
}

bool WideToCp437(std::wstring_view wide, std::string* text) {
  std::string bytes;
  bytes.reserve(wide.size());
  for (wchar_t c : wide) {
    char32_t code_point = static_cast<char32_t>(c);
    std::optional<uint8_t> byte = Cp437FromUnicode(code_point);
    if (!byte || (code_point >= 0x80 && *byte < 0x80)) return false;
    bytes += static_cast<char>(*byte);
  }
  *text = std::move(bytes);
  return true;
}

std::string CodePointName(char32_t code_point) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code_point));
  return name;
}

std::string HostTextToCp437(std::wstring_view wide, char32_t* lacking) {
  *lacking = 0;
  std::string text;
  std::string one;
  for (size_t i = 0; i < wide.size(); ++i) {
    if (WideToCp437(wide.substr(i, 1), &one)) {
      text += one;
      continue;
    }
    char32_t code_point = static_cast<char32_t>(wide[i]);
    // A character beyond U+FFFF comes in two UTF-16 units.
    bool pair = code_point >= 0xD800 && code_point <= 0xDBFF && i + 1 < wide.size() &&
                wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
    if (pair) {
      code_point =
          0x10000 + ((code_point - 0xD800) << 10) + (static_cast<char32_t>(wide[i + 1]) - 0xDC00);
      ++i;
    }
    if (*lacking == 0) *lacking = code_point;
    text += "<" + CodePointName(code_point) + ">";
  }
  return text;
}

namespace {

struct InvisibleCharacter {
  char32_t code_point;
  std::string_view name;
};

constexpr InvisibleCharacter kInvisibleCharacters[] = {
    {0x0000, "a NUL byte"},
    {0x0009, "a tab"},
    {0x00A0, "a no-break space"},
    {0x00AD, "a soft hyphen"},
    {0x2007, "a figure space"},
    {0x200B, "a zero-width space"},
    {0x200C, "a zero-width non-joiner"},
    {0x200D, "a zero-width joiner"},
    {0x202F, "a narrow no-break space"},
    {0x2060, "a word joiner"},
    {0xFEFF, "a byte-order mark"},
};

}  // namespace

std::string InvisibleCharacterText(char32_t code_point) {
  for (const InvisibleCharacter& c : kInvisibleCharacters) {
    if (c.code_point != code_point) continue;
    // Control bytes are named by their byte, the others as Unicode.
    return std::string(c.name) + " (" +
           (code_point < 0x20 ? HexByte(static_cast<uint8_t>(code_point))
                              : CodePointName(code_point)) +
           ")";
  }
  return {};
}

std::string InvisibleByteText(uint8_t byte) {
  // Above 0x7F a byte is its glyph, not the character of its number: 0xA0 is
  // an "á", and only 0xFF is a no-break space.
  return InvisibleCharacterText(static_cast<char32_t>(WideOfBytes()[byte]));
}

}  // namespace keldrix
