#include "formats/listing_encoding.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "formats/listing_layout.h"
#include "platform/cp437.h"
#include "util/stop.h"
#include "util/text.h"
#include "util/utf8.h"

namespace keldrix {
namespace {

// The box characters of the header line as MAKE /U writes them: ┌ ─ ┐.
constexpr std::string_view kBoxCharacters[] = {"\xE2\x94\x8C", "\xE2\x94\x80", "\xE2\x94\x90"};

std::string HexBytes(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    if (!text.empty()) text += ' ';
    text += HexByte(static_cast<uint8_t>(c));
  }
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
  std::string invisible = InvisibleCharacterText(c.code_point);
  if (!invisible.empty()) return invisible + ", no character of code page 437";
  return CodePointName(c.code_point) + " is no character of code page 437";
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

Utf16Order Utf16OrderOf(std::string_view start) {
  std::string_view mark = start.substr(0, 2);
  if (mark == kUtf16LittleEndianMark) return Utf16Order::kLittleEndian;
  if (mark == kUtf16BigEndianMark) return Utf16Order::kBigEndian;
  return Utf16Order::kNone;
}

ListingEncoding DetectListingEncoding(std::string_view text) {
  Utf16Order order = Utf16OrderOf(text);
  if (order != Utf16Order::kNone) return ListingEncoding::Utf16(order);
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    return {true, true, Utf16Order::kNone};
  }
  if (SkipAscii(text, 0) == text.size()) return ListingEncoding::Cp437();
  if (IsValidUtf8(text)) return ListingEncoding::Utf8();
  // A listing of MAKE /U whose header is still there as written, with a
  // broken character further down: read as UTF-8, the fault is named.
  std::string_view first_line = text.substr(0, text.find_first_of("\r\n"));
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
  for (size_t at = 0; at < line.size(); ++at) {
    // A run of printable ASCII is its own UTF-8.
    size_t run = SkipPrintableAscii(line, at);
    std::memcpy(out, line.data() + at, run - at);
    out += run - at;
    at = run;
    if (at == line.size()) break;
    const Utf8Glyph& glyph = glyphs[static_cast<uint8_t>(line[at])];
    std::memcpy(out, glyph.bytes, 3);
    out += glyph.length;
  }
  utf8->resize(static_cast<size_t>(out - utf8->data()));
}

void DecodeUtf8Line(std::string_view utf8, size_t line_number, std::string* line) {
  char decoded[kMaxStringLength];
  size_t count = 0;
  for (size_t at = 0; at < utf8.size() && count < kMaxStringLength;) {
    // A run of ASCII is the same bytes in code page 437.
    size_t ascii = std::min(SkipAscii(utf8, at), at + (kMaxStringLength - count));
    std::memcpy(decoded + count, utf8.data() + at, ascii - at);
    count += ascii - at;
    at = ascii;
    if (at == utf8.size() || count == kMaxStringLength) break;
    Utf8Char c = DecodeUtf8Char(utf8, at);
    std::optional<uint8_t> byte;
    if (c.fault == Utf8Fault::kNone) byte = Cp437FromUnicode(c.code_point);
    if (!byte) RefuseCharacter(line_number, count + 1, c, utf8.substr(at, c.length));
    decoded[count++] = static_cast<char>(*byte);
    at += c.length;
  }
  line->assign(decoded, count);
}

namespace {

// The next code unit of UTF-16 bytes at `at` (two bytes are there).
char16_t Utf16Unit(std::string_view bytes, size_t at, Utf16Order order) {
  auto byte = [&](size_t i) { return static_cast<char16_t>(static_cast<uint8_t>(bytes[i])); };
  if (order == Utf16Order::kBigEndian) return static_cast<char16_t>(byte(at) << 8 | byte(at + 1));
  return static_cast<char16_t>(byte(at + 1) << 8 | byte(at));
}

void AppendUnit(char16_t unit, Utf16Order order, std::string* bytes) {
  char high = static_cast<char>(unit >> 8);
  char low = static_cast<char>(unit & 0xFF);
  if (order == Utf16Order::kBigEndian) {
    *bytes += high;
    *bytes += low;
  } else {
    *bytes += low;
    *bytes += high;
  }
}

// Where a UTF-16 listing is: its line and column, counted as a reader of
// its lines counts them.
struct TextPlace {
  size_t line = 1;
  size_t column = 1;
  bool after_cr = false;

