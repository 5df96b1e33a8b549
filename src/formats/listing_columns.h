// The columns of an area line, in line order: the label over each in the
// header line, where it stands, what it holds and which record field it maps to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "formats/area_record.h"

namespace keldrix {

enum class ColumnKind : uint8_t {
  kNumber,    // the area number (A#), written left-aligned
  kWord,      // a 16-bit number, right-aligned
  kByte,      // an 8-bit number, right-aligned
  kFlag,      // Y or N: one bit of a byte
  kText,      // a string of the record, left-aligned
  kArchiver,  // the ArcName of an archiver of CONFIG.RA, by its number
};

struct ListingColumn {
  std::string_view label;
  uint8_t first;  // counted from 1
  uint8_t last;
  ColumnKind kind;
  size_t offset;    // of the record field
  uint8_t bit = 0;  // of a flag
  // With /D the column carries the NotFlags byte beside the Flags byte it maps to.
  bool de_flag = false;

  constexpr size_t width() const { return static_cast<size_t>(last - first + 1); }
  constexpr bool IsNumeric() const {
    return kind == ColumnKind::kNumber || kind == ColumnKind::kWord || kind == ColumnKind::kByte;
  }
  // The largest value the record field holds.
  constexpr uint16_t max() const { return kind == ColumnKind::kByte ? 0xFF : 0xFFFF; }
  // The offset of the field the column carries, with or without /D.
  constexpr size_t OffsetWith(bool de_flag_option) const {
    return offset + (de_flag && de_flag_option ? area::kNotFlags - area::kFlags : 0);
  }
};

namespace listing_columns {
constexpr ListingColumn Number(std::string_view label, uint8_t first, uint8_t last, size_t offset) {
  return {label, first, last, ColumnKind::kNumber, offset};
}
constexpr ListingColumn Word(std::string_view label, uint8_t first, uint8_t last, size_t offset) {
  return {label, first, last, ColumnKind::kWord, offset};
}
constexpr ListingColumn Byte(std::string_view label, uint8_t first, uint8_t last, size_t offset) {
  return {label, first, last, ColumnKind::kByte, offset};
}
// Flag byte `flag` (0 to 3) of a security block: its Flags, with /D its NotFlags.
constexpr ListingColumn FlagByte(std::string_view label, uint8_t first, size_t security,
                                 size_t flag) {
  return {label,
          first,
          static_cast<uint8_t>(first + 2),
          ColumnKind::kByte,
          security + area::kFlags + flag,
          0,
          true};
}
constexpr ListingColumn Flag(std::string_view label, uint8_t column, size_t offset, uint8_t bit) {
  return {label, column, column, ColumnKind::kFlag, offset, bit};
}
constexpr ListingColumn Text(std::string_view label, uint8_t first, uint8_t last, size_t offset) {
  return {label, first, last, ColumnKind::kText, offset};
}
}  // namespace listing_columns

inline constexpr ListingColumn kListingColumns[] = {
    listing_columns::Number("A#", 1, 4, area::kAreaNum),
    listing_columns::Text("AreaName", 6, 45, area::kAreaName),
    listing_columns::Word("G#", 48, 49, area::kGroup),
    listing_columns::Word("G1", 51, 52, area::kAltGroup),
    listing_columns::Word("G2", 54, 55, area::kAltGroup + 2),
    listing_columns::Word("G3", 57, 58, area::kAltGroup + 4),
    listing_columns::Word("DLsec", 61, 65, area::kDownloadSec + area::kLevel),
    listing_columns::Word("LSsec", 67, 71, area::kListSec + area::kLevel),
    listing_columns::Word("ULsec", 73, 77, area::kUploadSec + area::kLevel),
    listing_columns::FlagByte("D-A", 80, area::kDownloadSec, 0),
    listing_columns::FlagByte("D-B", 84, area::kDownloadSec, 1),
    listing_columns::FlagByte("D-C", 88, area::kDownloadSec, 2),
    listing_columns::FlagByte("D-D", 92, area::kDownloadSec, 3),
    listing_columns::FlagByte("L-A", 97, area::kListSec, 0),
    listing_columns::FlagByte("L-B", 101, area::kListSec, 1),
    listing_columns::FlagByte("L-C", 105, area::kListSec, 2),
    listing_columns::FlagByte("L-D", 109, area::kListSec, 3),
    listing_columns::FlagByte("U-A", 114, area::kUploadSec, 0),
    listing_columns::FlagByte("U-B", 118, area::kUploadSec, 1),
    listing_columns::FlagByte("U-C", 122, area::kUploadSec, 2),
    listing_columns::FlagByte("U-D", 126, area::kUploadSec, 3),
    // Attributes 1 to 8, in the listing's order, which is not the bit order.
    listing_columns::Flag("1", 131, area::kAttrib, area::kNewFileScan),
    listing_columns::Flag("2", 133, area::kAttrib, area::kDupeScan),
    listing_columns::Flag("3", 135, area::kAttrib, area::kCdRomArea),
    listing_columns::Flag("4", 137, area::kAttrib, area::kFreeFiles),
    listing_columns::Flag("5", 139, area::kAttrib, area::kLongDescriptions),
    listing_columns::Flag("6", 141, area::kAttrib, area::kDirectDownload),
    listing_columns::Flag("7", 143, area::kAttrib, area::kPasswordUpload),
    listing_columns::Flag("8", 145, area::kAttrib, area::kScanUploads),
    // Only bit 0 of AllGroups is the column's; RemoteAccess reserves the others.
    listing_columns::Flag("9", 147, area::kAllGroups, 0x01),
    listing_columns::Word("Cst", 150, 152, area::kDefaultCost),
    listing_columns::Byte("Dev", 154, 156, area::kDevice),
    listing_columns::Byte("Age", 158, 160, area::kMinAge),
    listing_columns::Word("DL!", 162, 164, area::kKeepDaysDL),
    listing_columns::Word("FD!", 166, 168, area::kKeepDaysFD),
    {"Arc", 171, 173, ColumnKind::kArchiver, area::kArcType},
    listing_columns::Word("Upld", 175, 178, area::kUploadArea),
    listing_columns::Word("Move", 180, 183, area::kMoveArea),
    // The last column runs on to the end of the line.
    listing_columns::Text("FilePath", 186, 225, area::kFilePath),
};

// The column of a label; a label no column has does not compile where a
// constant is asked for.
constexpr const ListingColumn& ColumnLabelled(std::string_view label) {
  for (const ListingColumn& c : kListingColumns) {
    if (c.label == label) return c;
  }
  throw "no column of that label";
}

inline constexpr const ListingColumn& kAreaNumCol = ColumnLabelled("A#");
inline constexpr const ListingColumn& kAreaNameCol = ColumnLabelled("AreaName");
inline constexpr const ListingColumn& kArcCol = ColumnLabelled("Arc");
inline constexpr const ListingColumn& kUpldCol = ColumnLabelled("Upld");
inline constexpr const ListingColumn& kMoveCol = ColumnLabelled("Move");
inline constexpr const ListingColumn& kFilePathCol = ColumnLabelled("FilePath");

namespace listing_columns {
constexpr size_t CountSeparators() {
  size_t count = 0;
  for (size_t i = 0; i + 1 < std::size(kListingColumns); ++i) {
    count += kListingColumns[i + 1].first - kListingColumns[i].last - 1;
  }
  return count;
}
constexpr std::array<uint8_t, CountSeparators()> Separators() {
  std::array<uint8_t, CountSeparators()> separators{};
  size_t n = 0;
  for (size_t i = 0; i + 1 < std::size(kListingColumns); ++i) {
    for (int c = kListingColumns[i].last + 1; c < kListingColumns[i + 1].first; ++c) {
      separators[n++] = static_cast<uint8_t>(c);
    }
  }
  return separators;
}
}  // namespace listing_columns

// The columns between the fields of an area line, which hold a blank.
inline constexpr auto kSeparatorColumns = listing_columns::Separators();

}  // namespace keldrix
