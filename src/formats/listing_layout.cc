#include "formats/listing_layout.h"

#include <limits>

#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr char kBoxTopLeft = '\xDA';
constexpr char kBoxTopRight = '\xBF';
constexpr char kBoxDash = '\xC4';

std::string BuildHeaderLine() {
  std::string dashes14(14, kBoxDash);
  std::string header = "A#   ";
  header += kBoxTopLeft + dashes14 + " AreaName " + dashes14 + kBoxTopRight;
  header += "  G# G1 G2 G3  DLsec LSsec ULsec ";
  header += " D-A D-B D-C D-D  L-A L-B L-C L-D  U-A U-B U-C U-D ";
  header += " 1 2 3 4 5 6 7 8 9  Cst Dev Age DL! FD!  Arc Upld Move ";
  header +=
      std::string(" ") + kBoxTopLeft + " FilePath " + std::string(28, kBoxDash) + kBoxTopRight;
  return header;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

const std::string& ListingHeaderLine() {
  static const std::string header = BuildHeaderLine();
  return header;
}

std::optional<int32_t> ParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  // The magnitude may reach 2^31 for the most negative value.
  const int64_t limit =
      static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = HexDigitValue(text[i]);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

uint16_t ParseField(std::string& line, size_t column, size_t width) {
  size_t first = column - 1;
  size_t last = first + width - 1;
  while (last < line.size() && line[last] == ' ') {
    line.erase(last, 1);
    line.insert(first, 1, '0');
  }
  std::string_view field;
  if (first < line.size()) field = std::string_view(line).substr(first, width);
  std::optional<int32_t> value = ParseNumber(field);
  if (!value) FatalError("the supplied file is incorrect and unusable!");
  return static_cast<uint16_t>(static_cast<uint32_t>(*value) & 0xFFFF);
}

}  // namespace keldrix
