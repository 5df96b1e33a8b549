#include "formats/area_line.h"

#include <charconv>
#include <iterator>
#include <optional>

#include "formats/listing_layout.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr uint8_t kMaxArcType = 10;

// The column as the numeric column of ParseColumn.
constexpr NumberColumn NumberColumnOf(const ListingColumn& c) {
  return {c.label, c.first, c.width(), c.max()};
}

unsigned FieldValue(const AreaRecord& record, const ListingColumn& c, bool de_flag) {
  size_t offset = c.OffsetWith(de_flag);
  return c.kind == ColumnKind::kByte ? record.Byte(offset) : record.Word(offset);
}

void StoreValue(AreaRecord& record, const ListingColumn& c, bool de_flag, uint16_t value) {
  size_t offset = c.OffsetWith(de_flag);
  if (c.kind == ColumnKind::kByte) {
    record.SetByte(offset, static_cast<uint8_t>(value));
  } else {
    record.SetWord(offset, value);
  }
}

// The digits of a value, made in place as LongToStr would give them.
struct Digits {
  explicit Digits(unsigned value) {
    size = static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text);
  }
  std::string_view View() const { return std::string_view(text, size); }
  char text[16];
  size_t size;
};

const char* YesNo(bool yes) { return yes ? "Y" : "N"; }

bool IsYes(std::string_view line, size_t column) {
  return column <= line.size() && UpperCase(line.substr(column - 1, 1)) == "Y";
}

