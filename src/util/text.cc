#include "util/text.h"

#include <cstring>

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

namespace {

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// Whether some byte of eight is below `n` (at most 0x80): (word - n in each
// byte) & ~word has the high bit of some byte set exactly then.
bool HasByteBelow(uint64_t word, uint8_t n) {
  return ((word - kOnes * n) & ~word & kHighBits) != 0;
}

// Whether some byte of eight is outside 0x20 to 0x7E: below 0x20 as in
// HasByteBelow, or above 0x7E, where adding 1 sets its high bit or it had
// that bit already.
bool HasByteOutsidePrintable(uint64_t word) {
  return ((((word - kOnes * 0x20) & ~word) | (word + kOnes) | word) & kHighBits) != 0;
}

uint64_t WordAt(std::string_view text, size_t at) {
  uint64_t word;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

}  // namespace

bool HoldsControlByte(std::string_view text) {
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    if (HasByteBelow(WordAt(text, i), 0x20)) return true;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x20) return true;
  }
  return false;
}

size_t SkipPrintableAscii(std::string_view text, size_t at) {
  for (; at + 8 <= text.size(); at += 8) {
    if (HasByteOutsidePrintable(WordAt(text, at))) break;
  }
  while (at < text.size()) {
    auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c > 0x7E) break;
    ++at;
  }
  return at;
}

std::string HexByte(uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

}  // namespace keldrix
