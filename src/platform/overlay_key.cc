// Keys of the overlay's changes: DOS names folded to capitals with "." and
// ".." resolved.
#include "platform/overlay_key.h"

#include "platform/dos_name.h"

namespace keldrix {
namespace {

// An empty key is the current directory and "C:" is the current directory of that drive; a
// backslash after either would turn the key into a root's.
bool NeedsSeparator(const std::string& parent) {
  return !parent.empty() && parent.back() != ':' && parent.back() != '\\';
}

bool EndsInDotDot(const std::string& key, size_t prefix) {
  size_t n = key.size();
  return n >= prefix + 2 && key.compare(n - 2, 2, "..") == 0 &&
         (n == prefix + 2 || key[n - 3] == '\\');
}

// Where the last component of a key begins, its separator included.
size_t LastComponentCut(const std::string& key, size_t prefix) {
  size_t cut = key.rfind('\\');
  // The cut stays out of the prefix: in "C:\RA" the last backslash is at 2 and the prefix is 3
  // long, so the cut is 3 and the root "C:\" keeps its backslash.
  return cut == std::string::npos || cut < prefix ? prefix : cut;
}

}  // namespace

OverlayKey OverlayKeyOf(std::string_view name) {
  OverlayKey k;
  std::string& key = k.key;
  key.reserve(name.size() + 2);
  size_t i = 0;
  char first = name.empty() ? 0 : FoldCase(name[0]);
  if (name.size() >= 2 && name[1] == ':' && first >= 'A' && first <= 'Z') {
    key += first;
    key += ':';
    i = 2;
  }
  if (i < name.size() && IsDosSeparator(name[i])) key += '\\';
  const size_t prefix = key.size();
  while (i < name.size()) {
    size_t end = i;
    while (end < name.size() && !IsDosSeparator(name[end])) ++end;
    std::string_view component = name.substr(i, end - i);
    i = end + 1;
    if (component.empty() || component == ".") continue;
    // With nothing left to drop, ".." is kept as a component, so "..\..\A" stays as it is instead
    // of the second ".." cancelling the first.
    if (component == ".." && key.size() > prefix && !EndsInDotDot(key, prefix)) {
      key.resize(LastComponentCut(key, prefix));
      continue;
    }
    if (key.size() > prefix) key += '\\';
    for (char c : component) key += FoldCase(c);
  }
  k.has_parent = key.size() > prefix;
  if (k.has_parent) k.parent = key.substr(0, LastComponentCut(key, prefix));
  return k;
}

std::string OverlayParentName(std::string_view name) {
  std::string parent = DirectoryPart(name);
  if (parent.empty()) return ".";
  return parent + ".";
}

// `folded_name` is appended unchanged, so it must be in capitals already, or the result differs
// from the key OverlayKeyOf makes for the same name.
std::string OverlayChildKey(const std::string& parent, std::string_view folded_name) {
  std::string key = parent;
  if (NeedsSeparator(key)) key += '\\';
  key += folded_name;
  return key;
}

}  // namespace keldrix