std::string_view Columns(std::string_view line, size_t column, size_t width) {
  if (column > line.size()) return {};
  return line.substr(column - 1, width);
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string ConvertName(std::string_view name) {
  std::string converted = UpperCase(name);
  for (char& c : converted) {
    if (c == 'A') {
      c = '\x92';
    } else if (c == 'I') {
      c = 'i';
    } else if (c == 'O') {
      c = '0';
    }
  }
  return converted;
}

std::string AreaNumMessage(std::string_view area_num_text, std::string_view rest) {
  return "Area " + std::string(area_num_text) + std::string(rest);
}

// A blank column is archiver 0 (none). A name is compared upper-cased and
// without trailing blanks, so a name of one or two characters, written with
// blanks after it, comes back as itself.
uint8_t LookUpArchiver(std::string_view line, const DecodeOptions& options,
                       std::string_view area_num_text) {
  std::string typed(Columns(line, kArcCol.first, kArcCol.width()));
  std::string text = UpperCase(WithoutTrailingBlanks(typed));
  if (text.empty()) return 0;
  for (uint8_t i = 0; i < kMaxArcType; ++i) {
    if (text == UpperCase(WithoutTrailingBlanks((*options.archivers)[i]))) {
      return static_cast<uint8_t>(i + 1);
    }
  }
  LineFault fault{ColumnsText(kArcCol.label, kArcCol.first, kArcCol.width()),
                  "'" + typed + "' names no archiver of CONFIG.RA"};
  FatalError(AreaNumMessage(area_num_text, " contains a invalid Archive-Type!"),
             FaultDetail(options.line_number, fault));
}

// The first separator column that holds no blank, with what it holds; a
// tab before it is named instead, since a tab is what moved the columns.
std::optional<LineFault> SeparatorFault(std::string_view line) {
  for (uint8_t column : kSeparatorColumns) {
    if (column <= line.size() && line[column - 1] == ' ') continue;
    size_t tab = line.substr(0, column).find('\t');
    if (tab != std::string_view::npos) {
      return LineFault{
          {}, CharacterText('\t') + " at column " + LongToStr(static_cast<int32_t>(tab + 1))};
    }
    if (column > line.size()) {
      return LineFault{{},
                       "the line ends at column " + LongToStr(static_cast<int32_t>(line.size())) +
                           ", an area line reaches at least column " +
                           LongToStr(kSeparatorColumns.back())};
    }
    return LineFault{"column " + LongToStr(column),
                     CharacterText(line[column - 1]) + " where a blank belongs"};
  }
  return std::nullopt;
}

// A field of an area line as the shift test sees it: where it stands, and
// whether it holds a number.
struct LayoutField {
  std::string_view label;
  size_t column;
  size_t width;
  bool number;
};

// Every column but the last, FilePath, which runs on to the line's end.
std::vector<LayoutField> LayoutFields() {
  std::vector<LayoutField> fields;
  for (const ListingColumn& c : kListingColumns) {
    if (&c == &kFilePathCol) break;
    std::string_view label = c.kind == ColumnKind::kFlag ? "the attributes" : c.label;
    fields.push_back({label, c.first, c.width(), c.IsNumeric()});
  }
  return fields;
}

bool BlankAt(std::string_view line, size_t column) {
  return column >= 1 && column <= line.size() && line[column - 1] == ' ';
}

// Whether, from separator `first` on, every separator stands blank and
// every number stands whole `shift` columns off its place.
bool MatchesShifted(std::string_view line, size_t first, int shift,
                    const std::vector<LayoutField>& fields) {
  for (size_t j = first; j < kSeparatorColumns.size(); ++j) {
    if (!BlankAt(line, static_cast<size_t>(static_cast<int>(kSeparatorColumns[j]) + shift))) {
      return false;
    }
  }
  for (const LayoutField& f : fields) {
    if (!f.number || f.column < kSeparatorColumns[first]) continue;
    size_t column = static_cast<size_t>(static_cast<int>(f.column) + shift);
    if (column + f.width - 1 > line.size()) return false;
    if (!ParseNumber(line.substr(column - 1, f.width))) return false;
  }
  return true;
}

// A line whose columns stand 1 to 3 places off from some column on: a name
// or a number typed a character too long or too short. The shift starts
// at the first separator from which the shifted layout holds while the
// separators before it stand in place.
std::optional<LineFault> ShiftedColumnsFault(std::string_view line) {
  static const std::vector<LayoutField> fields = LayoutFields();
  size_t in_place = 0;
  while (in_place < kSeparatorColumns.size() && BlankAt(line, kSeparatorColumns[in_place])) {
    ++in_place;
  }
  // Two separators off their place are no evidence of a shift yet.
  if (in_place + 3 > kSeparatorColumns.size()) return std::nullopt;
  for (int shift : {1, -1, 2, -2, 3, -3}) {
    size_t first = in_place;
    if (!MatchesShifted(line, first, shift, fields)) continue;
    // The columns may stand off before the first separator that shows it,
    // where the blanks of a name or a number still fall on blanks; A#
    // itself stays.
    while (first > 1 && MatchesShifted(line, first - 1, shift, fields)) --first;
    size_t column = kSeparatorColumns[first];
    std::string_view label = "A#";
    for (const LayoutField& f : fields) {
      if (f.column + f.width <= column) label = f.label;
    }
    unsigned places = static_cast<unsigned>(shift < 0 ? -shift : shift);
    std::string count = LongToStr(static_cast<int32_t>(places));
    std::string characters = places == 1 ? " character" : " characters";
    return LineFault{{},
                     "from column " + LongToStr(column) + " on, the columns stand " + count +
                         (shift > 0 ? " to the right: " : " to the left: ") + std::string(label) +
                         " is " + count + characters + (shift > 0 ? " too long?" : " too short?")};
  }
  return std::nullopt;
}

// The bytes that end a line or the listing when read back, and NUL and the
// tab, which the import refuses. A UTF-8 listing writes CR, LF, Ctrl-Z and
// the tab as their glyphs.
bool BreaksLine(char c, bool utf8_listing) {
  if (c == '\0') return true;
  return !utf8_listing && (c == '\n' || c == '\r' || c == '\x1A' || c == '\t');
}

// A text column the export writes: its label, where it starts and its width.
void AddTextFaults(std::vector<LineFault>& faults, std::string_view label, size_t column,
                   size_t width, std::string_view text, bool utf8_listing) {
  std::string where = ColumnsText(label, column, width);
  if (text.size() > width) {
    faults.push_back({where, "'" + std::string(text) + "' is too wide for its column"});
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (!BreaksLine(text[i], utf8_listing)) continue;
    faults.push_back({where, CharacterText(text[i]) + " at column " +
                                 LongToStr(static_cast<int32_t>(column + i)) + " breaks the line"});
  }
}

std::string_view ArcText(const AreaRecord& record, const Archivers& archivers) {
  uint8_t arc_type = record.Byte(area::kArcType);
  if (arc_type >= 1 && arc_type <= kMaxArcType) return archivers[arc_type - 1];
  return "   ";
}

// Appends the fields of the record column by column, with `path` in the
// last column at a width of `path_width`.
void AppendColumns(LineBuilder& line, const AreaRecord& record, const Archivers& archivers,
                   bool de_flag, std::string_view path, size_t path_width) {
  for (size_t i = 0; i < std::size(kListingColumns); ++i) {
    const ListingColumn& c = kListingColumns[i];
    // The blanks up to the next column; a value wider than its column moves them on.
    size_t after =
        i + 1 < std::size(kListingColumns) ? kListingColumns[i + 1].first - c.last - 1 : 0;
    switch (c.kind) {
      case ColumnKind::kNumber:
        line.AppendField(Digits(record.Word(c.offset)).View(), c.width(), after, false);
        break;
      case ColumnKind::kWord:
      case ColumnKind::kByte:
        line.AppendField(Digits(FieldValue(record, c, de_flag)).View(), c.width(), after, true);
        break;
      case ColumnKind::kFlag:
        line.AppendField(YesNo(record.Byte(c.offset) & c.bit), 1, after, false);
        break;
      case ColumnKind::kArchiver:
        line.AppendField(ArcText(record, archivers), c.width(), after, false);
        break;
      case ColumnKind::kText:
        if (&c == &kFilePathCol) {
          line.AppendField(path, path_width, after, false);
        } else {
          line.AppendField(record.String(c.offset), c.width(), after, false);
        }
        break;
    }
  }
}

}  // namespace

