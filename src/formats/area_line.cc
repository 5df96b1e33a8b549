#include "formats/area_line.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "formats/listing_layout.h"
#include "platform/dos_name.h"
#include "util/little_endian.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr uint8_t kMaxArcType = 10;

// Eight bytes of a text as one number, the first byte lowest, and back.
uint64_t LoadLittleEndian(const void* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

void StoreLittleEndian(uint64_t word, void* bytes) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(bytes, &word, sizeof word);
}

// The lowest `count` bytes of a word set, all eight from 8 on.
uint64_t LowBytes(size_t count) {
  return count >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
}

// Upper-cases the ASCII letters of eight bytes at once, as FoldCase each of them.
uint64_t FoldCaseOfWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  uint64_t low = word & (kOnes * 0x7F);
  uint64_t from_a = low + kOnes * (0x80 - 'a');      // bit 7 where the byte is 'a' or above
  uint64_t past_z = low + kOnes * (0x80 - 'z' - 1);  // bit 7 where it is above 'z'
  uint64_t lower = from_a & ~past_z & ~word & (kOnes * 0x80);
  // Bit 5 makes a letter lower-case.
  return word ^ (lower >> 2);
}

// The column as the numeric column of ParseColumn.
constexpr NumberColumn NumberColumnOf(const ListingColumn& c) {
  return {c.label, c.first, c.width(), c.max()};
}

