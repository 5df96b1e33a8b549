#include "formats/listing_layout.h"

#include <algorithm>
#include <limits>

#include "platform/cp437.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr char kBoxTopLeft = '\xDA';
constexpr char kBoxTopRight = '\xBF';
constexpr char kBoxDash = '\xC4';

// Each label stands at the first column of its field. A text column is a
// box over its width, named in its middle, or at its start where it is the
// last column (the line's end).
std::string BuildHeaderLine() {
  std::string header;
  for (const ListingColumn& c : kListingColumns) {
    header.resize(c.first - 1, ' ');
    if (c.kind != ColumnKind::kText) {
      header += c.label;
      continue;
    }
    std::string name = " " + std::string(c.label) + " ";
    size_t dashes = c.width() - 2 - name.size();
    size_t before = &c == &kFilePathCol ? 0 : dashes / 2;
    header += kBoxTopLeft + std::string(before, kBoxDash) + name +
              std::string(dashes - before, kBoxDash) + kBoxTopRight;
  }
  return header;
}

std::string Number(size_t value) { return LongToStr(static_cast<int32_t>(value)); }

int DecimalDigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

const std::string& ListingHeaderLine() {
  static const std::string header = BuildHeaderLine();
  return header;
}

std::optional<int32_t> ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  // The magnitude may reach 2^31 for the most negative value.
  const int64_t limit =
      static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = base == 10 ? DecimalDigitValue(text[i]) : HexDigitValue(text[i]);
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    if (value > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::string FaultDetail(size_t line_number, const LineFault& fault) {
  std::string detail;
  if (line_number != 0) detail = "line " + Number(line_number);
  if (!fault.where.empty()) detail += (detail.empty() ? "" : ", ") + fault.where;
  return detail + (detail.empty() ? "" : ": ") + fault.what;
}

std::string ColumnsText(std::string_view label, size_t column, size_t width) {
  std::string text = std::string(label) + " (column";
  if (width == 1) return text + " " + Number(column) + ")";
  return text + "s " + Number(column) + "-" + Number(column + width - 1) + ")";
}

std::string CharacterText(char c) {
  auto byte = static_cast<uint8_t>(c);
  std::string invisible = InvisibleByteText(byte);
  if (!invisible.empty()) return invisible;
  if (byte < 0x20 || byte == 0x7F) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("the byte 0x") + kHex[byte >> 4] + kHex[byte & 0xF];
  }
  return std::string("a '") + c + "'";
}

namespace {

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// What a field that is no number held: a tab where the sysop saw blanks, the
// end of the line, a number between blanks, or the text itself.
std::string NoNumberText(std::string_view line, std::string_view typed, size_t column) {
  // A tab or a no-break space shows as a blank where the number stands.
  for (size_t i = 0; i < typed.size(); ++i) {
    std::string invisible = InvisibleByteText(static_cast<uint8_t>(typed[i]));
    if (!invisible.empty()) return invisible + " at column " + Number(column + i);
  }
  if (typed.empty()) {
    if (line.empty()) return "the line is empty";
    return "the line ends at column " + Number(line.size());
  }
  std::string text = "'" + std::string(typed) + "' is no number";
  // A number reads with blanks on its left or on its right, not on both.
  std::string number = Trimmed(typed);
  if (typed.front() == ' ' && typed.back() == ' ' && ParseNumber(number)) {
    text += ", blanks on both sides of " + number;
  }
  return text;
}

// The field text before ParseField edits it: what the sysop typed.
std::string_view FieldText(std::string_view line, size_t column, size_t width) {
  if (column > line.size()) return {};
  return line.substr(column - 1, width);
}

// The number in the field, or nothing when it is no number; the field's
// trailing blanks become leading zeros in the line.
std::optional<int32_t> ReadFieldNumber(std::string& line, size_t column, size_t width) {
  size_t first = column - 1;
  size_t last = first + width - 1;
  if (last < line.size()) {
    // Each trailing blank is taken out at the field's end and a "0" put in
    // at its start: the field's text moves right, the rest of the line stays.
    size_t blanks = 0;
    while (blanks < width && line[last - blanks] == ' ') ++blanks;
    if (blanks > 0) {
      std::copy_backward(line.begin() + static_cast<std::ptrdiff_t>(first),
                         line.begin() + static_cast<std::ptrdiff_t>(last + 1 - blanks),
                         line.begin() + static_cast<std::ptrdiff_t>(last + 1));
      std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(first), blanks, '0');
    }
  }
  std::string_view field;
  if (first < line.size()) field = std::string_view(line).substr(first, width);
  return ParseNumber(field);
}

// The signed value of the field; a field that is no number ends the run.
// `*typed` receives the field as it stood before its blanks became zeros.
int32_t ReadFieldOrStop(std::string& line, size_t column, size_t width, std::string_view label,
                        size_t line_number, std::string* typed) {
  typed->assign(FieldText(line, column, width));
  std::optional<int32_t> value = ReadFieldNumber(line, column, width);
  if (!value) {
    LineFault fault{label.empty() ? std::string() : ColumnsText(label, column, width),
                    NoNumberText(line, *typed, column)};
    FatalError(std::string(kUnusableListingMessage), FaultDetail(line_number, fault));
  }
  return *value;
}

}  // namespace

uint16_t ParseField(std::string& line, size_t column, size_t width, std::string_view label,
                    size_t line_number) {
  std::string typed;
  int32_t value = ReadFieldOrStop(line, column, width, label, line_number, &typed);
  return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF);
}

std::string ColumnFaultText(std::string_view line, const NumberColumn& c) {
  std::optional<int32_t> number = FieldNumber(line, c.column, c.width);
  std::string_view typed = FieldText(line, c.column, c.width);
  if (!number) return NoNumberText(line, typed, c.column);
  std::string what = Trimmed(typed);
  what += *number < 0 ? " is less than 0" : " is more than " + Number(c.max);
  return what;
}

uint16_t ParseColumn(std::string_view line, const NumberColumn& c, size_t line_number) {
  if (std::optional<uint16_t> value = ColumnNumber(line, c)) return *value;
  // The texts of a refusal are made only for a field at fault.
  FatalError(std::string(kUnusableListingMessage),
             FaultDetail(line_number,
                         {ColumnsText(c.label, c.column, c.width), ColumnFaultText(line, c)}));
}

}  // namespace keldrix
