// The fixed-column layout of the area listing: the header line, the UNUSED
// texts, the separator columns, and the two routines that build and read fields.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "formats/listing_columns.h"
#include "util/text.h"

namespace keldrix {

// The header line, 225 characters of code page 437.
const std::string& ListingHeaderLine();

constexpr std::string_view kUnusedText = "---------------[ UNUSED ]---------------";
// The UNUSED line's FilePath column, RaPath, is at least this wide.
constexpr size_t kUnusedPathWidth = 15;

constexpr size_t kMaxAreaLineLength = kFilePathCol.last;
constexpr size_t kFilePathColumn = kFilePathCol.first;

// A listing line being built field by field in a buffer of its own, kept to
// the 255 characters a line may have; cleared, it builds the next line in
// the same buffer.
class LineBuilder {
 public:
  // Starts a line anew.
  void Clear() {
    std::fill_n(text_.begin(), size_, ' ');
    size_ = 0;
  }
  // Appends the value padded to `width` (a longer value is written whole),
  // then `blanks_after` blanks; what goes past 255 characters is cut.
  void AppendField(std::string_view value, size_t width, size_t blanks_after, bool right_aligned) {
    size_t pad = value.size() < width ? width - value.size() : 0;
    if (right_aligned) AppendBlanks(pad);
    AppendText(value);
    if (!right_aligned) AppendBlanks(pad);
    AppendBlanks(blanks_after);
  }
  // Appends the decimal digits of `value` as AppendField appends a text.
  void AppendNumber(unsigned value, size_t width, size_t blanks_after, bool right_aligned) {
    size_t count = DigitCount(value);
    size_t field = std::max(width, count);
    if (field > kCapacity - size_) {
      char digits[kMaxDigitCount];
      WriteDigitsBefore(digits + count, value);
      AppendField(std::string_view(digits, count), width, blanks_after, right_aligned);
      return;
    }
    WriteDigitsBefore(text_.data() + size_ + (right_aligned ? field : count), value);
    size_ += field;
    AppendBlanks(blanks_after);
  }
  // Appends one character, then `blanks_after` blanks.
  void AppendCharacter(char c, size_t blanks_after) {
    if (size_ < kCapacity) text_[size_++] = c;
    AppendBlanks(blanks_after);
  }
  std::string Text() const { return std::string(View()); }
  // The line built, valid until the next Clear or AppendField.
  std::string_view View() const { return std::string_view(text_.data(), size_); }

 private:
  static constexpr size_t kCapacity = 255;

  void AppendText(std::string_view text) {
    size_t count = std::min(text.size(), kCapacity - size_);
    std::copy_n(text.data(), count, text_.data() + size_);
    size_ += count;
  }
  // The buffer starts blank and every place is written at most once, so a
  // blank needs no writing.
  void AppendBlanks(size_t count) { size_ += std::min(count, kCapacity - size_); }

  std::array<char, kCapacity> text_ = FilledWithBlanks();
  size_t size_ = 0;

