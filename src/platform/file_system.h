// The DOS file system as the program sees it: DOS names ("\" or "/" between
// components, letter case ignored, an optional drive letter) and DOS error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_entries.h"
#include "platform/dos_error.h"

namespace keldrix {

using FileId = int;

enum class OpenMode {
  kReadWrite,  // an existing file, for reading and writing
  kReadOnly,   // an existing file, for reading
  kCreate,     // a new file, or an existing one emptied; read and write
  // A new file only, made where the name holds nothing: an existing entry
  // answers access denied, a symbolic link (a reparse point on Windows)
  // included, whether it leads anywhere or not. Nothing is made through a link.
  kCreateNew,
  kWriteOnly,  // an existing file, for writing as it stands: a device, a named pipe
};

// How a file is locked: shared with other shared holders, or by one holder alone.
enum class LockMode {
  kShared,
  kExclusive,
};

// Attribute bits of a directory entry.
enum : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolumeLabel = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrAny = 0x3F,
};

// What a directory entry is, as far as a test for a file or a directory cares.
enum class EntryKind {
  kFile,
  kDirectory,
  kOther,  // a volume label, a device
};

// What a name stands for on the host once symbolic links are followed:
// the listing may be written into a device or a named pipe, never replaced
// by a file of its own.
enum class NodeKind {
  kFile,
  kDirectory,
  kCharacterDevice,
  kNamedPipe,
  kSocket,
  kBlockDevice,
};

// A read of a directory whole begun by FileSystem::StartDirectoryRead,
// which may go on beside the run.
class DirectoryRead {
 public:
  virtual ~DirectoryRead() = default;
  // Waits for the read to end; answers as ReadDirectory would have.
  virtual DosError Finish(DirectoryEntries* entries) = 0;
};

