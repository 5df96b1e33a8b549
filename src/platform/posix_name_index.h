// The names of one host directory as a read of it found them, looked up
// without regard to letter case and kept right as names are made and removed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace keldrix {

// What a read of a directory tells of an entry: a plain file, a directory,
// or something only a stat can tell (a symbolic link, an unknown type).
enum HostEntryType : char {
  kEntryFile = 'f',
  kEntryDirectory = 'd',
  kEntryUnknown = '?',
};

class NameIndex {
 public:
  // Adds a name, or gives one spelled so what it is now.
  void Add(std::string_view name, HostEntryType type);
  void Remove(std::string_view name);

  // Hands every name and what it is to `take`, in no particular order.
  template <typename Take>
  void ForEach(Take take) const {
    for (const auto& [name, type] : names_) take(std::string_view(name), type);
  }

  // The names that fold like `name`, in byte order.
  std::vector<std::string> Find(std::string_view name) const;

  // The entry a DOS name stands for: its exact spelling, else the first in
  // byte order of the names that fold alike. False when there is none.
  bool FindEntry(std::string_view component, std::string* actual, HostEntryType* type) const;

  size_t size() const { return names_.size(); }

 private:
  // Names that differ only in letter case have one key: they meet in one
  // range of the map.
  struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::unordered_multimap<std::string, HostEntryType, FoldedHash, FoldedEqual> names_;
};

}  // namespace keldrix
