// One FILES.RA area record of 168 bytes, kept as its raw bytes: fields are
// read and written at their offsets, so every byte no field touches survives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/little_endian.h"

namespace keldrix {

// Field offsets within an AreaRecord.
namespace area {
constexpr size_t kAreaNum = 0;    // u16
constexpr size_t kAreaName = 4;   // String[40]
constexpr size_t kAttrib = 45;    // u8, bit set
constexpr size_t kFilePath = 46;  // String[40]
constexpr size_t kKeepDaysDL = 87;
constexpr size_t kKeepDaysFD = 89;
constexpr size_t kMoveArea = 107;
constexpr size_t kMinAge = 109;   // u8
constexpr size_t kArcType = 110;  // u8
constexpr size_t kGroup = 111;
constexpr size_t kAllGroups = 113;  // u8
constexpr size_t kDefaultCost = 114;
constexpr size_t kUploadArea = 116;
constexpr size_t kUploadSec = 118;    // AreaSecurity
constexpr size_t kDownloadSec = 128;  // AreaSecurity
constexpr size_t kListSec = 138;      // AreaSecurity
constexpr size_t kAltGroup = 148;     // 3 x u16
constexpr size_t kDevice = 154;       // u8
constexpr size_t kStringCapacity = 40;

// Within an AreaSecurity block of 10 bytes.
constexpr size_t kLevel = 0;     // u16
constexpr size_t kFlags = 2;     // 4 x u8, flag sets A to D
constexpr size_t kNotFlags = 6;  // 4 x u8

// Attrib bits.
constexpr uint8_t kNewFileScan = 0x01;
constexpr uint8_t kDupeScan = 0x02;
constexpr uint8_t kLongDescriptions = 0x04;
constexpr uint8_t kCdRomArea = 0x08;
constexpr uint8_t kFreeFiles = 0x10;
constexpr uint8_t kDirectDownload = 0x20;
constexpr uint8_t kPasswordUpload = 0x40;
constexpr uint8_t kScanUploads = 0x80;
}  // namespace area

// The highest area number a listing line may carry.
constexpr size_t kMaxAreaNumber = 52999;

// Whether `number` is one of the areas 1 to 52999.
constexpr bool IsAreaNumber(uint32_t number) { return number >= 1 && number <= kMaxAreaNumber; }

struct AreaRecord {
  static constexpr size_t kSize = 168;

  uint8_t Byte(size_t offset) const { return bytes[offset]; }
  void SetByte(size_t offset, uint8_t value) { bytes[offset] = value; }
  uint16_t Word(size_t offset) const { return LoadWord(&bytes[offset]); }
  void SetWord(size_t offset, uint16_t value) { StoreWord(&bytes[offset], value); }
  // A String[40]: its first `length` characters; a length above 40 counts as 40.
  std::string String(size_t offset) const;
  // The same characters as they stand in the record, without a copy.
  std::string_view StringView(size_t offset) const;
  // Sets the length and the characters; the bytes behind the new length stay.
  void SetString(size_t offset, std::string_view text);

  // An empty AreaName marks an unused area.
  bool IsUnused() const { return bytes[area::kAreaName] == 0; }

  std::array<uint8_t, kSize> bytes{};
};

}  // namespace keldrix
