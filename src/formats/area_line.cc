#include "formats/area_line.h"

#include <charconv>
#include <iterator>

#include "formats/listing_layout.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr size_t kNameColumn = 6;
constexpr size_t kArcColumn = 171;
constexpr size_t kArcWidth = 3;
constexpr uint8_t kMaxArcType = 10;

struct NumberColumn {
  size_t column;
  size_t width;
  size_t offset;
  bool is_byte;
};

// G#, G1 to G3 and the three levels, in column order.
constexpr NumberColumn kGroupAndLevelColumns[] = {
    {48, 2, area::kGroup, false},
    {51, 2, area::kAltGroup, false},
    {54, 2, area::kAltGroup + 2, false},
    {57, 2, area::kAltGroup + 4, false},
    {61, 5, area::kDownloadSec + area::kLevel, false},
    {67, 5, area::kListSec + area::kLevel, false},
    {73, 5, area::kUploadSec + area::kLevel, false},
};

// The security block of each group of four flag columns, with the column of flag A.
struct FlagGroup {
  size_t column;
  size_t security;
};
constexpr FlagGroup kFlagGroups[] = {
    {80, area::kDownloadSec}, {97, area::kListSec}, {114, area::kUploadSec}};
constexpr size_t kFlagColumnStep = 4;
constexpr size_t kFlagWidth = 3;

// The Attrib bits of attributes 1 to 8, which stand every other column from 131.
constexpr uint8_t kAttributeBits[] = {
    area::kNewFileScan,      area::kDupeScan,       area::kCdRomArea,      area::kFreeFiles,
    area::kLongDescriptions, area::kDirectDownload, area::kPasswordUpload, area::kScanUploads};
constexpr size_t kFirstAttributeColumn = 131;
constexpr size_t kAllGroupsColumn = 147;

// Cst, Dev, Age, DL! and FD!.
constexpr NumberColumn kCostToKeepColumns[] = {
    {150, 3, area::kDefaultCost, false}, {154, 3, area::kDevice, true},
    {158, 3, area::kMinAge, true},       {162, 3, area::kKeepDaysDL, false},
    {166, 3, area::kKeepDaysFD, false},
};

// Upld and Move.
constexpr NumberColumn kAreaLinkColumns[] = {
    {175, 4, area::kUploadArea, false},
    {180, 4, area::kMoveArea, false},
};

size_t FlagOffset(size_t security, size_t flag, bool de_flag) {
  return security + (de_flag ? area::kNotFlags : area::kFlags) + flag;
}

unsigned FieldValue(const AreaRecord& record, const NumberColumn& c) {
  return c.is_byte ? record.Byte(c.offset) : record.Word(c.offset);
}

void AppendNumber(LineBuilder& line, unsigned value, size_t width, size_t blanks_after) {
  // The digits are made in place, as LongToStr would give them, without a string.
  char digits[16];
  auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  line.AppendField(std::string_view(digits, static_cast<size_t>(end - digits)), width, blanks_after,
                   true);
}

// The export's blanks after each number of a group: one, and `last_after` after the last.
template <size_t N>
void AppendNumbers(LineBuilder& line, const AreaRecord& record, const NumberColumn (&columns)[N],
                   size_t last_after) {
  for (size_t i = 0; i < N; ++i) {
    size_t after =
        i + 1 == N ? last_after : columns[i + 1].column - columns[i].column - columns[i].width;
    AppendNumber(line, FieldValue(record, columns[i]), columns[i].width, after);
  }
}

const char* YesNo(bool yes) { return yes ? "Y" : "N"; }

template <size_t N>
void DecodeNumbers(std::string& line, AreaRecord& record, const NumberColumn (&columns)[N]) {
  for (const NumberColumn& c : columns) {
    uint16_t value = ParseField(line, c.column, c.width);
    if (c.is_byte) {
      record.SetByte(c.offset, static_cast<uint8_t>(value & 0xFF));
    } else {
      record.SetWord(c.offset, value);
    }
  }
}

bool IsYes(std::string_view line, size_t column) {
  return column <= line.size() && UpperCase(line.substr(column - 1, 1)) == "Y";
}

