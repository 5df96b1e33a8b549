// The DOS file system on a POSIX host: drive letters mapped to host
// directories, names matched without regard to case, DOS error numbers.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix_name_resolver.h"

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
  DosError OpenDirectory(std::string_view name, FileId* id) override;
  DosError Erase(std::string_view name) override;
  DosError EraseEntry(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError Link(std::string_view existing, std::string_view name) override;
  DosError MakeDirectory(std::string_view name) override;
  DosError EraseDirectory(std::string_view name) override;
  DosError ClearReadOnly(std::string_view name) override;
  DosError GetAttributes(std::string_view name, uint8_t* attributes) override;
  DosError GetEntryKind(std::string_view name, EntryKind* kind) override;
  DosError GetNodeKind(std::string_view name, NodeKind* kind) override;
  DosError MayWrite(std::string_view name, bool* writable) override;
  // Access denied for another user's file in a directory whose sticky bit
  // lets only a file's owner (or the directory's) rename or replace it.
  DosError TestRename(std::string_view name) override;
  DosError MaySearch(std::string_view directory, bool* searchable) override;
  DosError ReadDirectory(std::string_view directory, EntryDetail detail,
                         DirectoryEntries* entries) override;
  std::unique_ptr<DirectoryRead> StartDirectoryRead(std::string_view directory,
                                                    EntryDetail detail) override;
  DosError Find(std::string_view pattern, uint8_t mask, std::vector<std::string>* names) override;
  bool SameFile(std::string_view a, std::string_view b) override;
  DosError CopyPermissions(std::string_view from, std::string_view to) override;
  DosError FollowLink(std::string_view name, std::string* target) override;
  DosError LinkTarget(std::string_view name, std::string* target) override;
  DosError Spellings(std::string_view name, std::vector<std::string>* names) override;

 private:
  // The names of the resolved entry's directory that differ from its own
  // name only in case and still exist, its own among them; one for a name
  // without others.
  DosError SpellingsOf(const ResolvedName& r, std::vector<std::string>* names);
  // kDosAmbiguousName when an existing entry has a second spelling.
  DosError RefuseTwoSpellings(const ResolvedName& r);
  struct OpenFile {
    int fd = -1;
    bool writable = false;
    // For a file written from its start: how much is written, and how much
    // of it the disk has been asked to take already.
    bool created = false;
    uint64_t written = 0;
    uint64_t handed_to_disk = 0;
  };

  OpenFile* Handle(FileId id);
  // Resolves a name that is to be an existing entry below a directory, and
  // takes its stat (following a link).
  DosError StatEntry(std::string_view name, ResolvedName* r, struct stat* st);
  // Counts what was written to a new file and has the disk start taking it
  // every 256 KiB.
  void StartWriteBack(OpenFile* file, size_t written);

  PosixNameResolver names_;
  // The directory TestRename looked at last, for the many FDB files of one
  // directory: whether its sticky bit is set, and its owner.
  struct RenameRule {
    std::string directory;
    bool kept_for_owners = false;
    uid_t owner = 0;
  };
  RenameRule last_rename_rule_;
  std::map<FileId, OpenFile> open_;
  FileId next_id_ = 1;
};

}  // namespace keldrix
