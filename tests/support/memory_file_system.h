// A DOS file system held in memory, for tests: drives, directories, files
// with attributes and permissions, open handles, and a disk that can fill up.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace keldrix {

class MemoryFileSystem : public FileSystem {
 public:
  // Starts with the empty drive C: and C:\ as the current directory.
  MemoryFileSystem();

  DosError Open(std::string_view name, OpenMode mode, FileId* id) override;
  DosError Read(FileId id, void* data, size_t size, size_t* count) override;
  DosError Write(FileId id, const void* data, size_t size, size_t* count) override;
  DosError Size(FileId id, uint64_t* size) override;
  DosError Seek(FileId id, uint64_t position) override;
  DosError Sync(FileId id) override;
  DosError Close(FileId id) override;
  DosError Lock(FileId id, LockMode mode) override;
  DosError OpenDirectory(std::string_view name, FileId* id) override;
  DosError Erase(std::string_view name) override;
  DosError EraseEntry(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError TestRename(std::string_view name) override;
  DosError Link(std::string_view existing, std::string_view name) override;
  // Whether Link makes links, as on a file system with hard links (the default).
  void SetLinksSupported(bool supported) { links_supported_ = supported; }
  DosError MakeDirectory(std::string_view name) override;
  DosError EraseDirectory(std::string_view name) override;
  DosError ClearReadOnly(std::string_view name) override;
  DosError GetAttributes(std::string_view name, uint8_t* attributes) override;
  DosError ReadDirectory(std::string_view directory, EntryDetail detail,
                         DirectoryEntries* entries) override;
  DosError Find(std::string_view pattern, uint8_t mask, std::vector<std::string>* names) override;
  bool SameFile(std::string_view a, std::string_view b) override;
  bool HasOwnDrives() const override { return own_drives_; }
  // Drive letters as Windows has them: one that is not there does not exist.
  void SetOwnDrives(bool own) { own_drives_ = own; }
  DosError CopyPermissions(std::string_view from, std::string_view to) override;
  DosError FollowLink(std::string_view name, std::string* target) override;
  DosError LinkTarget(std::string_view name, std::string* target) override;

  // Set-up and inspection for tests. Names are DOS names; directories on
  // the way are created by AddFile and AddDirectory.
  void AddDrive(char letter);
  void SetCurrentDirectory(std::string_view name);
  void AddDirectory(std::string_view name);
  void AddFile(std::string_view name, std::string content);
  // A symbolic link at `name` that leads to the DOS name `target`, which
  // need not exist.
  void AddLink(std::string_view name, std::string_view target);
  // Another program holds the file `name` open without sharing its
  // deletion (the BBS on Windows), or lets it go: while held, it is read
  // and written as before, but TestRename, renaming it, replacing it and
  // erasing it answer kDosSharingViolation, under every name of the file.
  void SetHeld(std::string_view name, bool held);
  void SetAttributes(std::string_view name, uint8_t attributes);
  void SetMode(std::string_view name, int mode);
  std::optional<int> Mode(std::string_view name) const;
  // The content of a file, or nothing when there is no file of that name.
  std::optional<std::string> Content(std::string_view name) const;
  // The spelled full names of every file and directory, in name order.
  std::vector<std::string> List() const;
  // Writes beyond this many bytes in all files are not accepted (a full disk).
  void SetDiskSpace(uint64_t bytes) { disk_space_ = bytes; }
  // The bytes the files hold, as the disk space is counted.
  uint64_t UsedSpace() const;
  size_t OpenFileCount() const { return open_.size(); }
  // How many times ReadDirectory has read the directory `name` (spelled
  // with the separator behind it).
  size_t DirectoryReads(std::string_view name) const;

 private:
  struct Node {
    std::string spelled;  // the full name as it was created
    bool directory = false;
    uint8_t attributes = 0;
    int mode = 0644;
    std::shared_ptr<std::string> data;
    std::string link;  // where a symbolic link leads; empty for any other entry
  };
  struct OpenFile {
    std::shared_ptr<std::string> data;
    uint64_t position = 0;
    bool writable = false;
    std::optional<LockMode> lock;
  };

  // The key of a name (its folded full path) and whether its parent is a directory.
  struct Resolved {
    DosError error = kDosOk;  // path not found when a directory on the way is missing
    std::string key;
    std::string parent_key;
    std::string spelled;
  };
  Resolved Resolve(std::string_view name) const;
  // Hands the key and node of each entry of `directory` (a name ending in a
  // separator) to `visit`, `*key` being the directory's own key.
  template <typename Visit>
  DosError VisitChildren(const std::string& directory, std::string* key, Visit visit) const;
  Node* Lookup(const std::string& key);
  const Node* Lookup(const std::string& key) const;
  // The entry a key leads to at the end of a chain of links (the key's own
  // for any other entry), with its resolution; nullptr where a link leads nowhere.
  const Node* Followed(const std::string& key, Resolved* r) const;
  // Whether another program holds the file of a node open (SetHeld).
  bool IsHeld(const Node* node) const { return node != nullptr && held_.count(node->data) != 0; }

  std::map<std::string, Node> nodes_;
  std::map<FileId, OpenFile> open_;
  std::string current_directory_ = "C:";
  FileId next_id_ = 1;
  std::optional<uint64_t> disk_space_;
  bool links_supported_ = true;
  // By the key of each directory ReadDirectory has read.
  std::map<std::string, size_t> directory_reads_;
  // The contents of the files held open by another program.
  std::set<std::shared_ptr<std::string>> held_;
  bool own_drives_ = false;
};

}  // namespace keldrix
