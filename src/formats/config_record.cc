/*
 * Reads and writes length-prefixed strings inside the raw bytes of the configuration record.
 */
#include "formats/config_record.h"

#include <algorithm>

namespace keldrix {

std::string ConfigRecord::String(size_t offset) const {
  // The length byte may claim more than the record holds: at offset 6300 at most 30 characters are
  // taken.
  size_t length = std::min<size_t>(bytes[offset], kSize - offset - 1);
  return std::string(reinterpret_cast<const char*>(&bytes[offset + 1]), length);
}

void ConfigRecord::SetFileBasePath(std::string_view path) {
  size_t length = std::min<size_t>(path.size(), 255);
  bytes[kFileBasePath] = static_cast<uint8_t>(length);
  std::copy_n(path.begin(), length, bytes.begin() + kFileBasePath + 1);
}

Archivers ConfigRecord::ArcNames() const {
  Archivers names;
  // Counted from 1, so the first name lies at 3537 + 126 = 3663.
  for (size_t i = 1; i <= names.size(); ++i)
    names[i - 1] = String(kArchivers + kArchiverStride * i);
  return names;
}

}  // namespace keldrix