std::string BuildAreaLine(const AreaRecord& record, const Archivers& archivers, bool de_flag) {
  LineBuilder line;
  std::string path = record.String(area::kFilePath);
  // The last column is as wide as its text.
  AppendColumns(line, record, archivers, de_flag, path, path.size());
  return line.Text();
}

std::string BuildUnusedLine(uint16_t number, std::string_view ra_path) {
  AreaRecord unused;
  unused.SetWord(area::kAreaNum, number);
  unused.SetString(area::kAreaName, kUnusedText);
  unused.SetByte(area::kAttrib, area::kNewFileScan | area::kDupeScan | area::kLongDescriptions |
                                    area::kScanUploads);
  unused.SetByte(area::kArcType, 1);
  Archivers zip;
  zip[0] = "ZIP";
  LineBuilder line;
  AppendColumns(line, unused, zip, false, ra_path, kUnusedPathWidth);
  return line.Text();
}

bool IsUnusedLine(std::string_view line) {
  return Columns(line, kAreaNameCol.first, kUnusedText.size()) == kUnusedText;
}

std::vector<LineFault> AreaLineFaults(const AreaRecord& record, const Archivers& archivers,
                                      bool utf8_listing) {
  std::vector<LineFault> faults;
  for (const ListingColumn& c : kListingColumns) {
    switch (c.kind) {
      case ColumnKind::kWord:
      case ColumnKind::kByte: {
        // The flag bytes always fit.
        if (c.de_flag) break;
        Digits digits(FieldValue(record, c, false));
        if (digits.size <= c.width()) break;
        faults.push_back({ColumnsText(c.label, c.first, c.width()),
                          std::string(digits.View()) + " is too wide for its column"});
        break;
      }
      case ColumnKind::kText:
        AddTextFaults(faults, c.label, c.first, area::kStringCapacity, record.String(c.offset),
                      utf8_listing);
        break;
      case ColumnKind::kArchiver:
        AddTextFaults(faults, c.label, c.first, c.width(), ArcText(record, archivers),
                      utf8_listing);
        break;
      default:
        break;
    }
  }
  return faults;
}

bool IsAreaOrUnusedLine(std::string_view line) {
  std::string_view typed =
      WithoutTrailingBlanks(Columns(line, kAreaNumCol.first, kAreaNumCol.width()));
  if (typed.empty() || !ParseNumber(typed)) return false;
  if (IsUnusedLine(line)) return true;
  return !SeparatorFault(line) && line.size() <= kMaxAreaLineLength &&
         line.find('\0') == std::string_view::npos;
}

std::string NotAscendingText(uint16_t number, uint16_t previous) {
  return LongToStr(number) + " is not above " + LongToStr(previous) +
         ", the number of the line before";
}

