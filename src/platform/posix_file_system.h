// The DOS file system on a POSIX host: drive letters mapped to host
// directories, names matched without regard to case, DOS error numbers.
#pragma once

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace keldrix {

class PosixFileSystem : public FileSystem {
 public:
  // `drives` maps upper-case drive letters to host directories
  // (KELDRIX_DRIVE_C=/srv/bbs/c gives 'C' -> "/srv/bbs/c").
  explicit PosixFileSystem(std::map<char, std::string> drives);
  ~PosixFileSystem() override;

  DosError Open(std::string_view name, OpenMode mode, FileId* id) override;
  DosError Read(FileId id, void* data, size_t size, size_t* count) override;
  DosError Write(FileId id, const void* data, size_t size, size_t* count) override;
  DosError Size(FileId id, uint64_t* size) override;
  DosError Seek(FileId id, uint64_t position) override;
  DosError Sync(FileId id) override;
  DosError Close(FileId id) override;
  DosError Lock(FileId id, LockMode mode) override;
  DosError Erase(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError MakeDirectory(std::string_view name) override;
  DosError ClearReadOnly(std::string_view name) override;
  DosError GetAttributes(std::string_view name, uint8_t* attributes) override;
  DosError GetEntryKind(std::string_view name, EntryKind* kind) override;
  DosError Find(std::string_view pattern, uint8_t mask, std::vector<std::string>* names) override;
  bool SameFile(std::string_view a, std::string_view b) override;
  DosError CopyPermissions(std::string_view from, std::string_view to) override;

 private:
  // The identity of a host directory (device and inode), the key of its cache.
  struct DirectoryKey;
  // Per host directory, what one scan found, kept right as names are made
  // and removed through this object.
  struct DirectoryCache;
  // A DOS name taken to a host path.
  struct Resolved;
  struct OpenFile {
    int fd = -1;
    bool writable = false;
    // For a file written from its start: how much is written, and how much
    // of it the disk has been asked to take already.
    bool created = false;
    uint64_t written = 0;
    uint64_t handed_to_disk = 0;
  };

  // How the last component of a name is found.
  enum class Resolution {
    kOnDisk,    // the disk is asked; the host paths are filled in
    kFromScan,  // may be answered from the directory's read; the host paths too
    kKindOnly,  // may be answered from the directory's read; what the entry is, no paths
  };
  Resolved Resolve(std::string_view name, Resolution how = Resolution::kOnDisk);
  // Looks up the last component of a name in the host directory that holds
  // it and fills in `*r`; `ends_with_dot` for a name that asks for it as a directory.
  void ResolveLeaf(const std::string& directory, const DirectoryKey& key, int dir_fd,
                   const std::string& component, Resolution how, bool ends_with_dot, Resolved* r);
  // Finds `component` in a host directory: the exact spelling first, then
  // the cached scan; with `from_scan`, from the scan alone once the
  // directory has been tested often enough to be worth one. `*actual` is
  // the entry's name on disk and `*type` what it is when `*found`. `dir_fd`
  // is an open descriptor of the directory, or -1; the entry's lstat is left
  // in `*st` when a stat found it.
  DosError LookUp(const std::string& directory, const DirectoryKey& key, int dir_fd,
                  const std::string& component, bool from_scan, std::string* actual, bool* found,
                  char* type, struct stat* st);
  OpenFile* Handle(FileId id);
  // Resolves a name that is to be an existing entry below a directory, and
  // takes its stat (following a link).
  DosError StatEntry(std::string_view name, Resolved* r, struct stat* st);
  // Counts what was written to a new file and has the disk start taking it
  // every 256 KiB.
  void StartWriteBack(OpenFile* file, size_t written);

  std::map<char, std::string> drives_;
  std::unique_ptr<DirectoryCache> cache_;
  std::map<FileId, OpenFile> open_;
  FileId next_id_ = 1;
};

}  // namespace keldrix
