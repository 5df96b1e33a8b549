/*
 * Keeps directory entries in a multimap whose hash and equality ignore case, so one equal_range
 * call yields the spellings of a name together. Changes touch the exact spelling alone; lookups
 * impose byte order themselves, as the map has none.
 */
#include "platform/posix_name_index.h"

#include <algorithm>
#include <cstdint>

#include "platform/dos_name.h"

namespace keldrix {

size_t NameIndex::FoldedHash::operator()(std::string_view name) const {
  // FNV-1a of the folded text.
  uint32_t h = 2166136261u;
  // Must fold just as FoldedEqual compares: names that are equal but hash apart would be missed by
  // equal_range.
  for (char c : name) h = (h ^ static_cast<unsigned char>(FoldCase(c))) * 16777619u;
  return h;
}

bool NameIndex::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return EqualsIgnoringCase(a, b);
}

void NameIndex::Add(std::string_view name, HostEntryType type) {
  auto [first, last] = names_.equal_range(name);
  for (auto it = first; it != last; ++it) {
    if (it->first == name) {
      it->second = type;
      return;
    }
  }
  names_.emplace_hint(first, std::string(name), type);
}

void NameIndex::Remove(std::string_view name) {
  auto [first, last] = names_.equal_range(name);
  for (auto it = first; it != last; ++it) {
    if (it->first == name) {
      // Erasing invalidates `it`, so the loop must not go on to ++it.
      names_.erase(it);
      return;
    }
  }
}

std::vector<std::string> NameIndex::Find(std::string_view name) const {
  std::vector<std::string> found;
  auto [first, last] = names_.equal_range(name);
  for (auto it = first; it != last; ++it) found.push_back(it->first);
  std::sort(found.begin(), found.end());
  return found;
}

bool NameIndex::FindEntry(std::string_view component, std::string* actual,
                          HostEntryType* type) const {
  auto [first, last] = names_.equal_range(component);
  auto best = last;
  for (auto it = first; it != last; ++it) {
    if (it->first == component) {
      best = it;
      break;
    }
    // `last` means nothing chosen yet. Looking up "readme" among "Readme" and "README" gives
    // "README", since 'E' sorts before 'e'.
    if (best == last || it->first < best->first) best = it;
  }
  if (best == last) return false;
  *actual = best->first;
  *type = best->second;
  return true;
}

}  // namespace keldrix
