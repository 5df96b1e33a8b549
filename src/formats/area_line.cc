#include "formats/area_line.h"

#include <charconv>
#include <iterator>
#include <optional>

#include "formats/listing_layout.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr size_t kNameColumn = 6;
constexpr size_t kArcColumn = 171;
constexpr size_t kArcWidth = 3;
constexpr uint8_t kMaxArcType = 10;
constexpr uint8_t kAllGroupsBit = 0x01;

// A numeric column and the offset of its field in the record.
struct NumberField {
  NumberColumn column;
  size_t offset;
};

// G#, G1 to G3 and the three levels, in column order.
constexpr NumberField kGroupAndLevelColumns[] = {
    {{"G#", 48, 2, kMaxWord}, area::kGroup},
    {{"G1", 51, 2, kMaxWord}, area::kAltGroup},
    {{"G2", 54, 2, kMaxWord}, area::kAltGroup + 2},
    {{"G3", 57, 2, kMaxWord}, area::kAltGroup + 4},
    {{"DLsec", 61, 5, kMaxWord}, area::kDownloadSec + area::kLevel},
    {{"LSsec", 67, 5, kMaxWord}, area::kListSec + area::kLevel},
    {{"ULsec", 73, 5, kMaxWord}, area::kUploadSec + area::kLevel},
};

// The four flag columns of each security block, in column order.
struct FlagGroup {
  NumberColumn columns[4];
  size_t security;
};
constexpr FlagGroup kFlagGroups[] = {
    {{{"D-A", 80, 3, kMaxByte},
      {"D-B", 84, 3, kMaxByte},
      {"D-C", 88, 3, kMaxByte},
      {"D-D", 92, 3, kMaxByte}},
     area::kDownloadSec},
    {{{"L-A", 97, 3, kMaxByte},
      {"L-B", 101, 3, kMaxByte},
      {"L-C", 105, 3, kMaxByte},
      {"L-D", 109, 3, kMaxByte}},
     area::kListSec},
    {{{"U-A", 114, 3, kMaxByte},
      {"U-B", 118, 3, kMaxByte},
      {"U-C", 122, 3, kMaxByte},
      {"U-D", 126, 3, kMaxByte}},
     area::kUploadSec},
};

// The Attrib bits of attributes 1 to 8, which stand every other column from 131.
constexpr uint8_t kAttributeBits[] = {
    area::kNewFileScan,      area::kDupeScan,       area::kCdRomArea,      area::kFreeFiles,
    area::kLongDescriptions, area::kDirectDownload, area::kPasswordUpload, area::kScanUploads};
constexpr size_t kFirstAttributeColumn = 131;
constexpr size_t kAllGroupsColumn = 147;

// Cst, Dev, Age, DL! and FD!.
constexpr NumberField kCostToKeepColumns[] = {
    {{"Cst", 150, 3, kMaxWord}, area::kDefaultCost}, {{"Dev", 154, 3, kMaxByte}, area::kDevice},
    {{"Age", 158, 3, kMaxByte}, area::kMinAge},      {{"DL!", 162, 3, kMaxWord}, area::kKeepDaysDL},
    {{"FD!", 166, 3, kMaxWord}, area::kKeepDaysFD},
};

// Upld and Move.
constexpr NumberField kAreaLinkColumns[] = {
    {{"Upld", 175, 4, kMaxWord}, area::kUploadArea},
    {{"Move", 180, 4, kMaxWord}, area::kMoveArea},
};

size_t FlagOffset(size_t security, size_t flag, bool de_flag) {
  return security + (de_flag ? area::kNotFlags : area::kFlags) + flag;
}

unsigned FieldValue(const AreaRecord& record, const NumberField& f) {
  return f.column.max == kMaxByte ? record.Byte(f.offset) : record.Word(f.offset);
}