unsigned FieldValue(const AreaRecord& record, const ListingColumn& c, bool de_flag) {
  size_t offset = c.OffsetWith(de_flag);
  return c.kind == ColumnKind::kByte ? record.Byte(offset) : record.Word(offset);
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

std::string_view Columns(std::string_view line, size_t column, size_t width) {
  if (column > line.size()) return {};
  return line.substr(column - 1, width);
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A name of a conversion sysop: upper-cased, with A, I and O turned into
// 0x92, i and 0, in place.
void ConvertName(char* name, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    char c = FoldCase(name[i]);
    if (c == 'A') {
      c = '\x92';
    } else if (c == 'I') {
      c = 'i';
    } else if (c == 'O') {
      c = '0';
    }
    name[i] = c;
  }
}

std::string AreaNumMessage(std::string_view area_num_text, std::string_view rest) {
  return "Area " + std::string(area_num_text) + std::string(rest);
}

AreaLineFault Fault(std::string message, size_t line_number, std::string what) {
  AreaLineFault fault;
  fault.message = std::move(message);
  fault.line_number = line_number;
  fault.what = std::move(what);
  return fault;
}

// A fault of an area line whose first row names the area.
AreaLineFault AreaFault(std::string_view area_num_text, std::string_view rest, size_t line_number,
                        std::string what) {
  return Fault(AreaNumMessage(area_num_text, rest), line_number, std::move(what));
}

AreaLineFault InColumns(AreaLineFault fault, const ListingColumn& c) {
  fault.label = c.label;
  fault.column = c.first;
  fault.width = c.width();
  return fault;
}

constexpr std::string_view kNotCfgd = " is not correctly cfg'd!";

// A blank column is archiver 0 (none). A name is compared upper-cased and
// without trailing blanks, so a name of one or two characters, written with
// blanks after it, comes back as itself; nothing for a name no archiver has.
std::optional<uint8_t> LookUpArchiver(std::string_view line, const Archivers* archivers) {
  std::string_view text = WithoutTrailingBlanks(Columns(line, kArcCol.first, kArcCol.width()));
  if (text.empty()) return 0;
  char first = FoldCase(text[0]);
  for (uint8_t i = 0; i < kMaxArcType; ++i) {
    const std::string& name = (*archivers)[i];
    // Most names differ from the text in their first character.
    if (name.empty() || FoldCase(name[0]) != first) continue;
    if (EqualsIgnoringCase(text, WithoutTrailingBlanks(name))) {
      return static_cast<uint8_t>(i + 1);
    }
  }
  return std::nullopt;
}

// 0xFF in the byte of each separator column, up to a whole word of eight
// columns past the last one.
constexpr size_t kSeparatorWords = (kSeparatorColumns.back() + 7) / 8;
using SeparatorBytes = std::array<uint8_t, 8 * kSeparatorWords>;
constexpr SeparatorBytes SeparatorMask() {
  SeparatorBytes mask{};
  for (uint8_t column : kSeparatorColumns) mask[column - 1] = 0xFF;
  return mask;
}
constexpr SeparatorBytes kSeparatorMask = SeparatorMask();

// Whether the line reaches beyond the last separator and holds a blank in
// each, as most lines do: eight columns are tested at once.
bool SeparatorsBlank(std::string_view line) {
  if (line.size() < kSeparatorMask.size()) {
    return line.size() >= kSeparatorColumns.back() &&
           std::all_of(kSeparatorColumns.begin(), kSeparatorColumns.end(),
                       [&](uint8_t column) { return line[column - 1] == ' '; });
  }
  constexpr uint64_t kBlanks = 0x2020202020202020;
  for (size_t at = 0; at < kSeparatorMask.size(); at += 8) {
    uint64_t columns, mask;
    std::memcpy(&columns, line.data() + at, 8);
    std::memcpy(&mask, kSeparatorMask.data() + at, 8);
    if ((columns & mask) != (kBlanks & mask)) return false;
  }
  return true;
}

// The first separator column that holds no blank, with what it holds; a
// tab before it is named instead, since a tab is what moved the columns.
// Only `column` and `what` of the fault are set.
std::optional<AreaLineFault> SeparatorFault(std::string_view line) {
  if (SeparatorsBlank(line)) return std::nullopt;
  auto blank = [&](uint8_t column) { return column <= line.size() && line[column - 1] == ' '; };
  AreaLineFault fault;
  for (uint8_t column : kSeparatorColumns) {
    if (blank(column)) continue;
    size_t tab = line.substr(0, column).find('\t');
    if (tab != std::string_view::npos) {
      fault.what = CharacterText('\t') + " at column " + LongToStr(static_cast<int32_t>(tab + 1));
    } else if (column > line.size()) {
      fault.what = "the line ends at column " + LongToStr(static_cast<int32_t>(line.size())) +
                   ", an area line reaches at least column " + LongToStr(kSeparatorColumns.back());
    } else {
      fault.column = column;
      fault.what = CharacterText(line[column - 1]) + " where a blank belongs";
    }
    break;
  }
  return fault;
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
std::optional<std::string> ShiftedColumnsFault(std::string_view line) {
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
    return "from column " + LongToStr(column) + " on, the columns stand " + count +
           (shift > 0 ? " to the right: " : " to the left: ") + std::string(label) + " is " +
           count + characters + (shift > 0 ? " too long?" : " too short?");
  }
  return std::nullopt;
}

// The bytes that end a line or the listing when read back, and NUL and the
// tab, which the import refuses; each is below 0x20. A UTF-8 listing writes
// CR, LF, Ctrl-Z and the tab as their glyphs.
bool BreaksLine(char c, bool utf8_listing) {
  if (c == '\0') return true;
  return !utf8_listing && (c == '\n' || c == '\r' || c == '\x1A' || c == '\t');
}

bool HoldsLineBreak(std::string_view text, bool utf8_listing) {
  // A name or a path seldom holds a byte below 0x20 at all.
  if (!HoldsControlByte(text)) return false;
  for (char c : text) {
    if (BreaksLine(c, utf8_listing)) return true;
  }
  return false;
}

// Whether a value's digits fit `width` columns.
constexpr bool FitsColumn(unsigned value, size_t width) {
  constexpr unsigned kLimits[] = {1, 10, 100, 1000, 10000, 100000};
  return width >= std::size(kLimits) || value < kLimits[width];
}

// A text column the export writes: its label, where it starts and its width.
// The texts of a fault are made only for a column at fault.
void AddTextFaults(std::vector<LineFault>& faults, std::string_view label, size_t column,
                   size_t width, std::string_view text, bool utf8_listing) {
  if (text.size() <= width && !HoldsLineBreak(text, utf8_listing)) return;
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

// Calls `f` with the index of each column of kListingColumns as a constant
// (std::integral_constant), in line order: the code for each column is made
// for that column alone, with its kind, place and width known.
template <typename F>
void ForEachColumn(F&& f) {
  [&]<size_t... I>(std::index_sequence<I...>) { (f(std::integral_constant<size_t, I>{}), ...); }
  (std::make_index_sequence<std::size(kListingColumns)>{});
}

// Appends the fields of the record column by column, with `path` in the
// last column at a width of `path_width`. A value wider than its column
// moves the blanks after it on.
void AppendColumns(LineBuilder& line, const AreaRecord& record, const Archivers& archivers,
                   bool de_flag, std::string_view path, size_t path_width) {
  for (size_t i = 0; i < std::size(kListingColumns); ++i) {
    const ListingColumn& c = kListingColumns[i];
    // The blanks up to the next column.
    size_t after =
        i + 1 < std::size(kListingColumns) ? kListingColumns[i + 1].first - c.last - 1 : 0;
    switch (c.kind) {
      case ColumnKind::kNumber:
        line.AppendNumber(record.Word(c.offset), c.width(), after, false);
        break;
      case ColumnKind::kWord:
      case ColumnKind::kByte:
        line.AppendNumber(FieldValue(record, c, de_flag), c.width(), after, true);
        break;
      case ColumnKind::kFlag:
        line.AppendCharacter(record.Byte(c.offset) & c.bit ? 'Y' : 'N', after);
        break;
      case ColumnKind::kArchiver:
        line.AppendField(ArcText(record, archivers), c.width(), after, false);
        break;
      case ColumnKind::kText:
        if (&c == &kFilePathCol) {
          line.AppendField(path, path_width, after, false);
        } else {
          line.AppendField(record.StringView(c.offset), c.width(), after, false);
        }
        break;
    }
  }
}

// The area line of a record whose every value fits its columns: each field
// written where its column stands, into `text`, which holds blanks, and
// `*size` the line's length. Answers false when a value is wider than its
// column, which moves the rest of the line on (AppendColumns lays that out).
bool LayColumnsInPlace(char* text, size_t* size, const AreaRecord& record,
                       const Archivers& archivers, bool de_flag) {
  bool fits = true;
  ForEachColumn([&](auto i) {
    constexpr const ListingColumn& c = kListingColumns[i];
    if (!fits) return;
    char* first = text + c.first - 1;
    if constexpr (c.IsNumeric()) {
      unsigned value =
          c.kind == ColumnKind::kNumber ? record.Word(c.offset) : FieldValue(record, c, de_flag);
      if constexpr (!FitsColumn(c.max(), c.width())) {
        fits = FitsColumn(value, c.width());
        if (!fits) return;
      }
      // A# stands at the left of its columns, the other numbers at the right.
      if constexpr (c.kind == ColumnKind::kNumber) {
        WriteDigitsBefore(first + DigitCount(value), value);
      } else {
        WriteDigitsBefore(text + c.last, value);
      }
    } else if constexpr (c.kind == ColumnKind::kFlag) {
      *first = record.Byte(c.offset) & c.bit ? 'Y' : 'N';
    } else {
      std::string_view value = c.kind == ColumnKind::kArchiver ? ArcText(record, archivers)
                                                               : record.StringView(c.offset);
      fits = value.size() <= c.width();
      if (!fits) return;
      std::copy_n(value.data(), value.size(), first);
      // The last column is as wide as its text.
      if constexpr (&c == &kFilePathCol) *size = c.first - 1 + value.size();
    }
  });
  return fits;
}

}  // namespace

std::string_view BuildAreaLine(const AreaRecord& record, const Archivers& archivers, bool de_flag,
                               LineBuilder& line) {
  line.Clear();
  std::array<char, kMaxAreaLineLength> text;
  text.fill(' ');
  size_t size = 0;
  if (LayColumnsInPlace(text.data(), &size, record, archivers, de_flag)) {
    line.AppendField(std::string_view(text.data(), size), 0, 0, false);
    return line.View();
  }
  std::string_view path = record.StringView(area::kFilePath);
  // The last column is as wide as its text.
  AppendColumns(line, record, archivers, de_flag, path, path.size());
  return line.View();
}

std::string BuildAreaLine(const AreaRecord& record, const Archivers& archivers, bool de_flag) {
  LineBuilder line;
  return std::string(BuildAreaLine(record, archivers, de_flag, line));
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
  // A name seldom starts as the UNUSED text does.
  if (line.size() < kAreaNameCol.first || line[kAreaNameCol.first - 1] != kUnusedText[0]) {
    return false;
  }
  return Columns(line, kAreaNameCol.first, kUnusedText.size()) == kUnusedText;
}

std::vector<LineFault> AreaLineFaults(const AreaRecord& record, const Archivers& archivers,
                                      bool utf8_listing) {
  std::vector<LineFault> faults;
  ForEachColumn([&](auto i) {
    constexpr const ListingColumn& c = kListingColumns[i];
    if constexpr (c.kind == ColumnKind::kWord || c.kind == ColumnKind::kByte) {
      // A field whose largest value fits its columns needs no look; so do
      // the flag bytes, which always fit.
      if constexpr (!c.de_flag && !FitsColumn(c.max(), c.width())) {
        unsigned value = FieldValue(record, c, false);
        if (!FitsColumn(value, c.width())) {
          faults.push_back(
              {ColumnsText(c.label, c.first, c.width()),
               LongToStr(static_cast<int32_t>(value)) + " is too wide for its column"});
        }
      }
    } else if constexpr (c.kind == ColumnKind::kText) {
      AddTextFaults(faults, c.label, c.first, area::kStringCapacity, record.StringView(c.offset),
                    utf8_listing);
    } else if constexpr (c.kind == ColumnKind::kArchiver) {
      AddTextFaults(faults, c.label, c.first, c.width(), ArcText(record, archivers), utf8_listing);
    }
  });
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

std::string AreaLineFault::Detail() const {
  std::string where;
  if (!label.empty()) {
    where = ColumnsText(label, column, width);
  } else if (column != 0) {
    where = "column " + LongToStr(static_cast<int32_t>(column));
  }
  return FaultDetail(line_number, {where, what});
}

void AreaLineFault::Stop() const { FatalError(message, Detail()); }

std::optional<AreaLineFault> AreaLineLayoutFault(std::string_view line,
                                                 std::string_view area_num_text, size_t line_number,
                                                 CutLine cut) {
  if (std::optional<AreaLineFault> fault = SeparatorFault(line)) {
    // A tab is named as such; a line typed a character off is named so.
    if (line.find('\t') == std::string_view::npos) {
      if (std::optional<std::string> shifted = ShiftedColumnsFault(line)) {
        fault->column = 0;
        fault->what = std::move(*shifted);
      }
    }
    fault->message = AreaNumMessage(area_num_text, kNotCfgd);
    fault->line_number = line_number;
    return fault;
  }
  // A NUL byte is no character of a name or a path: such a line was not
  // written by an editor.
  size_t nul = line.find('\0');
  if (nul != std::string_view::npos) {
    AreaLineFault fault = AreaFault(area_num_text, kNotCfgd, line_number,
                                    CharacterText(0) + ", which no name or path holds");
    fault.column = nul + 1;
    return fault;
  }
  if (line.size() > kMaxAreaLineLength) {
    // Two lines joined go on far beyond the 255 characters read of them.
    if (cut.columns == 0) cut = {line.size(), line.find_last_not_of(' ') + 1};
    std::string what = "the line goes on to column " + LongToStr(static_cast<int32_t>(cut.columns));
    // Blanks an editor padded the line with show as nothing at all.
    if (cut.text_columns <= kMaxAreaLineLength) {
      what += " in blanks behind the FilePath, an area line ends at column 225 at the latest";
    }
    return InColumns(Fault("Path-length exceeded! (RA-limit)", line_number, std::move(what)),
                     kFilePathCol);
  }
  return std::nullopt;
}

void CheckAreaLineLayout(std::string_view line, std::string_view area_num_text, size_t line_number,
                         CutLine cut) {
  if (std::optional<AreaLineFault> fault =
          AreaLineLayoutFault(line, area_num_text, line_number, cut)) {
    fault->Stop();
  }
}

namespace {

// Keeps the text of the FilePath columns, upper-cased: a DOS name never
// ends in a blank, so blanks behind the path are padding, and one separator
// at its end ("\\", or the "/" DOS takes alike) is left out, for the import
// stores the path with one "\\" at its end.
void KeepPath(std::string_view text, DecodedAreaLine* decoded) {
  if (!text.empty() && IsDosSeparator(text.back())) text.remove_suffix(1);
  size_t size = text.size();
  char* to = decoded->path_text.data();
  if (size < 8) {
    for (size_t i = 0; i < size; ++i) to[i] = FoldCase(text[i]);
  } else {
    // Eight bytes at a time, the last eight over the ones before.
    for (size_t at = 0; at < size; at += 8) {
      size_t from = std::min(at, size - 8);
      uint64_t word = FoldCaseOfWord(LoadLittleEndian(text.data() + from));
      StoreLittleEndian(word, to + from);
    }
  }
  decoded->path_size = static_cast<uint8_t>(size);
}

// Decodes column `I` of the line into `decoded`; false when the column holds
// what the import refuses, which is then left out. Each column is read in
// code of its own, its place and kind known where it is compiled.
template <size_t I>
[[gnu::always_inline]] inline bool DecodeColumn(std::string_view line, const DecodeOptions& options,
                                                DecodedAreaLine* decoded) {
  static constexpr const ListingColumn& c = kListingColumns[I];
  AreaRecord& fields = decoded->fields;
  if constexpr (c.kind == ColumnKind::kWord || c.kind == ColumnKind::kByte) {
    std::optional<uint16_t> value = ColumnNumber(line, NumberColumnOf(c));
    if (!value) return false;
    constexpr size_t kOffset = c.OffsetWith(false);
    constexpr size_t kDeFlagOffset = c.OffsetWith(true);
    uint8_t* field = &fields.bytes[options.de_flag ? kDeFlagOffset : kOffset];
    if constexpr (c.kind == ColumnKind::kByte) {
      *field = static_cast<uint8_t>(*value);
    } else {
      StoreWord(field, *value);
    }
    return true;
  } else if constexpr (c.kind == ColumnKind::kFlag) {
    if (c.first <= line.size() && (line[c.first - 1] == 'Y' || line[c.first - 1] == 'y')) {
      fields.bytes[c.offset] |= c.bit;
    }
  } else if constexpr (c.kind == ColumnKind::kArchiver) {
    std::optional<uint8_t> arc_type = LookUpArchiver(line, options.archivers);
    if (arc_type) fields.SetByte(c.offset, *arc_type);
    return arc_type.has_value();
  } else if constexpr (c.kind == ColumnKind::kText) {
    std::string_view text = WithoutTrailingBlanks(Columns(line, c.first, area::kStringCapacity));
    if constexpr (&c == &kAreaNameCol) {
      fields.SetString(c.offset, text);
      if (options.conversion_mode) {
        ConvertName(reinterpret_cast<char*>(&fields.bytes[c.offset + 1]), text.size());
      }
    } else {
      KeepPath(text, decoded);
    }
  }
  return true;
}

constexpr size_t kNoColumn = std::size(kListingColumns);

// Decodes every column in line order up to the first one refused; answers
// its index, kNoColumn when none is.
template <size_t... I>
size_t DecodeColumns(std::string_view line, const DecodeOptions& options, DecodedAreaLine* decoded,
                     std::index_sequence<I...>) {
  size_t refused = kNoColumn;
  static_cast<void>(((DecodeColumn<I>(line, options, decoded) || (refused = I, false)) && ...));
  return refused;
}

// The fault of column `c`, which DecodeColumn refused.
AreaLineFault ColumnFault(const ListingColumn& c, std::string_view line,
                          const DecodeOptions& options, std::string_view area_num_text) {
  if (c.kind == ColumnKind::kArchiver) {
    std::string typed(Columns(line, c.first, c.width()));
    return InColumns(
        AreaFault(area_num_text, " contains a invalid Archive-Type!", options.line_number,
                  "'" + typed + "' names no archiver of CONFIG.RA"),
        c);
  }
  return InColumns(Fault(std::string(kUnusableListingMessage), options.line_number,
                         ColumnFaultText(line, NumberColumnOf(c))),
                   c);
}

}  // namespace

std::optional<AreaLineFault> DecodeAreaFields(std::string_view line, const DecodeOptions& options,
                                              std::string_view area_num_text,
                                              DecodedAreaLine* decoded) {
  size_t refused =
      DecodeColumns(line, options, decoded, std::make_index_sequence<std::size(kListingColumns)>());
  if (refused != kNoColumn) {
    return ColumnFault(kListingColumns[refused], line, options, area_num_text);
  }
  // A tab in a number or separator column is named above with its field;
  // one anywhere else would be stored, or name a directory.
  if (options.tab_column != 0) {
    return AreaFault(
        area_num_text, kNotCfgd, options.line_number,
        CharacterText('\t') + " at column " + LongToStr(static_cast<int32_t>(options.tab_column)));
  }
  return std::nullopt;
}

namespace {

// A line as MAKE writes it is read without a look at each of its bytes in
// turn: sixteen columns are tested at once for what a fault would break,
// and a number that stands right-aligned behind blanks is read from its
// digits in one go. A line that fails any test is read column by column
// (DecodeAreaFields), which names its fault.

// Sixteen bytes of a line, tested side by side.
using Lane = uint8_t __attribute__((vector_size(16)));
constexpr size_t kLaneSize = sizeof(Lane);

// What a column of a line as MAKE writes it must hold; no column holds NUL.
enum PlainColumnRule : uint8_t {
  kDigitOrBlank = 1,       // a column of a number
  kNoBlankAfterDigit = 2,  // a column of a number after another of the same number
  kBlank = 4,              // a separator
};

constexpr uint8_t PlainRuleOf(size_t column) {
  uint8_t rule = 0;
  for (const ListingColumn& c : kListingColumns) {
    // A# is read before the line's layout is tested.
    if (c.kind != ColumnKind::kWord && c.kind != ColumnKind::kByte) continue;
    if (column < c.first || column > c.last) continue;
    rule |= kDigitOrBlank;
    if (column > c.first) rule |= kNoBlankAfterDigit;
  }
  for (uint8_t separator : kSeparatorColumns) {
    if (column == separator) rule |= kBlank;
  }
  return rule;
}

// The lanes run from the column after A# to the last separator, which a
// line must reach; the last one ends there, over the one before it.
constexpr size_t kFirstLaneColumn = kAreaNumCol.last + 1;
constexpr size_t kPlainLineLength = kSeparatorColumns.back();
constexpr size_t kLaneCount = (kPlainLineLength - kFirstLaneColumn + kLaneSize) / kLaneSize;
static_assert(kPlainLineLength - kFirstLaneColumn + 1 >= kLaneSize);

constexpr size_t LaneStart(size_t lane) {
  return std::min(kFirstLaneColumn + kLaneSize * lane, kPlainLineLength + 1 - kLaneSize);
}

// For each lane and each rule, 0xFF in the byte of each column the rule holds for.
struct LaneRules {
  std::array<uint8_t, kLaneSize> digit_or_blank{};
  std::array<uint8_t, kLaneSize> no_blank_after_digit{};
  std::array<uint8_t, kLaneSize> blank{};
};

constexpr std::array<LaneRules, kLaneCount> MakeLaneRules() {
  std::array<LaneRules, kLaneCount> rules{};
  for (size_t lane = 0; lane < kLaneCount; ++lane) {
    for (size_t i = 0; i < kLaneSize; ++i) {
      uint8_t rule = PlainRuleOf(LaneStart(lane) + i);
      rules[lane].digit_or_blank[i] = rule & kDigitOrBlank ? 0xFF : 0;
      rules[lane].no_blank_after_digit[i] = rule & kNoBlankAfterDigit ? 0xFF : 0;
      rules[lane].blank[i] = rule & kBlank ? 0xFF : 0;
    }
  }
  return rules;
}

constexpr std::array<LaneRules, kLaneCount> kLaneRules = MakeLaneRules();

Lane LoadLane(const void* bytes) {
  Lane lane;
  std::memcpy(&lane, bytes, sizeof lane);
  return lane;
}

// Whether the line reaches its last separator, holds a blank in each
// separator, a number right-aligned behind blanks (or blanks alone) in each
// numeric column but A#, and no NUL byte: the layout test and the reading of
// the numbers then find no fault.
constexpr bool AnyOf(const std::array<uint8_t, kLaneSize>& bytes) {
  for (uint8_t byte : bytes) {
    if (byte != 0) return true;
  }
  return false;
}

// The bytes of lane `kLane` that break a rule; each test is made only in
// the lanes with a column it holds for.
template <size_t kLane>
[[gnu::always_inline]] inline Lane BrokenInLane(const char* line) {
  static constexpr LaneRules kRules = kLaneRules[kLane];
  Lane broken{};
  const char* at = line + LaneStart(kLane) - 1;
  if constexpr (AnyOf(kRules.digit_or_blank) || AnyOf(kRules.blank)) {
    Lane bytes = LoadLane(at);
    Lane blank = reinterpret_cast<Lane>(bytes == ' ');
    if constexpr (AnyOf(kRules.digit_or_blank)) {
      Lane digit = reinterpret_cast<Lane>(static_cast<Lane>(bytes - '0') <= 9);
      broken |= LoadLane(kRules.digit_or_blank.data()) & ~(digit | blank);
      // Where a number's columns hold digits or blanks, a blank after a
      // column that holds none comes after a digit.
      Lane blank_before = reinterpret_cast<Lane>(LoadLane(at - 1) == ' ');
      broken |= LoadLane(kRules.no_blank_after_digit.data()) & blank & ~blank_before;
    }
    if constexpr (AnyOf(kRules.blank)) broken |= LoadLane(kRules.blank.data()) & ~blank;
  }
  return broken;
}

// Whether the line reaches its last separator, holds a blank in each
// separator, a number right-aligned behind blanks (or blanks alone) in each
// numeric column but A#, and no NUL byte: the layout test and the reading of
// the numbers then find no fault.
bool HoldsPlainColumns(std::string_view line) {
  if (line.size() < kPlainLineLength || line.size() > kMaxAreaLineLength) return false;
  if (std::memchr(line.data(), 0, line.size()) != nullptr) return false;
  Lane broken = [&]<size_t... kLane>(std::index_sequence<kLane...>) {
    return (BrokenInLane<kLane>(line.data()) | ...);
  }
  (std::make_index_sequence<kLaneCount>{});
  uint64_t halves[2];
  std::memcpy(halves, &broken, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

uint32_t LoadLittleEndian32(const char* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  return word;
}

// The number of a column HoldsPlainColumns passed, whose blanks stand before
// its digits: the digits of its last four or eight columns joined at once,
// a blank as 0. Each step joins neighbours: pairs, then fours, then eights.
template <size_t I>
uint32_t PlainNumber(std::string_view line) {
  static constexpr const ListingColumn& c = kListingColumns[I];
  if constexpr (c.width() <= 4) {
    static_assert(c.last >= 4);
    uint32_t digits = LoadLittleEndian32(line.data() + c.last - 4);
    digits &= 0x0F0F0F0Fu << (8 * (4 - c.width()));
    digits = digits * 10 + (digits >> 8);
    return ((digits & 0x00FF00FF) * (1 + (100u << 16))) >> 16;
  } else {
    static_assert(c.width() <= 8 && c.last >= 8);
    uint64_t digits = LoadLittleEndian(line.data() + c.last - 8);
    digits &= 0x0F0F0F0F0F0F0F0Full << (8 * (8 - c.width()));
    digits = digits * 10 + (digits >> 8);
    digits = ((digits & 0x000000FF000000FF) * (100 + (1000000ull << 32)) +
              ((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32))) >>
             32;
    return static_cast<uint32_t>(digits);
  }
}

// Whether column `i` is read together with the one after it: both numbers
// of up to four columns, the second ending four columns after the first,
// and column `i` not read with the one before.
constexpr std::array<bool, std::size(kListingColumns)> PairedWithNext() {
  std::array<bool, std::size(kListingColumns)> paired{};
  auto short_number = [](const ListingColumn& c) {
    return (c.kind == ColumnKind::kWord || c.kind == ColumnKind::kByte) && c.width() <= 4;
  };
  for (size_t i = 0; i + 1 < paired.size(); ++i) {
    const ListingColumn& c = kListingColumns[i];
    const ListingColumn& next = kListingColumns[i + 1];
    paired[i] = short_number(c) && short_number(next) && next.last == c.last + 4 &&
                (i == 0 || !paired[i - 1]);
  }
  return paired;
}

constexpr auto kPairedWithNext = PairedWithNext();

struct PlainNumbers {
  uint32_t first;
  uint32_t second;
};

// The numbers of column `I` and the one after it, as PlainNumber reads
// each: the four columns ending with each, joined side by side in one word.
template <size_t I>
PlainNumbers PlainPair(std::string_view line) {
  static constexpr const ListingColumn& c = kListingColumns[I];
  static constexpr const ListingColumn& next = kListingColumns[I + 1];
  static_assert(c.last >= 4 && next.last == c.last + 4);
  uint64_t digits = LoadLittleEndian(line.data() + c.last - 4);
  digits &= uint64_t{0x0F0F0F0Fu << (8 * (4 - c.width()))} |
            uint64_t{0x0F0F0F0Fu << (8 * (4 - next.width()))} << 32;
  digits = digits * 10 + (digits >> 8);
  digits = (digits & 0x00FF00FF00FF00FF) * (1 + (100u << 16));
  return {static_cast<uint32_t>(digits >> 16) & 0xFFFF, static_cast<uint32_t>(digits >> 48)};
}

// Stores the number read of column `I` in its field; false when it is above
// the field's largest value.
template <size_t I>
[[gnu::always_inline]] inline bool StorePlainNumber(uint32_t value, const DecodeOptions& options,
                                                    AreaRecord& fields) {
  static constexpr const ListingColumn& c = kListingColumns[I];
  static_assert(c.kind == ColumnKind::kWord || c.kind == ColumnKind::kByte);
  // Only a column whose digits may reach past the field's largest value is compared.
  if constexpr (FitsColumn(c.max() + 1u, c.width())) {
    if (value > c.max()) return false;
  }
  constexpr size_t kOffset = c.OffsetWith(false);
  constexpr size_t kDeFlagOffset = c.OffsetWith(true);
  uint8_t* field = &fields.bytes[options.de_flag ? kDeFlagOffset : kOffset];
  if constexpr (c.kind == ColumnKind::kByte) {
    *field = static_cast<uint8_t>(value);
  } else {
    StoreWord(field, static_cast<uint16_t>(value));
  }
  return true;
}

// A text's size without its trailing blanks, eight bytes looked at once.
size_t SizeWithoutTrailingBlanks(const char* text, size_t size) {
  constexpr uint64_t kBlanks = 0x2020202020202020;
  for (; size >= 8; size -= 8) {
    uint64_t differs = LoadLittleEndian(text + size - 8) ^ kBlanks;
    if (differs != 0) return size - static_cast<size_t>(std::countl_zero(differs)) / 8;
  }
  while (size > 0 && text[size - 1] == ' ') --size;
  return size;
}

// Copies the first `size` bytes of `text` to `to`, whose bytes up to
// `width` are zero and stay so behind them: `width` bytes, a multiple of
// eight, are read and written in words of eight.
void CopyOverZeros(const char* text, size_t size, size_t width, uint8_t* to) {
  for (size_t at = 0; at < width; at += 8) {
    uint64_t word = LoadLittleEndian(text + at);
    StoreLittleEndian(word & LowBytes(size > at ? size - at : 0), to + at);
  }
}

// Decodes column `c` of a line HoldsPlainColumns passed, as DecodeColumn
// would; false where it would refuse the column.
template <size_t I>
[[gnu::always_inline]] inline bool DecodePlainColumn(std::string_view line,
                                                     const DecodeOptions& options,
                                                     DecodedAreaLine* decoded) {
  static constexpr const ListingColumn& c = kListingColumns[I];
  AreaRecord& fields = decoded->fields;
  if constexpr (kPairedWithNext[I]) {
    PlainNumbers numbers = PlainPair<I>(line);
    return StorePlainNumber<I>(numbers.first, options, fields) &&
           StorePlainNumber<I + 1>(numbers.second, options, fields);
  } else if constexpr (I > 0 && kPairedWithNext[I > 0 ? I - 1 : 0]) {
    // Read with the column before.
    return true;
  } else if constexpr (c.kind == ColumnKind::kWord || c.kind == ColumnKind::kByte) {
    return StorePlainNumber<I>(PlainNumber<I>(line), options, fields);
  } else if constexpr (c.kind == ColumnKind::kText && &c == &kAreaNameCol) {
    static_assert(c.width() % 8 == 0 && c.width() == area::kStringCapacity);
    // The name's columns stand whole before the separators.
    const char* text = line.data() + c.first - 1;
    size_t size = SizeWithoutTrailingBlanks(text, c.width());
    fields.SetByte(c.offset, static_cast<uint8_t>(size));
    CopyOverZeros(text, size, c.width(), &fields.bytes[c.offset + 1]);
    if (options.conversion_mode) {
      ConvertName(reinterpret_cast<char*>(&fields.bytes[c.offset + 1]), size);
    }
    return true;
  } else {
    return DecodeColumn<I>(line, options, decoded);
  }
}

// Decodes a line as MAKE writes it, as DecodeAreaFields would; false for
// any other line, which `decoded` then holds in part.
bool DecodePlainLine(std::string_view line, const DecodeOptions& options,
                     DecodedAreaLine* decoded) {
  if (!HoldsPlainColumns(line)) return false;
  return [&]<size_t... I>(std::index_sequence<I...>) {
    return (DecodePlainColumn<I>(line, options, decoded) && ...);
  }
  (std::make_index_sequence<std::size(kListingColumns)>{});
}

}  // namespace

std::string_view TypedAreaNumber(std::string_view line) {
  std::string_view typed = WithoutTrailingBlanks(Columns(line, 1, kAreaNumCol.width()));
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  return typed;
}

namespace {

AreaLineFault AreaNumFault(std::string message, size_t line_number, std::string what) {
  return InColumns(Fault(std::move(message), line_number, std::move(what)), kAreaNumCol);
}

AreaLineFault NotAscendingFault(uint16_t number, uint16_t previous, size_t line_number) {
  return AreaNumFault("please keep the areanumbers ascending!", line_number,
                      NotAscendingText(number, previous));
}

// The layout (not of an UNUSED line), a number below the line before, then
// the fields, of a line whose A# reads `number`.
void ParseNumberedLine(std::string_view line, const DecodeOptions& options, uint16_t number,
                       ParsedAreaLine& parsed) {
  DecodedAreaLine& decoded = parsed.line;
  size_t line_number = options.line_number;
  uint16_t previous = options.previous_area;
  decoded.area = number;
  decoded.unused = IsUnusedLine(line);
  // Of an UNUSED line only A# is read, but one that goes on in text for the
  // columns of a second line beyond the 255 characters read of it has the
  // line of an area joined to it, which would be dropped.
  constexpr size_t kShortestAreaLine = kFilePathColumn - 1;
  if (decoded.unused && options.cut.text_columns > kMaxStringLength &&
      options.cut.text_columns >= 2 * kShortestAreaLine) {
    parsed.fault = Fault(std::string(kUnusableListingMessage), line_number,
                         "the UNUSED line goes on to column " +
                             LongToStr(static_cast<int32_t>(options.cut.text_columns)) +
                             ", more than a line holds: is the line of another area joined to it?");
    return;
  }
  if (!decoded.unused && number >= previous && options.tab_column == 0) {
    if (DecodePlainLine(line, options, &decoded)) return;
    // Read again column by column, which names the fault.
    decoded = DecodedAreaLine();
    decoded.area = number;
  }
  Digits number_text(number);
  // The layout is tested first: a number that came out of the garbage of
  // a line that is no area line is not compared with the line before.
  if (!decoded.unused) {
    parsed.fault = AreaLineLayoutFault(line, number_text.View(), line_number, options.cut);
    if (parsed.fault) return;
  }
  if (number < previous) {
    parsed.fault = NotAscendingFault(number, previous, line_number);
    return;
  }
  if (!decoded.unused) {
    parsed.fault = DecodeAreaFields(line, options, number_text.View(), &decoded);
  }
}

}  // namespace

std::optional<AreaLineFault> BlankLineFault(std::string_view line, size_t line_number) {
  if (line.empty() || line.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
  return AreaNumFault(std::string(kUnusableListingMessage), line_number,
                      "the line holds only blanks");
}

ParsedAreaLine ParseAreaLine(std::string_view line, const DecodeOptions& options) {
  ParsedAreaLine parsed;
  size_t line_number = options.line_number;
  parsed.fault = BlankLineFault(line, line_number);
  if (parsed.fault) return parsed;
  std::string_view typed = TypedAreaNumber(line);
  if (!line.empty() && typed.empty()) {
    parsed.fault.emplace();
    parsed.fault->line_number = line_number;
    parsed.fault->blank_area_number = true;
    return parsed;
  }
  // The A# reads as ParseField reads it, cut to 16 bits.
  std::optional<int32_t> typed_number = FieldNumber(line, kAreaNumCol.first, kAreaNumCol.width());
  if (!typed_number) {
    parsed.fault = AreaNumFault(std::string(kUnusableListingMessage), line_number,
                                ColumnFaultText(line, NumberColumnOf(kAreaNumCol)));
    return parsed;
  }
  uint16_t number = static_cast<uint16_t>(static_cast<uint32_t>(*typed_number) & 0xFFFF);
  if (!IsAreaNumber(number)) {
    parsed.fault = AreaNumFault("Area " + std::string(typed) + " is out of range! (1-52999)",
                                line_number, std::string(typed) + " is outside 1-52999");
    return parsed;
  }
  uint16_t previous = options.previous_area;
  if (number == previous) {
    parsed.fault = NotAscendingFault(number, previous, line_number);
    return parsed;
  }
  ParseNumberedLine(line, options, number, parsed);
  return parsed;
}

ParsedAreaLine ParseRenumberedLine(std::string_view line, const DecodeOptions& options,
                                   uint16_t number) {
  ParsedAreaLine parsed;
  DecodeOptions in_any_order = options;
  in_any_order.previous_area = 0;
  ParseNumberedLine(line, in_any_order, number, parsed);
  return parsed;
}

std::string DecodeAreaLine(std::string_view line, AreaRecord& record, const DecodeOptions& options,
                           std::string_view area_num_text) {
  DecodedAreaLine decoded;
  DecodeOptions fields_only = options;
  fields_only.tab_column = 0;
  if (std::optional<AreaLineFault> fault =
          DecodeAreaFields(line, fields_only, area_num_text, &decoded)) {
    fault->Stop();
  }
  LayListingFields(decoded.fields, record, options.de_flag);
  return std::string(decoded.path());
}

namespace {

using RecordMask = std::array<uint8_t, AreaRecord::kSize>;

// The bits of the record that the listing's columns carry but AreaName and
// FilePath, with or without /D.
constexpr RecordMask ListingBits(bool de_flag) {
  RecordMask mask{};
  for (const ListingColumn& c : kListingColumns) {
    size_t offset = c.OffsetWith(de_flag);
    switch (c.kind) {
      case ColumnKind::kWord:
        mask[offset] = mask[offset + 1] = 0xFF;
        break;
      case ColumnKind::kByte:
      case ColumnKind::kArchiver:
        mask[offset] = 0xFF;
        break;
      case ColumnKind::kFlag:
        mask[offset] |= c.bit;
        break;
      default:
        break;
    }
  }
  return mask;
}

constexpr RecordMask kListingBits[2] = {ListingBits(false), ListingBits(true)};

// Word `W` of kListingBits, its first byte lowest.
template <bool kDeFlag, size_t W>
constexpr uint64_t kListingWord = [] {
  uint64_t word = 0;
  for (size_t i = 8; i-- > 0;) word = word << 8 | kListingBits[kDeFlag ? 1 : 0][8 * W + i];
  return word;
}();

// The bytes of word `W` that AreaName's length and its first `length`
// characters take.
template <size_t W>
uint64_t NameBytes(size_t length) {
  constexpr size_t kStart = kAreaNameCol.offset;
  constexpr size_t kEnd = kStart + 1 + area::kStringCapacity;
  if constexpr (8 * W + 8 <= kStart || 8 * W >= kEnd) {
    return 0;
  } else {
    size_t end = kStart + 1 + length;
    uint64_t before_end = end > 8 * W ? LowBytes(end - 8 * W) : 0;
    return before_end & ~LowBytes(kStart > 8 * W ? kStart - 8 * W : 0);
  }
}

// Lays the listing's bits of word `W` and the bytes of AreaName: a word
// neither reaches is left alone, one the listing fills is copied.
template <bool kDeFlag, size_t W>
[[gnu::always_inline]] inline void LayListingWord(const AreaRecord& fields, AreaRecord& record,
                                                  size_t name_length) {
  constexpr uint64_t kBits = kListingWord<kDeFlag, W>;
  uint8_t* kept = &record.bytes[8 * W];
  const uint8_t* laid = &fields.bytes[8 * W];
  if constexpr (kBits == ~uint64_t{0}) {
    std::memcpy(kept, laid, 8);
  } else {
    uint64_t bits = kBits | NameBytes<W>(name_length);
    if (kBits != 0 || bits != 0) {
      StoreLittleEndian((LoadLittleEndian(kept) & ~bits) | (LoadLittleEndian(laid) & bits), kept);
    }
  }
}

template <bool kDeFlag>
void LayListingBits(const AreaRecord& fields, AreaRecord& record) {
  static_assert(AreaRecord::kSize % 8 == 0);
  size_t name_length = std::min<size_t>(fields.Byte(kAreaNameCol.offset), area::kStringCapacity);
  [&]<size_t... W>(std::index_sequence<W...>) {
    (LayListingWord<kDeFlag, W>(fields, record, name_length), ...);
  }
  (std::make_index_sequence<AreaRecord::kSize / 8>{});
  // The length as the characters laid count it.
  record.SetByte(kAreaNameCol.offset, static_cast<uint8_t>(name_length));
}

}  // namespace

// FilePath is stored from the path of the line's check.
void LayListingFields(const AreaRecord& fields, AreaRecord& record, bool de_flag) {
  if (de_flag) {
    LayListingBits<true>(fields, record);
  } else {
    LayListingBits<false>(fields, record);
  }
}

void StoreFilePath(AreaRecord& record, std::string_view path) {
  record.SetString(area::kFilePath, path);
  size_t length = record.Byte(area::kFilePath);
  if (length < area::kStringCapacity) {
    record.SetByte(area::kFilePath + 1 + length, '\\');
    record.SetByte(area::kFilePath, static_cast<uint8_t>(length + 1));
  }
}

}  // namespace keldrix
