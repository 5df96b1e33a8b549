// The encodings of a listing: code page 437, as DOS editors and the board's
// own tools read it, UTF-8, as today's editors write it, or UTF-16 with its
// byte-order mark, as Windows Notepad saves "Unicode".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keldrix {

// The byte order of a UTF-16 listing; kNone for every other listing.
enum class Utf16Order : uint8_t { kNone, kLittleEndian, kBigEndian };

struct ListingEncoding {
  // The lines are UTF-8 text: as the file holds them, or as they come out of
  // UTF-16.
  bool utf8 = false;
  // The file begins with a byte-order mark (EF BB BF, or that of its UTF-16).
  bool byte_order_mark = false;
  Utf16Order utf16 = Utf16Order::kNone;

  static ListingEncoding Cp437() { return {}; }
  static ListingEncoding Utf8() { return {true, false, Utf16Order::kNone}; }
  static ListingEncoding Utf16(Utf16Order order) { return {true, true, order}; }
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// The bytes a UTF-8 line may take: 255 characters of at most four bytes.
constexpr size_t kMaxUtf8LineBytes = 4 * 255;

// The byte order that the UTF-16 byte-order mark at the start of a file
// tells; kNone when it starts with none.
Utf16Order Utf16OrderOf(std::string_view start);

// Tells the encoding of a listing from its bytes (up to its Ctrl-Z): UTF-16
// when it begins with a UTF-16 byte-order mark; UTF-8 when it begins with
// the UTF-8 mark, or when the whole text is well-formed UTF-8 holding at
// least one character of more than one byte; code page 437 otherwise. A
// code page 437 text with a byte above 0x7F is almost never well-formed UTF-8.
ListingEncoding DetectListingEncoding(std::string_view text);

// Appends the UTF-8 text of a line of code page 437 bytes: every byte as
// the character its glyph shows, 0x01 to 0x1F and 0x7F included, so that
// nothing in a line ends or breaks it; 0x00 stays U+0000.
void AppendUtf8Line(std::string_view line, std::string* utf8);

// Sets `line` to the code page 437 bytes of a UTF-8 line of the listing, cut
// to 255 characters. A character that code page 437 lacks, and bytes that are
// no UTF-8, end the run through FatalError naming the line (counted from 1,
// the header being line 1), the column and what stands there.
void DecodeUtf8Line(std::string_view utf8, size_t line_number, std::string* line);

// Refuses, through FatalError naming the line and column of the first
// sign, UTF-8 text that shows code page 437 as an editor that took it for
// Latin-1 or Windows-1252 re-saved it: the header's box characters as Ú, Ä
// and ¿, runs of Ä, Ã or Â before a character of U+0080 to U+00BF (text
// encoded twice), or a control character of U+0080 to U+009F (a letter of
// code page 437 taken for one). So is U+FFFD, which an editor that took code
// page 437 for UTF-8 put for each letter it could not read.
void RefuseMisreadCp437(std::string_view utf8);

// Refuses, through FatalError naming line 1, text of bytes that starts as
// UTF-16 without a byte-order mark does (iconv -t UTF-16LE writes none):
// every second byte of its first characters a NUL, which no line of code
// page 437 holds. Read as bytes, each line would be named for a NUL byte.
void RefuseUtf16WithoutMark(std::string_view text);

// The byte that stands for MAKE's box characters ┌ ─ ┐ in a header of
// bytes that is MAKE's but for them, each replaced by a byte of ASCII: the
// '?' an editor that saves in a code page without box characters
// (Windows-1252, Latin-1) puts for each character it lacks. 0 for any
// other header.
char BoxReplacementOf(std::string_view header);

// Refuses, through FatalError naming the line and column of its first byte
// above 0x7F, text of bytes whose header is MAKE's with an ASCII byte ('?')
// for each box character: an editor saved the listing in a code page that
// lacks them (Windows-1252, Latin-1), and the letters of the names and paths
// are that code page's, not 437's. Such a text of ASCII alone lost nothing.
void RefuseTextOfAnotherCodePage(std::string_view text);

// Refuses, through FatalError naming the line and column of its first byte
// above 0x7F, text read as UTF-8 for the byte-order mark before it whose
// header is MAKE's in code page 437: an editor put the mark in front and
// kept the bytes, and no letter above 0x7F reads as meant. Such a text of
// ASCII alone lost nothing.
void RefuseCp437BehindUtf8Mark(std::string_view text);

// Where code page 437 text holds UTF-8 of a character code page 437 has
// (Ü typed in UTF-8 stands as ├£): the first such character, when every
// byte above 0x7F of the text reads as UTF-8; nothing otherwise.
struct Utf8InCp437 {
  size_t offset = 0;
  size_t length = 0;  // of its UTF-8 bytes
  uint8_t meant = 0;  // the code page 437 byte of that character
};
std::optional<Utf8InCp437> FindUtf8InCp437(std::string_view text);

// Sets `utf8` to the UTF-8 text of UTF-16 bytes in `order` (the mark left
// out). A lone surrogate, and an odd byte at the end, end the run through
// FatalError naming the line and the column.
void DecodeUtf16(std::string_view bytes, Utf16Order order, std::string* utf8);

// Appends the UTF-16 bytes in `order` of well-formed UTF-8 text.
void AppendUtf16(std::string_view utf8, Utf16Order order, std::string* bytes);

}  // namespace keldrix
