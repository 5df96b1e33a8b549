#include "formats/area_record.h"

#include <algorithm>
#include <cstring>

namespace keldrix {

std::string AreaRecord::String(size_t offset) const { return std::string(StringView(offset)); }

std::string_view AreaRecord::StringView(size_t offset) const {
  size_t length = std::min<size_t>(bytes[offset], area::kStringCapacity);
  return std::string_view(reinterpret_cast<const char*>(&bytes[offset + 1]), length);
}

void AreaRecord::SetString(size_t offset, std::string_view text) {
  size_t length = std::min(text.size(), area::kStringCapacity);
  bytes[offset] = static_cast<uint8_t>(length);
  uint8_t* to = &bytes[offset + 1];
  if (length < 8) {
    std::copy_n(text.begin(), length, to);
    return;
  }
  // Eight characters at a time, the last eight over the ones before: only
  // the text is read, and only its room in the record written.
  for (size_t at = 0; at < length; at += 8) {
    size_t from = std::min(at, length - 8);
    std::memcpy(to + from, text.data() + from, 8);
  }
}

}  // namespace keldrix
