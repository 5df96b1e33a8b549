#include "util/text.h"

namespace keldrix {

std::string UpperCase(std::string_view s) {
  std::string upper(s);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return upper;
}

std::string AddBackslash(std::string_view s) {
  std::string result(s);
  if ((result.empty() || result.back() != '\\') && result.size() < kMaxStringLength) {
    result += '\\';
  }
  return result;
}

std::string LongToStr(int32_t value) { return std::to_string(value); }

}  // namespace keldrix
