#include "formats/area_record.h"

#include <algorithm>

namespace keldrix {

std::string AreaRecord::String(size_t offset) const { return std::string(StringView(offset)); }

std::string_view AreaRecord::StringView(size_t offset) const {
  size_t length = std::min<size_t>(bytes[offset], area::kStringCapacity);
  return std::string_view(reinterpret_cast<const char*>(&bytes[offset + 1]), length);
}

void AreaRecord::SetString(size_t offset, std::string_view text) {
  size_t length = std::min(text.size(), area::kStringCapacity);
  bytes[offset] = static_cast<uint8_t>(length);
  std::copy_n(text.begin(), length, bytes.begin() + static_cast<ptrdiff_t>(offset + 1));
}

}  // namespace keldrix