// Every call answers kDosOk or the DOS error number of its failure.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual DosError Open(std::string_view name, OpenMode mode, FileId* id) = 0;
  // Opens as Open does, and on a host that can, holds the name while the
  // file is open: no program can then rename or erase it (the board's lock
  // file, which a second run must find where the first holds it).
  virtual DosError OpenHeld(std::string_view name, OpenMode mode, FileId* id) {
    return Open(name, mode, id);
  }
  // Reads up to `size` bytes at the file position; `*count` is what was read
  // (0 at the end of the file).
  virtual DosError Read(FileId id, void* data, size_t size, size_t* count) = 0;
  // Writes at the file position; `*count` is what the disk accepted.
  virtual DosError Write(FileId id, const void* data, size_t size, size_t* count) = 0;
  virtual DosError Size(FileId id, uint64_t* size) = 0;
  // Sets the file position, counted in bytes from the start of the file.
  virtual DosError Seek(FileId id, uint64_t position) = 0;
  // Makes what was written durable before the call returns.
  virtual DosError Sync(FileId id) = 0;
  virtual DosError Close(FileId id) = 0;
  // Locks an open file until it is closed, without waiting: a lock that
  // conflicts with one another open file holds answers kDosLockViolation.
  // The system lets a lock go when the process that holds it ends, however
  // it ends.
  virtual DosError Lock(FileId id, LockMode mode) = 0;
  // Opens a directory itself, for a lock on it (Lock and Close are all such
  // a handle answers): a lock that no deletion of a file takes away, as a
  // directory that holds files cannot be removed. A host that cannot lock a
  // directory answers kDosOk and -1.
  virtual DosError OpenDirectory(std::string_view name, FileId* id) {
    (void)name;
    *id = -1;
    return kDosOk;
  }

  virtual DosError Erase(std::string_view name) = 0;
  // Erases the entry that a name holds itself, without following a link: a
  // file, whatever its read-only attribute, or a link, whether it leads
  // anywhere or not (what it leads to stays as it is). A directory answers
  // access denied, a name that holds nothing file not found.
  virtual DosError EraseEntry(std::string_view name) = 0;
  // Gives a file a new name in the same directory, replacing a file of that
  // name in one step; a replacement is durable when the call returns.
  virtual DosError Rename(std::string_view from, std::string_view to) = 0;
  // Opens the existing file `name` as a rename of it, or a rename over it,
  // will open it, and closes it again: kDosSharingViolation where another
  // program holds it open without sharing it for that, so that a run can
  // refuse before it moves anything. A host on which an open file never
  // stands in the way of a rename answers kDosOk.
  virtual DosError TestRename(std::string_view name) {
    (void)name;
    return kDosOk;
  }
  // Gives the existing file `existing` the further name `name` in the same
  // directory, which must be free (a hard link): both names then stand for
  // the one file. A host that cannot answers kDosInvalidFunction.
  virtual DosError Link(std::string_view existing, std::string_view name) {
    (void)existing;
    (void)name;
    return kDosInvalidFunction;
  }
  virtual DosError MakeDirectory(std::string_view name) = 0;
  // Removes an empty directory; one that holds anything answers access
  // denied and stays. A host that cannot answers kDosInvalidFunction.
  virtual DosError EraseDirectory(std::string_view name) {
    (void)name;
    return kDosInvalidFunction;
  }
  // Takes the read-only attribute off a file, so that it may be written or erased.
  virtual DosError ClearReadOnly(std::string_view name) = 0;
  virtual DosError GetAttributes(std::string_view name, uint8_t* attributes) = 0;
  // What a name is, without its attributes. A host may answer it from a
  // directory it has read once, kept right for the changes made through it;
  // a change made behind its back may then go unseen until the next search.
  virtual DosError GetEntryKind(std::string_view name, EntryKind* kind) {
    uint8_t attributes = 0;
    DosError error = GetAttributes(name, &attributes);
    if (error != kDosOk) return error;
    if (attributes & kAttrDirectory) {
      *kind = EntryKind::kDirectory;
    } else if (attributes & kAttrVolumeLabel) {
      *kind = EntryKind::kOther;
    } else {
      *kind = EntryKind::kFile;
    }
    return kDosOk;
  }
  // What a name stands for, links followed. A host without devices and
  // pipes of its own answers from GetEntryKind, a volume label or a
  // device (NUL, PRN) being a character device.
  virtual DosError GetNodeKind(std::string_view name, NodeKind* kind) {
    EntryKind entry = EntryKind::kFile;
    DosError error = GetEntryKind(name, &entry);
    if (error != kDosOk) return error;
    *kind = entry == EntryKind::kFile        ? NodeKind::kFile
            : entry == EntryKind::kDirectory ? NodeKind::kDirectory
                                             : NodeKind::kCharacterDevice;
    return kDosOk;
  }
  // The names (without directory) of the entries of one directory that match
  // a DOS wildcard pattern and the attribute mask, in the order of the search.
  virtual DosError Find(std::string_view pattern, uint8_t mask,
                        std::vector<std::string>* names) = 0;
  // Reads a directory whole ("C:\RA\FDB\HDR", with or without the separator
  // behind it), for a run that tests many names in it: each entry, what it
  // is and, with kKindsAndWriting, whether it may be written, as a test of
  // each name would answer at the time of the read. A host that cannot
  // answers kDosInvalidFunction; its names are then tested one by one.
  virtual DosError ReadDirectory(std::string_view directory, EntryDetail detail,
                                 DirectoryEntries* entries) {
    (void)directory;
    (void)detail;
    *entries = DirectoryEntries();
    return kDosInvalidFunction;
  }
  // Begins ReadDirectory: the name is taken now, and the host may read the
  // entries beside the run (in a thread of its own) until Finish asks for
  // them, so that several large directories are read side by side. Here the
  // read is done at once.
  virtual std::unique_ptr<DirectoryRead> StartDirectoryRead(std::string_view directory,
                                                            EntryDetail detail);
  // Whether the user running the program may write an existing file or
  // directory (for a directory: make and remove names in it). The host's own
  // answer where it has one; here a file is writable unless it is read-only.
  virtual DosError MayWrite(std::string_view name, bool* writable) {
    uint8_t attributes = 0;
    DosError error = GetAttributes(name, &attributes);
    *writable = error == kDosOk && (attributes & (kAttrReadOnly | kAttrVolumeLabel)) == 0;
    return error;
  }
  // Whether the user running the program may search an existing directory:
  // open the names in it, which is all RemoteAccess needs of its directory.
  virtual DosError MaySearch(std::string_view directory, bool* searchable) {
    (void)directory;
    *searchable = true;
    return kDosOk;
  }
  // Whether two names lead to the same existing file.
  virtual bool SameFile(std::string_view a, std::string_view b) = 0;
  // Gives `to` the permissions (and, where allowed, the owner) of `from`.
  virtual DosError CopyPermissions(std::string_view from, std::string_view to) = 0;
  // The name of the file that a symbolic link leads to, at the end of a
  // chain of links; for a name that is no link, the name itself.
  virtual DosError FollowLink(std::string_view name, std::string* target) {
    *target = std::string(name);
    return kDosOk;
  }
  // Where a name that is itself a symbolic link (or a reparse point) leads,
  // as the link says it; empty for an entry that is no link. A name that
  // holds nothing answers file not found.
  virtual DosError LinkTarget(std::string_view name, std::string* target) {
    target->clear();
    uint8_t attributes = 0;
    return GetAttributes(name, &attributes);
  }
  // The names on the host of the entries that the last component of a DOS
  // name matches, where there are two or more that differ only in letter
  // case (the case of kDosAmbiguousName); empty on a host that ignores case.
  virtual DosError Spellings(std::string_view name, std::vector<std::string>* names) {
    (void)name;
    names->clear();
    return kDosOk;
  }
  // Whether a drive letter that no KELDRIX_DRIVE_<letter> maps is the host's
  // own drive of that letter (Windows), not a drive that stands for nothing.
  virtual bool HasOwnDrives() const { return false; }
};

}  // namespace keldrix
