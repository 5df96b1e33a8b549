#include "formats/listing_encoding.h"

#include <cstdint>
#include <cstdio>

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
  FatalError("the supplied file is incorrect and unusable!",
             "line " + std::to_string(line_number) + ", column " + std::to_string(column) + ": " +
                 FaultText(c, bytes));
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
  for (char c : line) {
    uint8_t byte = static_cast<uint8_t>(c);
    if ((byte >= 0x20 && byte < 0x7F) || byte == 0) {
      *utf8 += c;
    } else {
      *utf8 += Cp437GlyphUtf8(byte);
    }
  }
}

std::string DecodeUtf8Line(std::string_view utf8, size_t line_number) {
  std::string line;
  line.reserve(kMaxStringLength);
  for (size_t at = 0; at < utf8.size() && line.size() < kMaxStringLength;) {
    uint8_t first = static_cast<uint8_t>(utf8[at]);
    if (first < 0x80) {
      line += static_cast<char>(first);
      ++at;
      continue;
    }
    Utf8Char c = DecodeUtf8Char(utf8, at);
    std::string_view bytes = utf8.substr(at, c.length);
    std::optional<uint8_t> byte;
    if (c.fault == Utf8Fault::kNone) byte = Cp437FromUnicode(c.code_point);
    if (!byte) RefuseCharacter(line_number, line.size() + 1, c, bytes);
    line += static_cast<char>(*byte);
    at += c.length;
  }
  return line;
}

}  // namespace keldrix
