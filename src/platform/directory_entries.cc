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

// Each byte of `word` with its letter case folded as FoldCase folds it.
uint64_t FoldedWord(uint64_t word) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  uint64_t low = word & ~kHighBits;
  // The high bit of each byte: 'a' or above, above 'z'.
  uint64_t from_a = low + 0x1F1F1F1F1F1F1F1Full;
  uint64_t past_z = low + 0x0505050505050505ull;
  uint64_t small_letters = from_a & ~past_z & ~word & kHighBits;
  return word - (small_letters >> 2);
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

// The shapes a directory keeps an index of: beyond them, its table of names
// answers.
constexpr size_t kMaxShapes = 4;
// The largest number a shape holds a place for (every area number fits).
constexpr uint32_t kMaxNumber = 65535;

// A name taken apart at its first run of digits: "FDB12.HDR" is "FDB", 12
// and ".HDR". False for a name without digits or whose digits are not a
// number's own spelling (a leading zero) or make one above kMaxNumber.
bool SplitAtNumber(std::string_view name, std::string_view* prefix, uint32_t* number,
                   std::string_view* suffix) {
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t first = 0;
  while (first < name.size() && !is_digit(name[first])) ++first;
  size_t end = first;
  uint32_t value = 0;
  for (; end < name.size() && is_digit(name[end]); ++end) {
    // Five digits hold every number up to kMaxNumber.
    if (end - first == 5) return false;
    value = value * 10 + static_cast<uint32_t>(name[end] - '0');
  }
  if (end == first || (name[first] == '0' && end - first > 1) || value > kMaxNumber) return false;
  *prefix = name.substr(0, first);
  *number = value;
  *suffix = name.substr(end);
  return true;
}

}  // namespace

// Whether `name` is spelled as a name of `shape` (letter case aside), and
// its number: the prefix, the number's own digits, the suffix. It is so
// exactly where SplitAtNumber takes it apart into the shape's prefix and
// suffix, as neither holds a digit where the number meets it.
[[gnu::always_inline]] inline bool DirectoryEntries::NumberIn(const Shape& shape,
                                                              std::string_view name,
                                                              uint32_t* number) {
  size_t prefix = shape.prefix.size();
  size_t suffix = shape.suffix.size();
  if (name.size() <= prefix + suffix || name.size() > prefix + suffix + 5) return false;
  if (name.size() >= 8 && prefix <= 8 && suffix <= 8) {
    // The first and the last eight bytes hold the prefix and the suffix.
    uint64_t head, tail;
    std::memcpy(&head, name.data(), 8);
    std::memcpy(&tail, name.data() + name.size() - 8, 8);
    if ((((FoldedWord(head) ^ shape.head) & shape.head_mask) |
         ((FoldedWord(tail) ^ shape.tail) & shape.tail_mask)) != 0) {
      return false;
    }
  } else {
    for (size_t i = 0; i < prefix; ++i) {
      if (FoldCase(name[i]) != shape.prefix[i]) return false;
    }
    for (size_t i = 0, at = name.size() - suffix; i < suffix; ++i, ++at) {
      if (FoldCase(name[at]) != shape.suffix[i]) return false;
    }
  }
  size_t digits = name.size() - prefix - suffix;
  if (digits > 1 && name[prefix] == '0') return false;
  uint32_t value = 0;
  for (size_t i = prefix; i < prefix + digits; ++i) {
    uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(name[i])) - '0';
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  if (value > kMaxNumber) return false;
  *number = value;
  return true;
}

DirectoryEntries::Shape DirectoryEntries::MakeShape(std::string_view prefix,
                                                    std::string_view suffix) {
  Shape shape;
  shape.prefix = FoldedName(prefix);
  shape.suffix = FoldedName(suffix);
  // The prefix at the start of eight bytes, the suffix at their end.
  char head[8] = {}, head_mask[8] = {}, tail[8] = {}, tail_mask[8] = {};
  for (size_t i = 0; i < std::min<size_t>(prefix.size(), 8); ++i) {
    head[i] = shape.prefix[i];
    head_mask[i] = '\xFF';
  }
  for (size_t i = 0; i < std::min<size_t>(suffix.size(), 8); ++i) {
    tail[8 - 1 - i] = shape.suffix[suffix.size() - 1 - i];
    tail_mask[8 - 1 - i] = '\xFF';
  }
  std::memcpy(&shape.head, head, 8);
  std::memcpy(&shape.head_mask, head_mask, 8);
  std::memcpy(&shape.tail, tail, 8);
  std::memcpy(&shape.tail_mask, tail_mask, 8);
  return shape;
}

