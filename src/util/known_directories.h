// What a run knows of the directories it tests many names in (the FDB
// directories, the parents of the area directories): each read once.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/directory_entries.h"
#include "platform/file_system.h"

namespace keldrix {

// Answers the tests of names as FileExists, DirExists and MayWrite do, from
// one read of each directory (FileSystem::ReadDirectory) instead of a
// lookup of each name; the run tells it of the files and directories it
// makes. A name the read cannot answer for (a link, two spellings, a
// directory that cannot be read) is tested by its name, as before.
class KnownDirectories {
 public:
  explicit KnownDirectories(FileSystem& fs, EntryDetail detail = EntryDetail::kKinds)
      : fs_(fs), detail_(detail) {}
  KnownDirectories(const KnownDirectories&) = delete;
  KnownDirectories& operator=(const KnownDirectories&) = delete;

  // As FileExists(fs, directory + leaf); `directory` ends in a separator.
  bool FileExists(std::string_view directory, std::string_view leaf);
  // As DirExists(fs, path).
  bool DirExists(std::string_view path);
  // Whether the file or directory `name` may be written, as
  // FileSystem::MayWrite answers (false where it fails).
  bool MayWrite(std::string_view name);
  // Whether `directory` + `leaf`, which FileExists did not find, may still
  // hold something (a directory, a named pipe, a link that leads nowhere):
  // false where the read shows the name holds nothing.
  bool MayHoldOther(std::string_view directory, std::string_view leaf);
  // A file or directory the run has made: later tests find it.
  void Made(std::string_view name, DirectoryEntries::Kind kind);
  // A file the run has erased (spelled as its directory's entry is): later
  // tests no longer find it.
  void Erased(std::string_view name);
  // Begins the read of `directory` (spelled as the tests will spell it),
  // which the host may carry out beside the run until a test needs it.
  void ReadAhead(std::string_view directory);
  // Begins the read of the directory that a DirExists(path) tests in.
  void ReadAheadParentOf(std::string_view path);
  // Forgets every directory read: a later test reads it again.
  void Clear();

  FileSystem& fs() { return fs_; }

  // The entries of `directory` (as spelled, ending in a separator), read
  // on its first use; null for one that cannot be read.
  const DirectoryEntries* Entries(std::string_view directory);

 private:
  // What the read tells of `leaf` in `directory`: what its entry is, that
  // there is none, or nothing a test of the name would not tell otherwise.
  enum class Known { kFile, kDirectory, kOther, kNone, kAsk };
  Known Look(std::string_view directory, std::string_view leaf, DirectoryEntries::Entry* entry);
  // The entries of a directory, from the ones asked for last, else Recall.
  DirectoryEntries* Read(std::string_view directory);
  // The entries known by the directory's name, else read now.
  DirectoryEntries* Recall(std::string_view directory);
  // The entries of the directory that holds `name`, where they are known;
  // `*leaf` is the name in it.
  DirectoryEntries* EntriesAround(std::string_view name, std::string_view* leaf);
  // Keeps what a read of `directory` answered: the entries, or null for a
  // directory that could not be read.
  DirectoryEntries* Keep(std::string_view directory, DosError error,
                         std::unique_ptr<DirectoryEntries> entries);

  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };

  FileSystem& fs_;
  EntryDetail detail_;
  // By the directory's name as spelled; two spellings of one directory
  // (one identity) share their entries, so that what is made through one is
  // seen through the other.
  std::unordered_map<std::string, DirectoryEntries*, TextHash, std::equal_to<>> by_name_;
  // The directories asked for last, found without a hash of their names:
  // the three FDB directories take turns.
  struct Recent {
    std::string name;
    uint64_t glance = 0;  // GlanceOf(name)
    DirectoryEntries* entries = nullptr;
  };
  std::array<Recent, 4> recent_;
  size_t next_recent_ = 0;
  std::unordered_map<std::string, DirectoryEntries*> by_identity_;
  // The reads begun and not yet needed, by the directory's name as spelled.
  std::unordered_map<std::string, std::unique_ptr<DirectoryRead>, TextHash, std::equal_to<>> ahead_;
  std::vector<std::unique_ptr<DirectoryEntries>> read_;
};

}  // namespace keldrix
