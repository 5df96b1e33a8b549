#include "platform/directory_entries.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_name.h"

namespace keldrix {
namespace {

// A hash of the name that ignores bit 5 of each byte, eight bytes at a
// time: names spelled alike but for letter case meet (and some others,
// which the comparison tells apart).
uint32_t FoldedHashOf(std::string_view name) {
  constexpr uint64_t kCaseBits = 0xDFDFDFDFDFDFDFDFull;
  auto mix = [](uint64_t h, uint64_t word) {
    h = (h ^ (word & kCaseBits)) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
  };
  uint64_t h = name.size() * 0x9E3779B97F4A7C15ull;
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    h = mix(h, word);
  }
  if (i < name.size()) {
    uint64_t word = 0;
    for (size_t k = i; k < name.size(); ++k) {
      word |= static_cast<uint64_t>(static_cast<unsigned char>(name[k])) << (8 * (k - i));
    }
    h = mix(h, word);
  }
  return static_cast<uint32_t>(h ^ (h >> 32));
}

// EqualsIgnoringCase, the same spelling tested first: it is the usual one.
bool SpelledAlike(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

}  // namespace

template <typename Visit>
void DirectoryEntries::VisitAlike(std::string_view name, Visit visit) const {
  Index();
  if (table_.empty()) return;
  uint32_t hash = FoldedHashOf(name);
  size_t mask = table_.size() - 1;
  for (size_t i = hash & mask; table_[i] != 0; i = (i + 1) & mask) {
    uint32_t k = table_[i] - 1;
    const Slot& s = entries_[k];
    if (s.gone || s.hash != hash || !SpelledAlike(NameOf(s), name)) continue;
    if (!visit(k)) return;
  }
}

void DirectoryEntries::Insert(uint32_t k) const {
  size_t mask = table_.size() - 1;
  size_t i = entries_[k].hash & mask;
  while (table_[i] != 0) i = (i + 1) & mask;
  table_[i] = k + 1;
}

void DirectoryEntries::Index() const {
  if (indexed_ == entries_.size()) return;
  for (size_t k = indexed_; k < entries_.size(); ++k) {
    entries_[k].hash = FoldedHashOf(NameOf(entries_[k]));
  }
  // At most half the places taken, so that a search ends soon.
  if (entries_.size() * 2 > table_.size()) {
    size_t size = 64;
    while (size < entries_.size() * 2) size *= 2;
    table_.assign(size, 0);
    indexed_ = 0;
  }
  for (; indexed_ < entries_.size(); ++indexed_) Insert(static_cast<uint32_t>(indexed_));
}

void DirectoryEntries::Append(std::string_view name, Kind kind, Writing writing) {
  entries_.push_back(Slot{static_cast<uint32_t>(names_.size()), static_cast<uint16_t>(name.size()),
                          kind, writing, false, 0});
  names_.append(name);
}

void DirectoryEntries::Add(std::string_view name, Kind kind, Writing writing) {
  Index();
  if (!table_.empty()) {
    uint32_t hash = FoldedHashOf(name);
    size_t mask = table_.size() - 1;
    for (size_t i = hash & mask; table_[i] != 0; i = (i + 1) & mask) {
      Slot& s = entries_[table_[i] - 1];
      if (s.hash == hash && NameOf(s) == name) {
        s.kind = kind;
        s.writing = writing;
        s.gone = false;
        return;
      }
    }
  }
  Append(name, kind, writing);
}

void DirectoryEntries::Remove(std::string_view name) {
  VisitAlike(name, [&](uint32_t k) {
    if (NameOf(entries_[k]) != name) return true;
    entries_[k].gone = true;
    return false;
  });
}

void DirectoryEntries::RemoveAlike(std::string_view name) {
  VisitAlike(name, [&](uint32_t k) {
    entries_[k].gone = true;
    return true;
  });
}

size_t DirectoryEntries::FindAlike(std::string_view name, Entry* entry) const {
  size_t count = 0;
  VisitAlike(name, [&](uint32_t k) {
    if (count++ == 0) *entry = Entry{NameOf(entries_[k]), entries_[k].kind, entries_[k].writing};
    return true;
  });
  return count;
}

size_t DirectoryEntries::CountAlike(std::string_view name) const {
  Entry entry;
  return FindAlike(name, &entry);
}

std::vector<std::string> DirectoryEntries::NamesAlike(std::string_view name) const {
  std::vector<std::string> names;
  VisitAlike(name, [&](uint32_t k) {
    names.emplace_back(NameOf(entries_[k]));
    return true;
  });
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace keldrix