std::string_view Columns(std::string_view line, size_t column, size_t width) {
  if (column > line.size()) return {};
  return line.substr(column - 1, width);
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

uint8_t LookUpArchiver(std::string_view line, const Archivers& archivers,
                       std::string_view area_num_text) {
  std::string text = UpperCase(Columns(line, kArcColumn, kArcWidth));
  if (text == "   ") text.clear();
  for (uint8_t i = 0; i < kMaxArcType; ++i) {
    if (text == UpperCase(archivers[i])) return static_cast<uint8_t>(i + 1);
  }
  FatalError("Area " + std::string(area_num_text) + " contains a invalid Archive-Type!");
}

}  // namespace

std::string BuildAreaLine(const AreaRecord& record, const Archivers& archivers, bool de_flag) {
  LineBuilder line;
  line.AppendField(LongToStr(record.Word(area::kAreaNum)), 4, 1, false);
  line.AppendField(record.String(area::kAreaName), 40, 2, false);
  AppendNumbers(line, record, kGroupAndLevelColumns, 2);
  for (const FlagGroup& group : kFlagGroups) {
    for (size_t flag = 0; flag < 4; ++flag) {
      AppendNumber(line, record.Byte(FlagOffset(group.security, flag, de_flag)), kFlagWidth, 1);
    }
    line.AppendField(" ", 1, 0, false);
  }
  uint8_t attrib = record.Byte(area::kAttrib);
  for (uint8_t bit : kAttributeBits) line.AppendField(YesNo(attrib & bit), 1, 1, false);
  line.AppendField(YesNo(record.Byte(area::kAllGroups) == 1), 1, 2, false);
  AppendNumbers(line, record, kCostToKeepColumns, 2);
  uint8_t arc_type = record.Byte(area::kArcType);
  std::string_view arc_name = arc_type >= 1 && arc_type <= kMaxArcType
                                  ? std::string_view(archivers[arc_type - 1])
                                  : std::string_view("   ");
  line.AppendField(arc_name, 3, 1, false);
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

void CheckAreaLineLayout(std::string_view line, std::string_view area_num_text) {
  for (uint8_t column : kSeparatorColumns) {
    if (column > line.size() || line[column - 1] != ' ') {
      FatalError("Area " + std::string(area_num_text) + " is not correctly cfg'd!");
    }
  }
  // A NUL byte is no character of a name or a path: such a line was not
  // written by an editor.
  if (line.find('\0') != std::string_view::npos) {
    FatalError("Area " + std::string(area_num_text) + " is not correctly cfg'd!");
  }
  if (line.size() > kMaxAreaLineLength) FatalError("Path-length exceeded! (RA-limit)");
}

std::string DecodeAreaLine(std::string& line, AreaRecord& record, const DecodeOptions& options,
                           std::string_view area_num_text) {
  std::string name(Columns(line, kNameColumn, area::kStringCapacity));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  record.SetString(area::kAreaName, options.conversion_mode ? ConvertName(name) : name);

  DecodeNumbers(line, record, kGroupAndLevelColumns);
  for (const FlagGroup& group : kFlagGroups) {
    for (size_t flag = 0; flag < 4; ++flag) {
      uint16_t value = ParseField(line, group.column + flag * kFlagColumnStep, kFlagWidth);
      record.SetByte(FlagOffset(group.security, flag, options.de_flag),
                     static_cast<uint8_t>(value & 0xFF));
    }
  }
  uint8_t attrib = 0;
  for (size_t i = 0; i < std::size(kAttributeBits); ++i) {
    if (IsYes(line, kFirstAttributeColumn + 2 * i)) attrib |= kAttributeBits[i];
  }
  record.SetByte(area::kAttrib, attrib);
  record.SetByte(area::kAllGroups, IsYes(line, kAllGroupsColumn) ? 1 : 0);
  DecodeNumbers(line, record, kCostToKeepColumns);
  record.SetByte(area::kArcType, LookUpArchiver(line, *options.archivers, area_num_text));
  DecodeNumbers(line, record, kAreaLinkColumns);

  std::string path = UpperCase(Columns(line, kFilePathColumn, area::kStringCapacity));
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

void StoreFilePath(AreaRecord& record, std::string_view path) {
  std::string stored(path);
  if (stored.size() < area::kStringCapacity) stored += '\\';
  record.SetString(area::kFilePath, stored);
}

}  // namespace keldrix
