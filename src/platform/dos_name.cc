#include "platform/dos_name.h"

#include "platform/cp437.h"
#include "util/text.h"

namespace keldrix {
namespace {

// Matches one part of a name ("*" ends the pattern part, "?" takes one character).
bool MatchesPart(std::string_view pattern, std::string_view part) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (i >= part.size()) return false;
    if (pattern[i] != '?' && FoldCase(pattern[i]) != FoldCase(part[i])) return false;
  }
  return i == part.size();
}

void SplitAtLastDot(std::string_view name, std::string_view* base, std::string_view* ext) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    *base = name;
    *ext = {};
  } else {
    *base = name.substr(0, dot);
    *ext = name.substr(dot + 1);
  }
}

// "C:" and the like at the start of a name.
bool HasDriveLetter(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

constexpr std::string_view kNeverInDosNames = "\"*+,/:;<=>?[\\]|";
constexpr std::string_view kDosDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};

// "a blank in MY GAMES", or after or before the name, where DOS shows none.
std::string BlankText(std::string_view component) {
  size_t first = component.find_first_not_of(' ');
  size_t last = component.find_last_not_of(' ');
  if (first == std::string_view::npos) return "a component of blanks only, DOS names hold none";
  std::string_view name = component.substr(first, last - first + 1);
  std::string where = "in";
  if (first > 0) where = "before";
  if (last + 1 < component.size()) where = "after";
  return "a blank " + where + " " + std::string(name) + ", DOS names hold none";
}

// What a byte a DOS name never holds is; empty for one it may hold.
std::string ForbiddenByteText(std::string_view component, unsigned char c) {
  std::string invisible = InvisibleByteText(c);
  if (!invisible.empty()) return invisible + " in the path";
  if (c < 0x20 || c == 0x7F) return "a control byte (" + HexByte(c) + ") in the path";
  if (c == ' ') return BlankText(component);
  if (kNeverInDosNames.find(static_cast<char>(c)) != std::string_view::npos) {
    return "'" + std::string(1, static_cast<char>(c)) + "' is a character DOS names never hold";
  }
  return {};
}

bool IsDosDevice(std::string_view base) {
  for (std::string_view device : kDosDevices) {
    if (EqualsIgnoringCase(base, device)) return true;
  }
  // COM1-COM9 and LPT1-LPT9.
  return base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
         (EqualsIgnoringCase(base.substr(0, 3), "COM") ||
          EqualsIgnoringCase(base.substr(0, 3), "LPT"));
}

}  // namespace

std::optional<std::string> DosComponentFault(std::string_view component) {
  for (char c : component) {
    std::string text = ForbiddenByteText(component, static_cast<unsigned char>(c));
    if (!text.empty()) return text;
  }
  std::string shown(component);
  size_t dot = component.find('.');
  if (dot != std::string_view::npos && component.find('.', dot + 1) != std::string_view::npos) {
    return shown + " holds more than one dot, a DOS name holds one at most";
  }
  std::string_view base = component.substr(0, dot);
  std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
  if (base.empty()) return shown + " has no name before its dot";
  if (dot != std::string_view::npos && ext.empty()) return shown + " ends in a dot";
  if (base.size() > 8 || ext.size() > 3) {
    return shown + " is longer than a DOS name (8 characters, a dot and 3)";
  }
  if (IsDosDevice(base)) {
    if (ext.empty()) return shown + " is a DOS device";
    return shown + " names the DOS device " + std::string(base);
  }
  return std::nullopt;
}

std::optional<DosNameFault> FindDosNameFault(std::string_view name) {
  size_t start = HasDriveLetter(name) ? 2 : 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsDosSeparator(name[end])) ++end;
    std::string_view component = name.substr(start, end - start);
    if (!component.empty() && component != "." && component != "..") {
      std::optional<std::string> what = DosComponentFault(component);
      if (what) return DosNameFault{start, component.size(), std::move(*what)};
    }
    start = end + 1;
  }
  return std::nullopt;
}

bool EndsWithDot(std::string_view name) {
  size_t end = name.size();
  while (end > 0 && IsDosSeparator(name[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !IsDosSeparator(name[start - 1])) --start;
  std::string_view last = name.substr(start, end - start);
  if (start == 0 && last.size() >= 2 && last[1] == ':') last.remove_prefix(2);
  return last == ".";
}

DosName ParseDosName(std::string_view name) {
  DosName parsed;
  if (HasDriveLetter(name)) {
    parsed.drive = FoldCase(name[0]);
    name.remove_prefix(2);
  }
  parsed.rooted = !name.empty() && IsDosSeparator(name[0]);
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsDosSeparator(name[end])) ++end;
    std::string_view component = name.substr(start, end - start);
    if (!component.empty() && component != ".") parsed.components.emplace_back(component);
    start = end + 1;
  }
  return parsed;
}

std::string DirectoryPart(std::string_view name) {
  size_t cut = name.find_last_of("\\/");
  if (cut != std::string_view::npos) return std::string(name.substr(0, cut + 1));
  if (name.size() >= 2 && name[1] == ':') return std::string(name.substr(0, 2));
  return {};
}

std::string FilePart(std::string_view name) {
  return std::string(name.substr(DirectoryPart(name).size()));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  std::string_view pattern_base, pattern_ext, name_base, name_ext;
  SplitAtLastDot(pattern, &pattern_base, &pattern_ext);
  SplitAtLastDot(name, &name_base, &name_ext);
  return MatchesPart(pattern_base, name_base) && MatchesPart(pattern_ext, name_ext);
}

}  // namespace keldrix
