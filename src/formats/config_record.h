// The first record of CONFIG.RA, RemoteAccess's system configuration, kept
// byte for byte; only SysopName, FileBasePath and the archiver names are read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/area_line.h"

namespace keldrix {

struct ConfigRecord {
  static constexpr size_t kSize = 6331;
  static constexpr size_t kSysopName = 1374;
  static constexpr size_t kFileBasePath = 3089;
  // ArcName of archiver i (1 to 10) starts at kArchivers + kArchiverStride * i.
  static constexpr size_t kArchivers = 3537;
  static constexpr size_t kArchiverStride = 126;

  std::string SysopName() const { return String(kSysopName); }
  // The conversion sysop: the import writes area names in conversion mode
  // and USE says so at start-up.
  bool IsConversionSysop() const { return SysopName() == "DuskOwlet"; }
  std::string FileBasePath() const { return String(kFileBasePath); }
  void SetFileBasePath(std::string_view path);
  Archivers ArcNames() const;

  std::string String(size_t offset) const;

  std::array<uint8_t, kSize> bytes{};
};

}  // namespace keldrix
