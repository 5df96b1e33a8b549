// What the POSIX file system remembers of host directories during a run:
// the ways to the directories names led to, and the names read from the
// directories tested often, kept right as names are made and removed.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/dos_error.h"
#include "platform/posix_name_index.h"

struct stat;

namespace keldrix {

// The identity of a host directory (device and inode), the key of its index.
struct DirectoryKey {
  dev_t dev = 0;
  ino_t ino = 0;

  static DirectoryKey Of(const struct stat& st);
  bool operator==(const DirectoryKey& other) const = default;
  struct Hash {
    size_t operator()(const DirectoryKey& key) const;
  };
};

// Hands each entry of an open directory but "." and ".." to `take` (the
// entry and its name), then closes it: answers 0 or the errno of the read.
template <typename Take>
int TakeEntries(DIR* dir, Take take) {
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    take(*entry, name);
  }
  int error = errno;
  closedir(dir);
  return error;
}

// Reads a host directory into an index, every entry but "." and "..":
// answers 0 or the errno of the failure, with the index then empty.
int ScanDirectory(const std::string& path, NameIndex* index);

class DirectoryCache {
 public:
  // A directory that a name led to once: where it is on the host. The
  // program never removes or renames a directory, so the way stays valid.
  struct Walked {
    std::string path;
    DirectoryKey key;
    // Held open for the first directories, so that a name in them is looked
    // up without the host walking the whole path again; -1 for the others.
    int fd = -1;
  };

  DirectoryCache() = default;
  DirectoryCache(const DirectoryCache&) = delete;
  DirectoryCache& operator=(const DirectoryCache&) = delete;
  ~DirectoryCache();

  // The walked directory known by `walk_key`: the starting point and the
  // components on the way as spelled, since of two directories that differ
  // only in case the exact spelling wins. Null when there is none.
  const Walked* FindWalk(const std::string& walk_key) const;
  // The walked directory now known by `walk_key`, or null when the cache is full.
  const Walked* RememberWalk(const std::string& walk_key, const std::string& path,
                             const DirectoryKey& key);
  // The walked directory of a DOS directory as spelled in a name
  // ("C:\RA\FDB\HDR\"), so that a name in it is resolved without taking the
  // name apart. Names with a drive or from the root only.
  const Walked* FindSpelled(std::string_view directory_text) const;
  void RememberSpelled(std::string_view directory_text, const Walked* walked);

  // The index of a directory, scanned on first use.
  DosError Get(const std::string& path, const DirectoryKey& key, NameIndex** index);
  // The index of a directory if it has been scanned, else null.
  NameIndex* Scanned(const DirectoryKey& key);
  // Counts a test of what a name is in a directory not scanned yet; true
  // when there have been enough of them that one scan is cheaper than a
  // stat for each of the rest (an FDB directory tested once per area).
  bool WorthScanning(const DirectoryKey& key);
  // A scan that failed is tried again only after as many tests again.
  void PutOffScanning(const DirectoryKey& key) { kind_tests_[key] = 0; }

  void Replace(const DirectoryKey& key, NameIndex index) { directories_[key] = std::move(index); }
  void Forget(const DirectoryKey& key) { directories_.erase(key); }
  // A name made in a directory; nothing to do while it is not scanned yet.
  void Add(const DirectoryKey& key, const std::string& name, HostEntryType type);
  void Remove(const DirectoryKey& key, const std::string& name);

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };

  std::unordered_map<DirectoryKey, NameIndex, DirectoryKey::Hash> directories_;
  std::unordered_map<DirectoryKey, uint32_t, DirectoryKey::Hash> kind_tests_;
  std::unordered_map<std::string, Walked> walked_;
  std::unordered_map<std::string, const Walked*, TextHash, std::equal_to<>> spelled_;
};

}  // namespace keldrix
