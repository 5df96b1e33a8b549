// A file system over another one that keeps every change in memory: reads go
// through to the disk, writes, new files, erasures, renames and directories stay here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/whole_file.h"  // the preview compares files with ReadWholeFile

namespace keldrix {

// What a run left at one name, against the disk below the overlay.
struct OverlayChange {
  enum Kind {
    kDirectoryMade,
    kErased,   // the name holds nothing any more
    kWritten,  // the name holds content written through the overlay
    kMoved,    // the name holds a file of the disk that had another name
  };
  Kind kind;
  std::string name;    // as the run spelled it
  std::string source;  // kMoved: the disk's name of the file
};

class OverlayFileSystem : public FileSystem {
 public:
  // `disk` is only read, never changed.
  explicit OverlayFileSystem(FileSystem& disk) : disk_(disk) {}
  ~OverlayFileSystem() override;

  DosError Open(std::string_view name, OpenMode mode, FileId* id) override;
  DosError Read(FileId id, void* data, size_t size, size_t* count) override;
  DosError Write(FileId id, const void* data, size_t size, size_t* count) override;
  DosError Size(FileId id, uint64_t* size) override;
  DosError Seek(FileId id, uint64_t position) override;
  DosError Sync(FileId id) override;
  DosError Close(FileId id) override;
  DosError Lock(FileId id, LockMode mode) override;
  DosError Erase(std::string_view name) override;
  DosError EraseEntry(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError MakeDirectory(std::string_view name) override;
  DosError EraseDirectory(std::string_view name) override;
  DosError ClearReadOnly(std::string_view name) override;
  DosError GetAttributes(std::string_view name, uint8_t* attributes) override;
  DosError GetEntryKind(std::string_view name, EntryKind* kind) override;
  DosError ReadDirectory(std::string_view directory, EntryDetail detail,
                         DirectoryEntries* entries) override;
  std::unique_ptr<DirectoryRead> StartDirectoryRead(std::string_view directory,
                                                    EntryDetail detail) override;
  DosError Find(std::string_view pattern, uint8_t mask, std::vector<std::string>* names) override;
  bool SameFile(std::string_view a, std::string_view b) override;
  bool HasOwnDrives() const override { return disk_.HasOwnDrives(); }
  // A name the run has not changed is answered by the disk, so that the
  // preview refuses what the run would refuse; a name it made is its own.
  DosError TestRename(std::string_view name) override;
  DosError GetNodeKind(std::string_view name, NodeKind* kind) override;
  DosError MayWrite(std::string_view name, bool* writable) override;
  DosError Spellings(std::string_view name, std::vector<std::string>* names) override;
  DosError MaySearch(std::string_view directory, bool* searchable) override;
  DosError CopyPermissions(std::string_view from, std::string_view to) override;
  DosError LinkTarget(std::string_view name, std::string* target) override;

  // Every name the overlay holds a change for, in name order; a name made
  // and erased again within the run is none.
  std::vector<OverlayChange> Changes();
  // Whether two names are one name, whatever their spelling.
  static bool SameName(std::string_view a, std::string_view b);

 private:
  // Whether the run has changed the name, or the directory that holds it.
  bool Touched(std::string_view name);
  struct Entry {
    OverlayChange::Kind kind;
    std::string spelled;
    uint8_t attributes = 0;
    // The content written here; empty while the entry still reads `source`.
    std::shared_ptr<std::string> data;
    std::string source;  // the disk's name of a moved file
  };
  struct Handle {
    FileId disk_id = -1;  // reads of a file not written yet go to the disk
    std::shared_ptr<std::string> data;
    uint64_t position = 0;
    bool writable = false;
    std::string key;        // the entry a first write copies the disk's content into
    std::string disk_name;  // the disk's name of what the handle reads
  };

  Entry* Lookup(const std::string& key);
  // Lays what the run changed in a directory over what a read of it on the
  // disk found.
  void ApplyChanges(const std::string& directory_key, EntryDetail detail,
                    DirectoryEntries* entries) const;
  // Where a name the overlay holds nothing for, nor for its directory, is
  // a link on the disk: its target; empty for anything else.
  std::string DiskLinkTarget(std::string_view name);
  // The disk's answer for a name the overlay holds nothing for; a name in a
  // directory made here is a missing file.
  DosError DiskEntryKind(const std::string& parent_key, std::string_view name, EntryKind* kind);
  DosError KindOf(std::string_view name, EntryKind* kind, uint8_t* attributes);
  // The attributes of the file a name holds; a directory or a label is kDosAccessDenied.
  DosError FileAttributes(std::string_view name, uint8_t* attributes);
  DosError ParentIsDirectory(const std::string& name);
  // The name as the disk spells it, for a file the disk holds.
  std::string DiskSpelling(std::string_view name);
  DosError OpenEntry(const Entry& entry, bool writable, FileId* id);
  Handle* HandleOf(FileId id);
  DosError CopyOnWrite(Handle& handle);

  FileSystem& disk_;
  std::map<std::string, Entry> entries_;
  std::map<FileId, Handle> handles_;
  FileId next_id_ = 1;
};

}  // namespace keldrix