void CheckAreaLineLayout(std::string_view line, std::string_view area_num_text,
                         size_t line_number) {
  // Made only for a line at fault.
  auto message = [&] { return AreaNumMessage(area_num_text, " is not correctly cfg'd!"); };
  if (std::optional<LineFault> fault = SeparatorFault(line)) {
    // A tab is named as such; a line typed a character off is named so.
    if (line.find('\t') == std::string_view::npos) {
      if (std::optional<LineFault> shifted = ShiftedColumnsFault(line)) fault = shifted;
    }
    FatalError(message(), FaultDetail(line_number, *fault));
  }
  // A NUL byte is no character of a name or a path: such a line was not
  // written by an editor.
  size_t nul = line.find('\0');
  if (nul != std::string_view::npos) {
    LineFault fault{"column " + LongToStr(static_cast<int32_t>(nul + 1)),
                    CharacterText(0) + ", which no name or path holds"};
    FatalError(message(), FaultDetail(line_number, fault));
  }
  if (line.size() > kMaxAreaLineLength) {
    LineFault fault{ColumnsText("FilePath", kFilePathColumn, area::kStringCapacity),
                    "the line goes on to column " + LongToStr(static_cast<int32_t>(line.size()))};
    FatalError("Path-length exceeded! (RA-limit)", FaultDetail(line_number, fault));
  }
}

void CheckNoTab(size_t tab_column, std::string_view area_num_text, size_t line_number) {
  if (tab_column == 0) return;
  FatalError(AreaNumMessage(area_num_text, " is not correctly cfg'd!"),
             FaultDetail(line_number, {{},
                                       CharacterText('\t') + " at column " +
                                           LongToStr(static_cast<int32_t>(tab_column))}));
}

std::string DecodeAreaLine(std::string& line, AreaRecord& record, const DecodeOptions& options,
                           std::string_view area_num_text) {
  std::string path;
  for (const ListingColumn& c : kListingColumns) {
    switch (c.kind) {
      case ColumnKind::kNumber:
        break;
      case ColumnKind::kWord:
      case ColumnKind::kByte:
        StoreValue(record, c, options.de_flag,
                   ParseColumn(line, NumberColumnOf(c), options.line_number));
        break;
      case ColumnKind::kFlag: {
        // The bits of a byte that no column carries keep what the record held.
        uint8_t byte = record.Byte(c.offset) & static_cast<uint8_t>(~c.bit);
        if (IsYes(line, c.first)) byte |= c.bit;
        record.SetByte(c.offset, byte);
        break;
      }
      case ColumnKind::kArchiver:
        record.SetByte(c.offset, LookUpArchiver(line, options, area_num_text));
        break;
      case ColumnKind::kText: {
        std::string text(WithoutTrailingBlanks(Columns(line, c.first, area::kStringCapacity)));
        if (&c == &kAreaNameCol) {
          record.SetString(c.offset, options.conversion_mode ? ConvertName(text) : text);
          break;
        }
        // A DOS name never ends in a blank: blanks behind the path are padding.
        path = UpperCase(text);
        if (!path.empty() && path.back() == '\\') path.pop_back();
        break;
      }
    }
  }
  return path;
}

void LayListingFields(const AreaRecord& fields, AreaRecord& record, bool de_flag) {
  for (const ListingColumn& c : kListingColumns) {
    size_t offset = c.OffsetWith(de_flag);
    switch (c.kind) {
      case ColumnKind::kNumber:
        break;
      case ColumnKind::kWord:
        record.SetWord(offset, fields.Word(offset));
        break;
      case ColumnKind::kByte:
      case ColumnKind::kArchiver:
        record.SetByte(offset, fields.Byte(offset));
        break;
      case ColumnKind::kFlag: {
        uint8_t byte = record.Byte(offset) & static_cast<uint8_t>(~c.bit);
        record.SetByte(offset, byte | (fields.Byte(offset) & c.bit));
        break;
      }
      case ColumnKind::kText:
        // FilePath is stored from the path of the line's check.
        if (&c != &kFilePathCol) record.SetString(offset, fields.String(offset));
        break;
    }
  }
}

void StoreFilePath(AreaRecord& record, std::string_view path) {
  std::string stored(path);
  if (stored.size() < area::kStringCapacity) stored += '\\';
  record.SetString(area::kFilePath, stored);
}

}  // namespace keldrix