  static constexpr std::array<char, kCapacity> FilledWithBlanks() {
    std::array<char, kCapacity> blanks{};
    blanks.fill(' ');
    return blanks;
  }
};

// The numeric text rules: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits, and nothing after them; the value
// must fit a signed 32-bit number.
std::optional<int32_t> ParseNumber(std::string_view text);

// What the listing file holds of a line it gave cut to 255 characters: its
// columns, and those up to its last character that is no blank. Zero for a
// line given whole.
struct CutLine {
  size_t columns = 0;
  size_t text_columns = 0;
};

// Where a fault in a listing line is and what was found there, for the
// second row of a refusal: "DLsec (columns 61-65)" and "65536 is more than
// 65535"; `where` is empty when the fault belongs to no one column.
struct LineFault {
  std::string where;
  std::string what;
};

// The second row of a refusal: "line 7, column 46: ..." or "line 12: ...";
// without the line part when `line_number` is 0 (not known).
std::string FaultDetail(size_t line_number, const LineFault& fault);
// "DLsec (columns 61-65)", or "9 (column 147)" for a field of one column.
std::string ColumnsText(std::string_view label, size_t column, size_t width);
// The character as a sysop would look for it: a 'x', a tab, the byte 0x1A.
std::string CharacterText(char c);

// A numeric column of an area line: the label over it in the header line,
// where it stands, and the largest value its field in the record holds.
struct NumberColumn {
  std::string_view label;
  size_t column;
  size_t width;
  uint16_t max;
};

constexpr uint16_t kMaxByte = 0xFF;
constexpr uint16_t kMaxWord = 0xFFFF;

// The first row of the refusal of a field that is no number or does not fit its field.
constexpr std::string_view kUnusableListingMessage = "the supplied file is incorrect and unusable!";

// Reads the number in `width` columns from `column` (counted from 1). Blanks
// at the field's end are first turned into leading zeros in the line itself.
// A field that is no number ends the run through FatalError, whose detail
// row names the line, the field by `label` and what the field held.
uint16_t ParseField(std::string& line, size_t column, size_t width, std::string_view label = {},
                    size_t line_number = 0);
// The value of the decimal digits from `p` to `end`; nothing when another
// character is among them.
[[gnu::always_inline]] inline std::optional<int32_t> DecimalValue(const char* p, const char* end) {
  int64_t value = 0;
  for (; p < end; ++p) {
    unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) return std::nullopt;
    value = value * 10 + digit;
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

// The number ParseField reads in `width` columns from `column`, without
// editing the line: the field's trailing blanks are taken as leading zeros.
// Nothing when the field is no number. Inline, so that a column whose
// place is known where it is read is read without a call.
[[gnu::always_inline]] inline std::optional<int32_t> FieldNumber(std::string_view line,
                                                                 size_t column, size_t width) {
  size_t first = column - 1;
  // A field the line does not hold whole has no blanks to turn.
  if (first + width > line.size()) {
    return ParseNumber(first < line.size() ? line.substr(first) : std::string_view());
  }
  const char* start = line.data() + first;
  const char* end = start + width;
  while (end > start && end[-1] == ' ') --end;
  // Trailing blanks taken as leading zeros leave decimal digits only
  // before them, a blank field a zero.
  if (end < start + width) return DecimalValue(start, end);
  // The field as it stands: most are decimal digits behind blanks, read
  // from the last column back; nine digits fit a signed 32-bit number.
  if (width <= 9) {
    int32_t value = 0;
    int32_t place = 1;
    const char* p = end;
    for (unsigned digit;
         p > start && (digit = static_cast<unsigned char>(p[-1]) - unsigned{'0'}) <= 9; --p) {
      value += static_cast<int32_t>(digit) * place;
      place *= 10;
    }
    while (p > start && p[-1] == ' ') --p;
    if (p == start) return value;
  }
  return ParseNumber(std::string_view(start, width));
}

// The value of a numeric column as ParseField reads it, without editing the
// line; nothing when the field is no number, or its value is below 0 or
// above the column's max: a number that does not fit its field is never
// stored cut to its low bits.
[[gnu::always_inline]] inline std::optional<uint16_t> ColumnNumber(std::string_view line,
                                                                   const NumberColumn& column) {
  std::optional<int32_t> number = FieldNumber(line, column.column, column.width);
  if (!number || *number < 0 || *number > column.max) return std::nullopt;
  return static_cast<uint16_t>(*number);
}
// What a numeric column ColumnNumber refuses holds: "'x ' is no number",
// "65536 is more than 65535".
std::string ColumnFaultText(std::string_view line, const NumberColumn& column);
// Reads a numeric column as ColumnNumber does; a field it refuses ends the
// run through FatalError, whose detail row names the line, the field and
// what it held.
uint16_t ParseColumn(std::string_view line, const NumberColumn& column, size_t line_number);

}  // namespace keldrix
