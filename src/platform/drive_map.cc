/*
 * Picks the drive variables out of an environment map and returns their host directories keyed by
 * upper-case letter.
 */
#include "platform/drive_map.h"

#include <string_view>

#include "platform/dos_name.h"

namespace keldrix {

std::map<char, std::string> DriveMapFromEnvironment(const std::map<std::string, std::string>& env) {
  constexpr std::string_view kPrefix = kDriveVariablePrefix;
  std::map<char, std::string> drives;
  for (const auto& [name, value] : env) {
    // An empty value counts as unset. The length check leaves exactly one character behind the
    // prefix, which `name.back()` reads below.
    if (value.empty() || name.size() != kPrefix.size() + 1) continue;
    if (std::string_view(name).substr(0, kPrefix.size()) != kPrefix) continue;
    char letter = name.back();
    bool upper = letter >= 'A' && letter <= 'Z';
    bool lower = letter >= 'a' && letter <= 'z';
    if (!upper && !lower) continue;
    // KELDRIX_DRIVE_c is taken too, but KELDRIX_DRIVE_C wins over it.
    if (upper) {
      drives[letter] = value;
    } else {
      // `emplace` keeps an entry already there, so the upper-case spelling wins in either order.
      drives.emplace(FoldCase(letter), value);
    }
  }
  return drives;
}

}  // namespace keldrix
