#include "platform/dos_name.h"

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

}  // namespace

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
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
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
