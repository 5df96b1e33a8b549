// What one read of a directory found: each entry's name, what it is and
// whether it may be written, looked up by name without regard to letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keldrix {

// What a read of a directory tells of its entries: what each is, or also
// whether the user running the program may write it (which costs a look at
// each entry on some hosts).
enum class EntryDetail {
  kKinds,
  kKindsAndWriting,
};

class DirectoryEntries {
 public:
  // What an entry is, as a test of a name in it answers, links followed;
  // kUnsure where only a test of the name itself can tell (a symbolic link).
  enum class Kind : uint8_t { kFile, kDirectory, kOther, kUnsure };
  // Whether the user running the program may write the entry, as
  // FileSystem::MayWrite answers; kAsk where only MayWrite can tell.
  enum class Writing : uint8_t { kAsk, kYes, kNo };

  struct Entry {
    std::string_view name;
    Kind kind;
    Writing writing;
  };

  // Adds an entry the read found: no entry is spelled so yet.
  void Append(std::string_view name, Kind kind, Writing writing = Writing::kAsk);
  // Adds an entry, or gives the one spelled so what it is now.
  void Add(std::string_view name, Kind kind, Writing writing = Writing::kAsk);
  // Drops the entry spelled exactly so.
  void Remove(std::string_view name);
  // Drops every entry spelled as `name` is, letter case aside.
  void RemoveAlike(std::string_view name);

  // How many entries are spelled as `name` is, letter case aside; `*entry`
  // is one of them where there is one.
  size_t FindAlike(std::string_view name, Entry* entry) const;
  size_t CountAlike(std::string_view name) const;
  // Their names, in byte order.
  std::vector<std::string> NamesAlike(std::string_view name) const;

  // Hands every entry to `take`, in the order of the read.
  template <typename Take>
  void ForEach(Take take) const {
    for (const Slot& s : entries_) {
      if (!s.gone) take(Entry{NameOf(s), s.kind, s.writing});
    }
  }

  // True when a name that is not among the entries holds nothing at all
  // (no link either); false for a read that may leave names out, which a
  // test of the name must then answer.
  bool complete() const { return complete_; }
  void set_complete(bool complete) { complete_ = complete; }
  // What the directory is to its host (device and inode, a key): two names
  // of one directory give one identity. Empty when the host tells none.
  const std::string& identity() const { return identity_; }
  void set_identity(std::string identity) { identity_ = std::move(identity); }

 private:
  struct Slot {
    uint32_t offset;  // of the name in `names_`
    uint16_t length;
    Kind kind;
    Writing writing;
    bool gone;
    uint32_t hash;  // set when the entry is put in the table
  };

  // What is known of the live entries spelled as one number's name in a
  // shape: none, one (whose name, what it is and whether it may be
  // written are kept here), or more, which the table of names tells.
  enum class Count : uint8_t { kNone, kOne, kAsk };
  struct Place {
    uint32_t offset = 0;  // of the one entry's name in `names_`
    Kind kind = Kind::kFile;
    Writing writing = Writing::kAsk;
    Count count = Count::kNone;
  };
  // The entries whose names are a prefix, a number without leading zeros
  // and a suffix (letter case aside), by their number: a run that tests
  // the names of one shape in the order of their numbers ("FDB1.HDR",
  // "FDB2.HDR", ...) walks it in order, and needs no table of names.
  struct Shape {
    // Their letter case folded.
    std::string prefix;
    std::string suffix;
    // The prefix as the first eight bytes of a name hold it, the suffix as
    // the last eight do, and which of their bytes are theirs.
    uint64_t head = 0, head_mask = 0, tail = 0, tail_mask = 0;
    std::vector<Place> places;
  };
  static Shape MakeShape(std::string_view prefix, std::string_view suffix);

  std::string_view NameOf(const Slot& s) const { return {names_.data() + s.offset, s.length}; }
  // Answers FindAlike from the shape of `name` where it can; false where
  // the table of names must.
  bool FindNumbered(std::string_view name, size_t* count, Entry* entry) const;
  // Whether `name` is of `shape` (letter case aside), and its number.
  static bool NumberIn(const Shape& shape, std::string_view name, uint32_t* number);
  // The place of entry `s` in `shape`; null where its name is of another shape.
  Place* PlaceIn(Shape& shape, const Slot& s) const;
  // Tells the shapes that entry `k` has changed: it was live or not before,
  // and may have come or gone, or be something else now.
  void TellShapes(uint32_t k, bool was_live) const;
  static void Change(Place& place, const Slot& s, bool was_live);
  // Hands the index of every live entry spelled alike to `visit`, which
  // answers false to stop.
  template <typename Visit>
  void VisitAlike(std::string_view name, Visit visit) const;
  // Makes the table of names for the entries appended since the last
  // lookup: a read that is only walked through needs none.
  void Index() const;
  void Insert(uint32_t k) const;

  // The names one after the other, and the entries in the order of the read.
  std::string names_;
  mutable std::vector<Slot> entries_;
  // Open addressing: the index + 1 of an entry, 0 for a free place; names
  // spelled alike have one hash.
  mutable std::vector<uint32_t> table_;
  // The entries the table holds; those behind it are still to be put in.
  mutable size_t indexed_ = 0;
  // The shapes of the entries' names, each kept from its first entry on
  // while there is room for it; a shape without room is left to the table.
  mutable std::vector<Shape> shapes_;
  bool complete_ = false;
  std::string identity_;
};

}  // namespace keldrix
