// The two encodings of a listing: code page 437, as DOS editors and the
// board's own tools read it, or UTF-8, as today's editors write it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keldrix {

struct ListingEncoding {
  bool utf8 = false;
  // A UTF-8 listing that begins with the byte-order mark EF BB BF.
  bool byte_order_mark = false;

  static ListingEncoding Cp437() { return {}; }
  static ListingEncoding Utf8() { return {true, false}; }
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The bytes a UTF-8 line may take: 255 characters of at most four bytes.
constexpr size_t kMaxUtf8LineBytes = 4 * 255;

// Tells the encoding from the first line of a listing as it stands in the
// file: UTF-8 when it begins with the byte-order mark, or when it is
// well-formed UTF-8 holding the header's box characters. `cut` says that
// the line was cut after kMaxUtf8LineBytes bytes, so that its last
// character may be incomplete.
ListingEncoding DetectListingEncoding(std::string_view first_line, bool cut);

// Appends the UTF-8 text of a line of code page 437 bytes: every byte as
// the character its glyph shows, 0x01 to 0x1F and 0x7F included, so that
// nothing in a line ends or breaks it; 0x00 stays U+0000.
void AppendUtf8Line(std::string_view line, std::string* utf8);

// Sets `line` to the code page 437 bytes of a UTF-8 line of the listing, cut
// to 255 characters. A character that code page 437 lacks, and bytes that are
// no UTF-8, end the run through FatalError naming the line (counted from 1,
// the header being line 1), the column and what stands there.
void DecodeUtf8Line(std::string_view utf8, size_t line_number, std::string* line);

}  // namespace keldrix