void StoreValue(AreaRecord& record, size_t offset, uint16_t max, uint16_t value) {
  if (max == kMaxByte) {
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

void AppendNumber(LineBuilder& line, unsigned value, size_t width, size_t blanks_after) {
  line.AppendField(Digits(value).View(), width, blanks_after, true);
}

// The export's blanks after each number of a group: one, and `last_after` after the last.
template <size_t N>
void AppendNumbers(LineBuilder& line, const AreaRecord& record, const NumberField (&fields)[N],
                   size_t last_after) {
  for (size_t i = 0; i < N; ++i) {
    const NumberColumn& c = fields[i].column;
    size_t after = i + 1 == N ? last_after : fields[i + 1].column.column - c.column - c.width;
    AppendNumber(line, FieldValue(record, fields[i]), c.width, after);
  }
}

const char* YesNo(bool yes) { return yes ? "Y" : "N"; }

template <size_t N>
void DecodeNumbers(std::string& line, AreaRecord& record, const NumberField (&fields)[N],
                   size_t line_number) {
  for (const NumberField& f : fields) {
    StoreValue(record, f.offset, f.column.max, ParseColumn(line, f.column, line_number));
  }
}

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
  std::string typed(Columns(line, kArcColumn, kArcWidth));
  std::string text = UpperCase(WithoutTrailingBlanks(typed));
  if (text.empty()) return 0;
  for (uint8_t i = 0; i < kMaxArcType; ++i) {
    if (text == UpperCase(WithoutTrailingBlanks((*options.archivers)[i]))) {
      return static_cast<uint8_t>(i + 1);
    }
  }
  LineFault fault{ColumnsText("Arc", kArcColumn, kArcWidth),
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

std::vector<LayoutField> LayoutFields() {
  std::vector<LayoutField> fields = {{"A#", 1, 4, true}, {"AreaName", kNameColumn, 40, false}};
  auto add = [&](const NumberColumn& c) { fields.push_back({c.label, c.column, c.width, true}); };
  for (const NumberField& f : kGroupAndLevelColumns) add(f.column);
  for (const FlagGroup& group : kFlagGroups) {
    for (const NumberColumn& c : group.columns) add(c);
  }
  for (size_t i = 0; i < std::size(kAttributeBits); ++i) {
    fields.push_back({"the attributes", kFirstAttributeColumn + 2 * i, 1, false});
  }
  fields.push_back({"the attributes", kAllGroupsColumn, 1, false});
  for (const NumberField& f : kCostToKeepColumns) add(f.column);
  fields.push_back({"Arc", kArcColumn, kArcWidth, false});
  for (const NumberField& f : kAreaLinkColumns) add(f.column);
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

template <size_t N>
void AddNumberFaults(std::vector<LineFault>& faults, const AreaRecord& record,
                     const NumberField (&fields)[N]) {
  for (const NumberField& f : fields) {
    Digits digits(FieldValue(record, f));
    if (digits.size <= f.column.width) continue;
    faults.push_back({ColumnsText(f.column.label, f.column.column, f.column.width),
                      std::string(digits.View()) + " is too wide for its column"});
  }
}

std::string_view ArcText(const AreaRecord& record, const Archivers& archivers) {
  uint8_t arc_type = record.Byte(area::kArcType);
  if (arc_type >= 1 && arc_type <= kMaxArcType) return archivers[arc_type - 1];
  return "   ";
}

}  // namespace

std::string BuildAreaLine(const AreaRecord& record, const Archivers& archivers, bool de_flag) {
  LineBuilder line;
  line.AppendField(LongToStr(record.Word(area::kAreaNum)), 4, 1, false);
  line.AppendField(record.String(area::kAreaName), 40, 2, false);
  AppendNumbers(line, record, kGroupAndLevelColumns, 2);
  for (const FlagGroup& group : kFlagGroups) {
    for (size_t flag = 0; flag < 4; ++flag) {
      AppendNumber(line, record.Byte(FlagOffset(group.security, flag, de_flag)),
                   group.columns[flag].width, 1);
    }
    line.AppendField(" ", 1, 0, false);
  }
  uint8_t attrib = record.Byte(area::kAttrib);
  for (uint8_t bit : kAttributeBits) line.AppendField(YesNo(attrib & bit), 1, 1, false);
  line.AppendField(YesNo(record.Byte(area::kAllGroups) & kAllGroupsBit), 1, 2, false);
  AppendNumbers(line, record, kCostToKeepColumns, 2);
  line.AppendField(ArcText(record, archivers), kArcWidth, 1, false);
  AppendNumbers(line, record, kAreaLinkColumns, 2);
  std::string path = record.String(area::kFilePath);
  line.AppendField(path, path.size(), 0, false);
  return line.Text();
}

std::string BuildUnusedLine(uint16_t number, std::string_view ra_path) {
  LineBuilder line;
  line.AppendField(LongToStr(number), 4, 1, false);
  line.AppendField(kUnusedText, 40, 0, false);
  line.AppendField(kUnusedNumbersText, 84, 0, false);
  line.AppendField(std::string(kUnusedAttributesText) + std::string(ra_path), 71, 0, false);
  return line.Text();
}

bool IsUnusedLine(std::string_view line) {
  return Columns(line, kNameColumn, kUnusedText.size()) == kUnusedText;
}

std::vector<LineFault> AreaLineFaults(const AreaRecord& record, const Archivers& archivers,
                                      bool utf8_listing) {
  std::vector<LineFault> faults;
  AddTextFaults(faults, "AreaName", kNameColumn, area::kStringCapacity,
                record.String(area::kAreaName), utf8_listing);
  AddNumberFaults(faults, record, kGroupAndLevelColumns);
  AddNumberFaults(faults, record, kCostToKeepColumns);
  AddTextFaults(faults, "Arc", kArcColumn, kArcWidth, ArcText(record, archivers), utf8_listing);
  AddNumberFaults(faults, record, kAreaLinkColumns);
  AddTextFaults(faults, "FilePath", kFilePathColumn, area::kStringCapacity,
                record.String(area::kFilePath), utf8_listing);
  return faults;
}

bool IsAreaOrUnusedLine(std::string_view line) {
  std::string_view typed = WithoutTrailingBlanks(Columns(line, 1, kAreaNumColumn.width));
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
  std::string message = AreaNumMessage(area_num_text, " is not correctly cfg'd!");
  if (std::optional<LineFault> fault = SeparatorFault(line)) {
    // A tab is named as such; a line typed a character off is named so.
    if (line.find('\t') == std::string_view::npos) {
      if (std::optional<LineFault> shifted = ShiftedColumnsFault(line)) fault = shifted;
    }
    FatalError(message, FaultDetail(line_number, *fault));
  }
  // A NUL byte is no character of a name or a path: such a line was not
  // written by an editor.
  size_t nul = line.find('\0');
  if (nul != std::string_view::npos) {
    LineFault fault{"column " + LongToStr(static_cast<int32_t>(nul + 1)),
                    CharacterText(0) + ", which no name or path holds"};
    FatalError(message, FaultDetail(line_number, fault));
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
  std::string name(WithoutTrailingBlanks(Columns(line, kNameColumn, area::kStringCapacity)));
  record.SetString(area::kAreaName, options.conversion_mode ? ConvertName(name) : name);

  DecodeNumbers(line, record, kGroupAndLevelColumns, options.line_number);
  for (const FlagGroup& group : kFlagGroups) {
    for (size_t flag = 0; flag < 4; ++flag) {
      uint16_t value = ParseColumn(line, group.columns[flag], options.line_number);
      record.SetByte(FlagOffset(group.security, flag, options.de_flag),
                     static_cast<uint8_t>(value));
    }
  }
  uint8_t attrib = 0;
  for (size_t i = 0; i < std::size(kAttributeBits); ++i) {
    if (IsYes(line, kFirstAttributeColumn + 2 * i)) attrib |= kAttributeBits[i];
  }
  record.SetByte(area::kAttrib, attrib);
  // Only bit 0 of AllGroups is the column's; RemoteAccess reserves the others.
  uint8_t all_groups = record.Byte(area::kAllGroups) & static_cast<uint8_t>(~kAllGroupsBit);
  if (IsYes(line, kAllGroupsColumn)) all_groups |= kAllGroupsBit;
  record.SetByte(area::kAllGroups, all_groups);
  DecodeNumbers(line, record, kCostToKeepColumns, options.line_number);
  record.SetByte(area::kArcType, LookUpArchiver(line, options, area_num_text));
  DecodeNumbers(line, record, kAreaLinkColumns, options.line_number);

  // A DOS name never ends in a blank: blanks behind the path are padding.
  std::string path =
      UpperCase(WithoutTrailingBlanks(Columns(line, kFilePathColumn, area::kStringCapacity)));
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

void StoreFilePath(AreaRecord& record, std::string_view path) {
  std::string stored(path);
  if (stored.size() < area::kStringCapacity) stored += '\\';
  record.SetString(area::kFilePath, stored);
}

}  // namespace keldrix