[[gnu::always_inline]] inline DirectoryEntries::Place* DirectoryEntries::PlaceIn(
    Shape& shape, const Slot& s) const {
  uint32_t number = 0;
  if (!NumberIn(shape, NameOf(s), &number)) return nullptr;
  if (number >= shape.places.size()) shape.places.resize(number + 1);
  return &shape.places[number];
}

void DirectoryEntries::Change(Place& place, const Slot& s, bool was_live) {
  if (place.count == Count::kAsk) return;
  bool live = !s.gone;
  bool mine = place.count == Count::kOne && place.offset == s.offset;
  if (live && !was_live) {
    // A second spelling: the table of names tells them apart from now on.
    place = place.count == Count::kNone ? Place{s.offset, s.kind, s.writing, Count::kOne}
                                        : Place{0, s.kind, s.writing, Count::kAsk};
  } else if (mine && !live) {
    place.count = Count::kNone;
  } else if (mine) {
    place.kind = s.kind;
    place.writing = s.writing;
  }
}

void DirectoryEntries::TellShapes(uint32_t k, bool was_live) const {
  const Slot& s = entries_[k];
  for (Shape& shape : shapes_) {
    // A name is of one shape at most.
    if (Place* place = PlaceIn(shape, s)) {
      Change(*place, s, was_live);
      return;
    }
  }
  // The first entry of a shape: its shape is kept from now on, while there
  // is room for it. No entry of it came before, or its shape would be kept.
  std::string_view prefix, suffix;
  uint32_t number = 0;
  if (s.gone || shapes_.size() == kMaxShapes ||
      !SplitAtNumber(NameOf(s), &prefix, &number, &suffix)) {
    return;
  }
  Shape& made = shapes_.emplace_back(MakeShape(prefix, suffix));
  if (Place* place = PlaceIn(made, s)) Change(*place, s, was_live);
}

bool DirectoryEntries::FindNumbered(std::string_view name, size_t* count, Entry* entry) const {
  uint32_t number = 0;
  const Shape* shape = nullptr;
  for (const Shape& known : shapes_) {
    if (NumberIn(known, name, &number)) {
      shape = &known;
      break;
    }
  }
  if (shape == nullptr) {
    // A shape that no entry had while there was room for it: no entry is
    // spelled alike.
    std::string_view prefix, suffix;
    if (shapes_.size() == kMaxShapes || !SplitAtNumber(name, &prefix, &number, &suffix)) {
      return false;
    }
    *count = 0;
    return true;
  }
  *count = 0;
  if (number >= shape->places.size()) return true;
  const Place& place = shape->places[number];
  if (place.count == Count::kAsk) return false;
  if (place.count == Count::kOne) {
    // Spelled alike, so of the same length.
    *entry = Entry{std::string_view(names_.data() + place.offset, name.size()), place.kind,
                   place.writing};
    *count = 1;
  }
  return true;
}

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
  TellShapes(static_cast<uint32_t>(entries_.size() - 1), false);
}

void DirectoryEntries::Add(std::string_view name, Kind kind, Writing writing) {
  Index();
  if (!table_.empty()) {
    uint32_t hash = FoldedHashOf(name);
    size_t mask = table_.size() - 1;
    for (size_t i = hash & mask; table_[i] != 0; i = (i + 1) & mask) {
      uint32_t k = table_[i] - 1;
      Slot& s = entries_[k];
      if (s.hash == hash && NameOf(s) == name) {
        bool was_live = !s.gone;
        s.kind = kind;
        s.writing = writing;
        s.gone = false;
        TellShapes(k, was_live);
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
    TellShapes(k, true);
    return false;
  });
}

void DirectoryEntries::RemoveAlike(std::string_view name) {
  VisitAlike(name, [&](uint32_t k) {
    entries_[k].gone = true;
    TellShapes(k, true);
    return true;
  });
}

size_t DirectoryEntries::FindAlike(std::string_view name, Entry* entry) const {
  size_t count = 0;
  if (FindNumbered(name, &count, entry)) return count;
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