  void Pass(char32_t c) {
    if (c == '\n' && after_cr) {
      after_cr = false;
      return;
    }
    after_cr = c == '\r';
    if (c == '\r' || c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
};

[[noreturn]] void RefuseUtf16(const TextPlace& place, std::string what) {
  LineFault fault{"column " + LongToStr(static_cast<int32_t>(place.column)), std::move(what)};
  FatalError("the supplied file is incorrect and unusable!", FaultDetail(place.line, fault));
}

}  // namespace

namespace {

// The Latin-1 look-alikes of the box characters ┌ ─ ┐ of code page 437.
constexpr char32_t kLatinTopLeft = 0xDA;   // Ú
constexpr char32_t kLatinDash = 0xC4;      // Ä
constexpr char32_t kLatinTopRight = 0xBF;  // ¿

bool IsMisreadPair(char32_t first, char32_t second, bool header) {
  if (first == kLatinDash && second == kLatinDash) return true;
  if (header && ((first == kLatinTopLeft && second == kLatinDash) ||
                 (first == kLatinDash && second == kLatinTopRight))) {
    return true;
  }
  // Ã and Â are the first bytes of UTF-8 taken for Latin-1.
  return (first == 0xC3 || first == 0xC2) && second >= 0x80 && second <= 0xBF;
}

}  // namespace

void RefuseUtf16WithoutMark(std::string_view text) {
  // The first four characters of a listing are those of its header ("A#",
  // two blanks), none a NUL.
  constexpr size_t kLooked = 8;
  if (text.size() < kLooked) return;
  auto nuls_at = [&](size_t parity) {
    for (size_t i = 0; i < kLooked; ++i) {
      if ((text[i] == '\0') != (i % 2 == parity)) return false;
    }
    return true;
  };
  std::string_view order;
  if (nuls_at(1)) order = "little-endian";
  if (nuls_at(0)) order = "big-endian";
  if (order.empty()) return;
  FatalError("the supplied file is incorrect and unusable!",
             FaultDetail(1, {{},
                             "every second byte is a NUL byte (0x00), the listing looks like "
                             "UTF-16 (" +
                                 std::string(order) +
                                 ") without a byte-order mark; save it with the mark, or as "
                                 "code page 437"}));
}

namespace {

// The character an editor puts for each byte it could not read as UTF-8.
constexpr char32_t kReplacementCharacter = 0xFFFD;

[[noreturn]] void RefuseAtCharacter(std::string_view utf8, size_t sign, std::string what) {
  TextPlace place;
  for (size_t i = 0; i < sign;) {
    Utf8Char passed = DecodeUtf8Char(utf8, i);
    place.Pass(passed.code_point);
    i += passed.length;
  }
  LineFault fault{"column " + LongToStr(static_cast<int32_t>(place.column)), std::move(what)};
  FatalError("the supplied file is incorrect and unusable!", FaultDetail(place.line, fault));
}

}  // namespace

void RefuseMisreadCp437(std::string_view utf8) {
  size_t header_end = utf8.find_first_of("\r\n");
  char32_t previous = 0;
  size_t previous_at = 0;
  for (size_t at = 0; at < utf8.size();) {
    size_t wide = SkipAscii(utf8, at);
    if (wide != at) previous = 0;
    at = wide;
    if (at == utf8.size()) break;
    Utf8Char c = DecodeUtf8Char(utf8, at);
    if (c.fault != Utf8Fault::kNone) return;
    if (c.code_point == kReplacementCharacter) {
      RefuseAtCharacter(utf8, at,
                        "U+FFFD, which an editor puts for a byte it could not read: code page "
                        "437 was opened as UTF-8 and its letters above 0x7F are lost; run MAKE "
                        "/U for an editor of UTF-8 and edit that");
    }
    size_t sign = std::string_view::npos;
    if (c.code_point >= 0x80 && c.code_point <= 0x9F) sign = at;
    if (previous != 0 && IsMisreadPair(previous, c.code_point, at < header_end)) {
      sign = previous_at;
    }
    if (sign != std::string_view::npos) {
      RefuseAtCharacter(utf8, sign,
                        "the listing looks like code page 437 text that an editor re-saved as "
                        "Latin-1; save it as code page 437 again, or run MAKE /U and edit that");
    }
    // Only the characters of U+00A0 to U+00FF begin a sign of two.
    previous = c.code_point <= 0xFF ? c.code_point : 0;
    previous_at = at;
    at += c.length;
  }
}

namespace {

// What stands at `at`, a byte of code page 437 above 0x7F that would not
// read as the letter meant: `why` tells the listing's sign of it.
std::string LetterText(std::string_view text, size_t at, std::string_view why) {
  auto byte = static_cast<uint8_t>(text[at]);
  std::string what = "the byte " + HexByte(byte);
  if (InvisibleByteText(byte).empty()) {
    what += " ('" + std::string(1, text[at]) + "' in code page 437)";
  }
  what += ", in a listing whose header ";
  what += why;
  return what;
}

}  // namespace

char BoxReplacementOf(std::string_view header) {
  const std::string& make = ListingHeaderLine();
  header = header.substr(0, header.find_last_not_of(' ') + 1);
  if (header.size() != make.size()) return 0;
  char replacement = 0;
  for (size_t i = 0; i < make.size(); ++i) {
    if (static_cast<uint8_t>(make[i]) < 0x80) {
      if (header[i] != make[i]) return 0;
    } else if (static_cast<uint8_t>(header[i]) >= 0x80) {
      return 0;
    } else if (replacement == 0) {
      replacement = header[i];
    }
  }
  return replacement;
}

void RefuseTextOfAnotherCodePage(std::string_view text) {
  size_t header_end = std::min(text.find_first_of("\r\n"), text.size());
  char replacement = BoxReplacementOf(text.substr(0, header_end));
  if (replacement == 0) return;
  size_t high = SkipAscii(text, header_end);
  if (high == text.size()) return;
  // Each byte is a column.
  TextPlace place;
  for (size_t i = 0; i < high; ++i) place.Pass(static_cast<uint8_t>(text[i]));
  LineFault fault{"column " + LongToStr(static_cast<int32_t>(place.column)),
                  LetterText(text, high,
                             "holds '" + std::string(1, replacement) +
                                 "' for its box characters: an editor saved it as Windows-1252 "
                                 "or Latin-1, where the byte is another letter; save it as code "
                                 "page 437 or UTF-8")};
  FatalError("the supplied file is incorrect and unusable!", FaultDetail(place.line, fault));
}

void RefuseCp437BehindUtf8Mark(std::string_view text) {
  size_t header_end = std::min(text.find_first_of("\r\n"), text.size());
  if (text.substr(0, header_end) != ListingHeaderLine()) return;
  // The first byte behind the header that is no UTF-8, in the columns of
  // the characters of UTF-8 before it on its line.
  for (size_t at = SkipAscii(text, header_end); at < text.size(); at = SkipAscii(text, at)) {
    Utf8Char c = DecodeUtf8Char(text, at);
    if (c.fault != Utf8Fault::kNone) {
      RefuseAtCharacter(text.substr(header_end), at - header_end,
                        LetterText(text, at,
                                   "is MAKE's in code page 437 behind the UTF-8 byte-order mark "
                                   "(0xEF 0xBB 0xBF): an editor marked it as UTF-8 and kept its "
                                   "bytes; take the mark away"));
    }
    at += c.length;
  }
}

std::optional<Utf8InCp437> FindUtf8InCp437(std::string_view text) {
  std::optional<Utf8InCp437> first;
  for (size_t at = SkipAscii(text, 0); at < text.size(); at = SkipAscii(text, at)) {
    Utf8Char c = DecodeUtf8Char(text, at);
    if (c.fault != Utf8Fault::kNone) return std::nullopt;
    std::optional<uint8_t> meant = Cp437FromUnicode(c.code_point);
    if (!first && meant) first = Utf8InCp437{at, c.length, *meant};
    at += c.length;
  }
  return first;
}

void DecodeUtf16(std::string_view bytes, Utf16Order order, std::string* utf8) {
  utf8->clear();
  utf8->reserve(bytes.size());
  TextPlace place;
  size_t at = 0;
  for (; at + 1 < bytes.size(); at += 2) {
    char32_t c = Utf16Unit(bytes, at, order);
    if (c >= 0xD800 && c <= 0xDFFF) {
      char16_t low = at + 3 < bytes.size() ? Utf16Unit(bytes, at + 2, order) : 0;
      if (c >= 0xDC00 || low < 0xDC00 || low > 0xDFFF) {
        RefuseUtf16(place, "the UTF-16 surrogate " + CodePointName(c) + " stands alone");
      }
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      at += 2;
    }
    AppendUtf8Char(c, utf8);
    place.Pass(c);
  }
  if (at < bytes.size()) RefuseUtf16(place, "the file ends in the middle of a UTF-16 character");
}

void AppendUtf16(std::string_view utf8, Utf16Order order, std::string* bytes) {
  for (size_t at = 0; at < utf8.size();) {
    Utf8Char c = DecodeUtf8Char(utf8, at);
    at += c.length;
    if (c.code_point < 0x10000) {
      AppendUnit(static_cast<char16_t>(c.code_point), order, bytes);
      continue;
    }
    char32_t v = c.code_point - 0x10000;
    AppendUnit(static_cast<char16_t>(0xD800 + (v >> 10)), order, bytes);
    AppendUnit(static_cast<char16_t>(0xDC00 + (v & 0x3FF)), order, bytes);
  }
}

}  // namespace keldrix
