#include "formats/listing_encoding.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "formats/listing_layout.h"
#include "platform/cp437.h"
#include "util/stop.h"
#include "util/text.h"
#include "util/utf8.h"

namespace keldrix {
namespace {

constexpr std::string_view kBoxCharacters[] = {"\xE2\x94\x8C", "\xE2\x94\x80", "\xE2\x94\x90"};

std::string HexBytes(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<uint8_t>(c));
    if (!text.empty()) text += ' ';
    text += hex;
  }
  return text;
}

std::string CodePointText(char32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

// What stands at a place of a line that gives no code page 437 byte.
std::string FaultText(const Utf8Char& c, std::string_view bytes) {
  switch (c.fault) {
    case Utf8Fault::kNoStart:
      return "the byte " + HexBytes(bytes) + " starts no UTF-8 character";
    case Utf8Fault::kCutShort:
      return "the UTF-8 character " + HexBytes(bytes) + " is cut short";
    case Utf8Fault::kNoCharacter:
      return HexBytes(bytes) + " is no UTF-8 character";
    case Utf8Fault::kNone:
      break;
  }
  return CodePointText(c.code_point) + " is no character of code page 437";
}

[[noreturn]] void RefuseCharacter(size_t line_number, size_t column, const Utf8Char& c,
                                  std::string_view bytes) {
  LineFault fault{"column " + LongToStr(static_cast<int32_t>(column)), FaultText(c, bytes)};
  FatalError("the supplied file is incorrect and unusable!", FaultDetail(line_number, fault));
}

// The UTF-8 of a byte of the listing: its glyph, or the byte itself for
// 0x20 to 0x7E and 0x00.
struct Utf8Glyph {
  char bytes[3] = {};
  uint8_t length = 0;
};

std::array<Utf8Glyph, 256> ListingGlyphs() {
  std::array<Utf8Glyph, 256> glyphs;
  for (int b = 0; b <= 0xFF; ++b) {
    uint8_t byte = static_cast<uint8_t>(b);
    std::string_view text = (byte >= 0x20 && byte < 0x7F) || byte == 0
                                ? std::string_view(reinterpret_cast<const char*>(&byte), 1)
                                : Cp437GlyphUtf8(byte);
    Utf8Glyph& glyph = glyphs[b];
    glyph.length = static_cast<uint8_t>(text.copy(glyph.bytes, sizeof glyph.bytes));
  }
  return glyphs;
}

}  // namespace

ListingEncoding DetectListingEncoding(std::string_view first_line, bool cut) {
  if (first_line.substr(0, kByteOrderMark.size()) == kByteOrderMark) return {true, true};
  if (cut && !first_line.empty()) {
    // A character that the cut split is left out of the test.
    size_t last = first_line.size();
    while (last > 0 && (static_cast<uint8_t>(first_line[--last]) & 0xC0) == 0x80) {
    }
    if (DecodeUtf8Char(first_line, last).fault == Utf8Fault::kCutShort) {
      first_line = first_line.substr(0, last);
    }
  }
  if (!IsValidUtf8(first_line)) return ListingEncoding::Cp437();
  for (std::string_view box : kBoxCharacters) {
    if (first_line.find(box) == std::string_view::npos) return ListingEncoding::Cp437();
  }
  return ListingEncoding::Utf8();
}

void AppendUtf8Line(std::string_view line, std::string* utf8) {
  // Every glyph takes at most three bytes; the text is written in place.
  static const std::array<Utf8Glyph, 256> glyphs = ListingGlyphs();
  size_t start = utf8->size();
  utf8->resize(start + 3 * line.size());
  char* out = utf8->data() + start;
  for (char c : line) {
    const Utf8Glyph& glyph = glyphs[static_cast<uint8_t>(c)];
    std::memcpy(out, glyph.bytes, 3);
    out += glyph.length;
  }
  utf8->resize(static_cast<size_t>(out - utf8->data()));
}

void DecodeUtf8Line(std::string_view utf8, size_t line_number, std::string* line) {
  char decoded[kMaxStringLength];
  size_t count = 0;
  for (size_t at = 0; at < utf8.size() && count < kMaxStringLength;) {
    uint8_t first = static_cast<uint8_t>(utf8[at]);
    if (first < 0x80) {
      decoded[count++] = static_cast<char>(first);
      ++at;
      continue;
    }
    Utf8Char c = DecodeUtf8Char(utf8, at);
    std::optional<uint8_t> byte;
    if (c.fault == Utf8Fault::kNone) byte = Cp437FromUnicode(c.code_point);
    if (!byte) RefuseCharacter(line_number, count + 1, c, utf8.substr(at, c.length));
    decoded[count++] = static_cast<char>(*byte);
    at += c.length;
  }
  line->assign(decoded, count);
}

}  // namespace keldrix
