#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dos_name.h"
#include "platform/posix_errors.h"
#include "platform/posix_paths.h"

namespace keldrix {
namespace {

// DOS keeps a read-only attribute; here it is a regular file that its owner
// may not write. The program honours it even where the host would not (root).
bool IsReadOnly(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

bool InGroup(gid_t gid) {
  if (gid == getegid()) return true;
  gid_t groups[256];
  int count = getgroups(256, groups);
  return std::find(groups, groups + std::max(count, 0), gid) != groups + std::max(count, 0);
}

// Whether the mode bits that apply to this process let it write the entry
// (and search it, for a directory); root passes every such test.
uid_t EffectiveUser() {
  static const uid_t uid = geteuid();
  return uid;
}

bool ModeLetsWrite(const struct stat& st, bool directory) {
  uid_t uid = EffectiveUser();
  if (uid == 0) return true;
  mode_t write = S_IWOTH, search = S_IXOTH;
  if (st.st_uid == uid) {
    write = S_IWUSR;
    search = S_IXUSR;
  } else if (InGroup(st.st_gid)) {
    write = S_IWGRP;
    search = S_IXGRP;
  }
  return (st.st_mode & write) != 0 && (!directory || (st.st_mode & search) != 0);
}

// Opens a host directory for reading: its descriptor, or -1 with errno set.
int OpenHostDirectory(const std::string& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

PosixFileSystem::PosixFileSystem(std::map<char, std::string> drives) : names_(drives) {}

PosixFileSystem::~PosixFileSystem() {
  for (const auto& [id, file] : open_) close(file.fd);
}

PosixFileSystem::OpenFile* PosixFileSystem::Handle(FileId id) {
  auto it = open_.find(id);
  return it == open_.end() ? nullptr : &it->second;
}

DosError PosixFileSystem::Open(std::string_view name, OpenMode mode, FileId* id) {
  // A file made only if there is none may take the directory's read for
  // whether it exists: the host refuses the create of a name that does.
  ResolvedName r = names_.Resolve(
      name, mode == OpenMode::kCreateNew ? Resolution::kFromScan : Resolution::kOnDisk);
  if (r.error != kDosOk) return r.error;
  if (r.walked_directory) return kDosAccessDenied;
  // A DOS name that matches two files names neither of them.
  if (DosError error = RefuseTwoSpellings(r)) return error;
  bool writable = mode != OpenMode::kReadOnly;
  bool create = mode == OpenMode::kCreate || mode == OpenMode::kCreateNew;
  if (r.exists) {
    if (mode == OpenMode::kCreateNew) return kDosAccessDenied;
    struct stat st;
    int error = StatOf(r.path, &st);
    if (error == 0) {
      if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
      // Tested before the open: O_TRUNC would empty a read-only file for root.
      if (writable && IsReadOnly(st)) return kDosAccessDenied;
    } else if (error != ENOENT || !create) {
      return DosErrorOf(error, Doing::kLookUp);
    }
  } else if (!create) {
    return kDosFileNotFound;
  }

  // A named pipe opened for writing only waits for its reader, and tells
  // the writer when the reader is gone.
  int access = mode == OpenMode::kWriteOnly ? O_WRONLY : writable ? O_RDWR : O_RDONLY;
  int flags = O_CLOEXEC | access;
  if (mode == OpenMode::kCreate) flags |= O_CREAT | O_TRUNC;
  // Exclusive, and never through a link planted at the name.
  if (mode == OpenMode::kCreateNew) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
  int fd;
  do {
    fd = open(r.path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT && create) return kDosPathNotFound;
    return DosErrorOf(errno, create ? Doing::kChange : Doing::kLookUp);
  }
  // An exclusive create has made a new plain file; any other open may have
  // reached a directory.
  struct stat st;
  if (mode != OpenMode::kCreateNew && (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    close(fd);
    return kDosAccessDenied;
  }
  if (!r.exists) names_.cache().Add(r.directory_key, r.leaf, kEntryFile);
  *id = next_id_++;
  open_[*id] = OpenFile{fd, writable, create};
  return kDosOk;
}

DosError PosixFileSystem::OpenDirectory(std::string_view name, FileId* id) {
  ResolvedName r = names_.Resolve(name, Resolution::kOnDisk);
  if (r.error != kDosOk) return r.error;
  if (!r.exists) return kDosPathNotFound;
  // Reading is all a lock needs; flock works on a directory opened so.
  int fd = OpenHostDirectory(r.path);
  if (fd < 0) return DosErrorOf(errno, Doing::kLookUp);
  *id = next_id_++;
  open_[*id].fd = fd;
  return kDosOk;
}

DosError PosixFileSystem::StatEntry(std::string_view name, ResolvedName* r, struct stat* st) {
  *r = names_.Resolve(name);
  if (r->error != kDosOk) return r->error;
  if (r->walked_directory) return kDosAccessDenied;
  if (!r->exists) return kDosFileNotFound;
  int error = StatOf(r->path, st);
  return error == 0 ? kDosOk : DosErrorOf(error, Doing::kLookUp);
}

DosError PosixFileSystem::Erase(std::string_view name) {
  ResolvedName r;
  struct stat st;
  if (DosError error = StatEntry(name, &r, &st)) return error;
  if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return kDosAccessDenied;
  if (unlink(r.path.c_str()) != 0) return DosErrorOf(errno, Doing::kChange);
  names_.cache().Remove(r.directory_key, r.leaf);
  return kDosOk;
}

DosError PosixFileSystem::EraseEntry(std::string_view name) {
  ResolvedName r = names_.Resolve(name);
  if (r.error != kDosOk) return r.error;
  if (r.walked_directory) return kDosAccessDenied;
  if (!r.exists) return kDosFileNotFound;
  if (DosError error = RefuseTwoSpellings(r)) return error;
  // unlink removes a link itself and refuses a directory.
  if (unlink(r.path.c_str()) != 0) {
    if (errno == ENOENT) return kDosFileNotFound;
    return errno == EISDIR ? kDosAccessDenied : DosErrorOf(errno, Doing::kChange);
  }
  names_.cache().Remove(r.directory_key, r.leaf);
  return kDosOk;
}

DosError PosixFileSystem::Link(std::string_view existing, std::string_view name) {
  ResolvedName source;
  struct stat st;
  if (DosError error = StatEntry(existing, &source, &st)) return error;
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
  ResolvedName target = names_.Resolve(name);
  if (target.error != kDosOk) return target.error;
  if (target.walked_directory || target.exists) return kDosAccessDenied;
  if (link(source.path.c_str(), target.path.c_str()) != 0) {
    // A file system without hard links (FAT, a share) is told as a host that cannot.
    if (errno == EPERM || errno == ENOTSUP || errno == EXDEV || errno == EMLINK) {
      return kDosInvalidFunction;
    }
    return DosErrorOf(errno, Doing::kChange);
  }
  names_.cache().Add(target.directory_key, target.leaf, kEntryFile);
  return kDosOk;
}

DosError PosixFileSystem::Rename(std::string_view from, std::string_view to) {
  // Both names may come from the directories' reads: a rename that is to
  // replace nothing tells the host so, and one that meets a file made
  // behind the program's back is looked at again as a replacement.
  ResolvedName source = names_.Resolve(from, Resolution::kFromScan);
  if (source.error != kDosOk) return source.error;
  if (source.walked_directory) return kDosAccessDenied;
  if (!source.exists) return kDosFileNotFound;
  if (source.type == kEntryUnknown) {
    int error = FollowedTypeOf(source.path, &source.type);
    if (error != 0) return DosErrorOf(error, Doing::kLookUp);
  }
  if (source.type == kEntryDirectory) return kDosAccessDenied;
  if (DosError error = RefuseTwoSpellings(source)) return error;

  ResolvedName target = names_.Resolve(to, Resolution::kFromScan);
  if (target.error != kDosOk) return target.error;
  if (target.walked_directory) return kDosAccessDenied;
  if (target.path == source.path) return kDosOk;
  if (DosError error = RefuseTwoSpellings(target)) return error;
  bool renamed = false;
  if (!target.exists) {
    int error = RenameWithoutReplacing(source.path, target.path);
    if (error != 0 && error != EEXIST) return DosErrorOf(error, Doing::kChange);
    renamed = error == 0;
    if (!renamed) {
      target = names_.Resolve(to);
      if (target.error != kDosOk) return target.error;
    }
  }
  if (!renamed) {
    if (target.exists) {
      struct stat st = target.st;
      int error = target.has_stat ? 0 : StatOf(target.path, &st);
      if (error == 0 && (S_ISDIR(st.st_mode) || IsReadOnly(st))) return kDosAccessDenied;
      if (error != 0 && error != ENOENT) return DosErrorOf(error, Doing::kLookUp);
    }
    if (rename(source.path.c_str(), target.path.c_str()) != 0) {
      return DosErrorOf(errno, Doing::kChange);
    }
  }
  names_.cache().Remove(source.directory_key, source.leaf);
  // A file under a new name (an FDB file on its way) replaces nothing; one
  // that replaces another is made durable with its directory.
  if (!target.exists) {
    names_.cache().Add(target.directory_key, target.leaf, kEntryFile);
    return kDosOk;
  }
  DosError result = SyncDirectory(target.directory);
  if (result == kDosOk && source.directory != target.directory) {
    result = SyncDirectory(source.directory);
  }
  return result;
}

DosError PosixFileSystem::MakeDirectory(std::string_view name) {
  ResolvedName r = names_.Resolve(name);
  if (r.error != kDosOk) return r.error;
  if (r.exists) return kDosAccessDenied;
  if (mkdir(r.path.c_str(), 0777) != 0) {
    return errno == ENOENT ? kDosPathNotFound : DosErrorOf(errno, Doing::kChange);
  }
  names_.cache().Add(r.directory_key, r.leaf, kEntryDirectory);
  return kDosOk;
}

DosError PosixFileSystem::EraseDirectory(std::string_view name) {
  ResolvedName r = names_.Resolve(name);
  if (r.error != kDosOk) return r.error;
  // A drive's root or a directory reached on the way ("C:\RA\..") is never removed.
  if (r.walked_directory) return kDosAccessDenied;
  if (!r.exists) return kDosPathNotFound;
  struct stat st = r.st;
  if (!r.has_stat && lstat(r.path.c_str(), &st) != 0) return DosErrorOf(errno, Doing::kLookUp);
  if (!S_ISDIR(st.st_mode)) return kDosAccessDenied;
  if (rmdir(r.path.c_str()) != 0) {
    return errno == ENOTEMPTY || errno == EEXIST || errno == ENOTDIR
               ? kDosAccessDenied
               : DosErrorOf(errno, Doing::kChange);
  }
  names_.cache().Remove(r.directory_key, r.leaf);
  return kDosOk;
}

DosError PosixFileSystem::ClearReadOnly(std::string_view name) {
  ResolvedName r;
  struct stat st;
  if (DosError error = StatEntry(name, &r, &st)) return error;
  if (!IsReadOnly(st)) return kDosOk;
  if (chmod(r.path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) {
    return DosErrorOf(errno, Doing::kChange);
  }
  return kDosOk;
}

DosError PosixFileSystem::GetAttributes(std::string_view name, uint8_t* attributes) {
  ResolvedName r = names_.Resolve(name);
  if (r.error != kDosOk) return r.error;
  if (r.walked_directory) {
    *attributes = kAttrDirectory;
    return kDosOk;
  }
  if (!r.exists) return kDosFileNotFound;
  struct stat st = r.st;
  int error = r.has_stat ? 0 : StatOf(r.path, &st);
  if (error != 0) return DosErrorOf(error, Doing::kLookUp);
  if (S_ISDIR(st.st_mode)) {
    *attributes = kAttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    *attributes = kAttrArchive | (IsReadOnly(st) ? kAttrReadOnly : 0);
  } else {
    *attributes = 0;
  }
  return kDosOk;
}

DosError PosixFileSystem::MayWrite(std::string_view name, bool* writable) {
  *writable = false;
  ResolvedName r = names_.Resolve(name);
  if (r.error != kDosOk) return r.error;
  if (!r.walked_directory && !r.exists) return kDosFileNotFound;
  // The lookup's lstat, unless the name is a link: then the file it leads to.
  struct stat st = r.st;
  bool looked = r.has_stat && !S_ISLNK(r.st.st_mode);
  int error = looked ? 0 : StatOf(r.path, &st);
  if (error != 0) return DosErrorOf(error, Doing::kLookUp);
  // Root may write any file; a read-only one is honoured as everywhere here.
  if (!r.walked_directory && IsReadOnly(st)) return kDosOk;
  // A directory is written when a name is made in it, which also needs its search bit.
  bool directory = S_ISDIR(st.st_mode) || r.walked_directory;
  if (ModeLetsWrite(st, directory)) {
    *writable = true;
    return kDosOk;
  }
  // The mode says no; an access list may still say yes, which the host knows.
  *writable = access(r.path.c_str(), directory ? W_OK | X_OK : W_OK) == 0;
  return kDosOk;
}

DosError PosixFileSystem::TestRename(std::string_view name) {
  uid_t uid = EffectiveUser();
  if (uid == 0) return kDosOk;
  ResolvedName r = names_.Resolve(name);
  if (r.error != kDosOk || r.walked_directory || !r.exists) return kDosOk;
  RenameRule& rule = last_rename_rule_;
  if (rule.directory != r.directory) {
    struct stat directory;
    if (stat(r.directory.c_str(), &directory) != 0) return kDosOk;
    rule = {r.directory, (directory.st_mode & S_ISVTX) != 0, directory.st_uid};
  }
  if (!rule.kept_for_owners || rule.owner == uid) return kDosOk;
  // The entry itself is renamed, a link too.
  struct stat entry = r.st;
  if (!r.has_stat && lstat(r.path.c_str(), &entry) != 0) return kDosOk;
  return entry.st_uid == uid ? kDosOk : kDosAccessDenied;
}

DosError PosixFileSystem::MaySearch(std::string_view directory, bool* searchable) {
  *searchable = false;
  ResolvedName r = names_.Resolve(directory);
  if (r.error != kDosOk) return r.error;
  if (!r.walked_directory && !r.exists) return kDosFileNotFound;
  *searchable = access(r.path.c_str(), X_OK) == 0;
  return kDosOk;
}

DosError PosixFileSystem::GetEntryKind(std::string_view name, EntryKind* kind) {
  ResolvedName r = names_.Resolve(name, Resolution::kKindOnly);
  if (r.error != kDosOk) return r.error;
  if (r.walked_directory) {
    *kind = EntryKind::kDirectory;
    return kDosOk;
  }
  if (!r.exists) return kDosFileNotFound;
  HostEntryType type = r.type;
  if (type == kEntryUnknown) {
    int error = FollowedTypeOf(r.path, &type);
    if (error != 0) return DosErrorOf(error, Doing::kLookUp);
  }
  *kind = type == kEntryFile        ? EntryKind::kFile
          : type == kEntryDirectory ? EntryKind::kDirectory
                                    : EntryKind::kOther;
  return kDosOk;
}

DosError PosixFileSystem::GetNodeKind(std::string_view name, NodeKind* kind) {
  ResolvedName r;
  struct stat st;
  if (DosError error = StatEntry(name, &r, &st)) {
    if (error != kDosAccessDenied || !r.walked_directory) return error;
    *kind = NodeKind::kDirectory;
    return kDosOk;
  }
  mode_t type = st.st_mode & S_IFMT;
  *kind = type == S_IFDIR    ? NodeKind::kDirectory
          : type == S_IFCHR  ? NodeKind::kCharacterDevice
          : type == S_IFIFO  ? NodeKind::kNamedPipe
          : type == S_IFSOCK ? NodeKind::kSocket
          : type == S_IFBLK  ? NodeKind::kBlockDevice
                             : NodeKind::kFile;
  return kDosOk;
}

DosError PosixFileSystem::Find(std::string_view pattern, uint8_t mask,
                               std::vector<std::string>* names) {
  names->clear();
  std::string wildcard = FilePart(pattern);
  ResolvedName r = names_.Resolve(DirectoryPart(pattern));
  if (r.error != kDosOk) return r.error;
  if (!r.exists) return kDosPathNotFound;
  struct stat st;
  int error = StatOf(r.path, &st);
  if (error == 0 && !S_ISDIR(st.st_mode)) error = ENOTDIR;
  if (error != 0) return PathErrorOf(error);

  // A search reads the directory afresh and leaves the new scan as its
  // index; the old one goes first, so that the two are never held at once.
  DirectoryKey key = DirectoryKey::Of(st);
  names_.cache().Forget(key);
  NameIndex index;
  error = ScanDirectory(r.path, &index);
  if (error != 0) return PathErrorOf(error);
  index.ForEach([&](std::string_view entry, HostEntryType type) {
    if (!MatchesWildcard(wildcard, entry)) return;
    // A link that leads nowhere is left out.
    if (type == kEntryUnknown && FollowedTypeOf(JoinPath(r.path, std::string(entry)), &type) != 0) {
      return;
    }
    if (type == kEntryDirectory && (mask & kAttrDirectory) == 0) return;
    names->emplace_back(entry);
  });
  std::sort(names->begin(), names->end());
  names_.cache().Replace(key, std::move(index));
  return kDosOk;
}

namespace {

// What an entry of a directory's read is, and whether it may be written,
// from its lstat; a link is told by a test of its name.
void TellFromStat(const struct stat& st, EntryDetail detail, DirectoryEntries::Kind* kind,
                  DirectoryEntries::Writing* writing) {
  using Kind = DirectoryEntries::Kind;
  using Writing = DirectoryEntries::Writing;
  HostEntryType type = EntryTypeOf(st);
  *kind = type == kEntryFile        ? Kind::kFile
          : type == kEntryDirectory ? Kind::kDirectory
                                    : Kind::kUnsure;
  *writing = Writing::kAsk;
  if (detail != EntryDetail::kKindsAndWriting || *kind == Kind::kUnsure) return;
  // As MayWrite answers, where the mode alone tells.
  if (IsReadOnly(st)) {
    *writing = Writing::kNo;
  } else if (ModeLetsWrite(st, *kind == Kind::kDirectory)) {
    *writing = Writing::kYes;
  }
}

// An entry of a directory's read, to be looked at where its kind or
// whether it may be written needs its lstat.
struct LookedAt {
  std::string name;
  DirectoryEntries::Kind kind;
  DirectoryEntries::Writing writing;
  bool stat_needed;
};

// Looks at each entry that needs it, in a few threads side by side for a
// large directory: an FDB directory of 10000 files asks as many lstats,
// which the host answers faster together than one after the other. Where
// no thread can be started, the rest are looked at here.
void LookSideBySide(int fd, EntryDetail detail, std::vector<LookedAt>* entries) {
  auto look_range = [fd, detail, entries](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      LookedAt& entry = (*entries)[i];
      if (!entry.stat_needed) continue;
      struct stat st;
      if (fstatat(fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        TellFromStat(st, detail, &entry.kind, &entry.writing);
      } else {
        entry.kind = DirectoryEntries::Kind::kUnsure;
      }
    }
  };
  constexpr size_t kPerThread = 2048;
  constexpr size_t kMostThreads = 4;
  size_t count = entries->size();
  size_t threads = std::min(kMostThreads, (count + kPerThread - 1) / kPerThread);
  threads = std::min<size_t>(threads, std::max(1u, std::thread::hardware_concurrency()));
  if (threads <= 1) {
    look_range(0, count);
    return;
  }
  size_t share = (count + threads - 1) / threads;
  std::vector<std::thread> helpers;
  size_t started = share;  // the first share is this thread's own
  try {
    for (; started < count; started += share) {
      helpers.emplace_back(look_range, started, std::min(count, started + share));
    }
  } catch (const std::system_error&) {
    // Not started: done here below.
  }
  look_range(0, share);
  look_range(started, count);
  for (std::thread& helper : helpers) helper.join();
}

// Reads the host directory `path` whole, as ReadDirectory answers for it:
// host work alone, which may go on in a thread beside the run.
DosError ReadHostDirectory(const std::string& path, EntryDetail detail, DirectoryEntries* entries) {
  using Kind = DirectoryEntries::Kind;
  *entries = DirectoryEntries();
  int fd = OpenHostDirectory(path);
  if (fd < 0) return PathErrorOf(errno);
  // A directory that may be read but not searched holds names that cannot
  // be looked at: they are tested one by one, as before.
  if (faccessat(fd, ".", X_OK, 0) != 0) {
    close(fd);
    return kDosAccessDenied;
  }
  struct stat st;
  DIR* dir = fstat(fd, &st) == 0 ? fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    int error = errno;
    close(fd);
    return PathErrorOf(error);
  }
  entries->set_identity(std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino));
  bool writing_asked = detail == EntryDetail::kKindsAndWriting;
  // Whether each entry may be written needs its mode: the names are taken
  // first and looked at together afterwards.
  std::vector<LookedAt> looked_at;
  // The read closes its descriptor: the looks go through one of their own.
  int looking_fd = -1;
  if (writing_asked && (looking_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) {
    int error = errno;
    closedir(dir);
    return PathErrorOf(error);
  }
  int error = TakeEntries(dir, [&](const struct dirent& entry, std::string_view name) {
    Kind kind = entry.d_type == DT_REG   ? Kind::kFile
                : entry.d_type == DT_DIR ? Kind::kDirectory
                                         : Kind::kUnsure;
    DirectoryEntries::Writing writing = DirectoryEntries::Writing::kAsk;
    // Root may write every directory, whatever its mode: no look at it is needed.
    bool stat_needed = writing_asked && kind != Kind::kUnsure;
    if (stat_needed && kind == Kind::kDirectory && EffectiveUser() == 0) {
      writing = DirectoryEntries::Writing::kYes;
      stat_needed = false;
    }
    // A type the read does not give is taken from the entry itself.
    stat_needed = stat_needed || entry.d_type == DT_UNKNOWN;
    if (writing_asked) {
      looked_at.push_back({std::string(name), kind, writing, stat_needed});
      return;
    }
    if (stat_needed) {
      struct stat entry_st;
      if (fstatat(fd, entry.d_name, &entry_st, AT_SYMLINK_NOFOLLOW) == 0) {
        TellFromStat(entry_st, detail, &kind, &writing);
      } else {
        kind = Kind::kUnsure;
      }
    }
    entries->Append(name, kind, writing);
  });
  if (error == 0 && writing_asked) {
    LookSideBySide(looking_fd, detail, &looked_at);
    for (const LookedAt& entry : looked_at) entries->Append(entry.name, entry.kind, entry.writing);
  }
  if (looking_fd >= 0) close(looking_fd);
  if (error != 0) {
    *entries = DirectoryEntries();
    return PathErrorOf(error);
  }
  entries->set_complete(true);
  return kDosOk;
}

// A host directory read in a thread of its own; Finish waits for it, and
// so does a read dropped unfinished.
class HostDirectoryRead : public DirectoryRead {
 public:
  HostDirectoryRead(std::string path, EntryDetail detail)
      : thread_([this, path = std::move(path), detail] {
          error_ = ReadHostDirectory(path, detail, &entries_);
        }) {}
  ~HostDirectoryRead() override {
    if (thread_.joinable()) thread_.join();
  }
  DosError Finish(DirectoryEntries* entries) override {
    if (thread_.joinable()) thread_.join();
    *entries = std::move(entries_);
    return error_;
  }

 private:
  DosError error_ = kDosOk;
  DirectoryEntries entries_;
  // Last: it starts once the answer it fills is in place.
  std::thread thread_;
};

}  // namespace

DosError PosixFileSystem::ReadDirectory(std::string_view directory, EntryDetail detail,
                                        DirectoryEntries* entries) {
  *entries = DirectoryEntries();
  ResolvedName r = names_.Resolve(directory);
  if (r.error != kDosOk) return r.error;
  if (!r.exists) return kDosPathNotFound;
  return ReadHostDirectory(r.path, detail, entries);
}

std::unique_ptr<DirectoryRead> PosixFileSystem::StartDirectoryRead(std::string_view directory,
                                                                   EntryDetail detail) {
  // The name is resolved here: what is known of the host's names is this
  // thread's alone.
  ResolvedName r = names_.Resolve(directory);
  if (r.error == kDosOk && r.exists) {
    try {
      return std::make_unique<HostDirectoryRead>(r.path, detail);
    } catch (const std::system_error&) {
      // No thread to be had: read here.
    }
  }
  return FileSystem::StartDirectoryRead(directory, detail);
}

bool PosixFileSystem::SameFile(std::string_view a, std::string_view b) {
  ResolvedName ra = names_.Resolve(a);
  ResolvedName rb = names_.Resolve(b);
  if (ra.error != kDosOk || rb.error != kDosOk || !ra.exists || !rb.exists) return false;
  struct stat sa, sb;
  if (StatOf(ra.path, &sa) != 0 || StatOf(rb.path, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

DosError PosixFileSystem::SpellingsOf(const ResolvedName& r, std::vector<std::string>* names) {
  names->clear();
  if (r.error != kDosOk || r.walked_directory || !r.exists) return r.error;
  NameIndex* index = nullptr;
  DosError error = names_.cache().Get(r.directory, r.directory_key, &index);
  if (error != kDosOk) return error;
  for (const std::string& spelled : index->Find(r.leaf)) {
    // A name removed behind the program's back since the read is no spelling.
    struct stat st;
    if (spelled == r.leaf || lstat(JoinPath(r.directory, spelled).c_str(), &st) == 0) {
      names->push_back(spelled);
    }
  }
  if (names->empty()) names->push_back(r.leaf);
  return kDosOk;
}

DosError PosixFileSystem::RefuseTwoSpellings(const ResolvedName& r) {
  if (r.error != kDosOk || r.walked_directory || !r.exists || r.directory.empty()) return kDosOk;
  std::vector<std::string> names;
  // A directory that cannot be read is not known to hold two spellings.
  if (SpellingsOf(r, &names) != kDosOk) return kDosOk;
  return names.size() >= 2 ? kDosAmbiguousName : kDosOk;
}

DosError PosixFileSystem::Spellings(std::string_view name, std::vector<std::string>* names) {
  return SpellingsOf(names_.Resolve(name), names);
}

DosError PosixFileSystem::FollowLink(std::string_view name, std::string* target) {
  *target = std::string(name);
  ResolvedName r = names_.Resolve(name, Resolution::kFromScan);
  // Only an entry whose type the lookup could not tell may be a link.
  if (r.error != kDosOk || r.walked_directory || !r.exists || r.type != kEntryUnknown) {
    return kDosOk;
  }
  struct stat st;
  if (lstat(r.path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return kDosOk;
  char* real = realpath(r.path.c_str(), nullptr);
  // A link that leads nowhere is replaced itself, as a file of its own.
  if (real == nullptr) return errno == ENOENT ? kDosOk : DosErrorOf(errno, Doing::kLookUp);
  std::string host = real;
  free(real);
  *target = names_.DosNameOf(host);
  return kDosOk;
}

DosError PosixFileSystem::LinkTarget(std::string_view name, std::string* target) {
  target->clear();
  ResolvedName r = names_.Resolve(name);
  if (r.error != kDosOk) return r.error;
  if (r.walked_directory) return kDosOk;
  if (!r.exists) return kDosFileNotFound;
  struct stat st;
  if (lstat(r.path.c_str(), &st) != 0) {
    return errno == ENOENT ? kDosFileNotFound : DosErrorOf(errno, Doing::kLookUp);
  }
  if (!S_ISLNK(st.st_mode)) return kDosOk;
  std::string text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
  ssize_t n = readlink(r.path.c_str(), text.data(), text.size());
  if (n < 0) return DosErrorOf(errno, Doing::kLookUp);
  text.resize(static_cast<size_t>(n));
  *target = std::move(text);
  return kDosOk;
}

DosError PosixFileSystem::CopyPermissions(std::string_view from, std::string_view to) {
  ResolvedName source = names_.Resolve(from);
  if (source.error != kDosOk) return source.error;
  if (!source.exists) return kDosFileNotFound;
  ResolvedName target = names_.Resolve(to);
  if (target.error != kDosOk) return target.error;
  if (!target.exists) return kDosFileNotFound;
  struct stat from_st, to_st;
  int error = StatOf(source.path, &from_st);
  if (error == 0) error = StatOf(target.path, &to_st);
  if (error != 0) return DosErrorOf(error, Doing::kLookUp);

  mode_t mode = from_st.st_mode & 07777;
  if (chmod(target.path.c_str(), mode) != 0) return DosErrorOf(errno, Doing::kChange);
  if (to_st.st_uid == from_st.st_uid && to_st.st_gid == from_st.st_gid) return kDosOk;
  if (chown(target.path.c_str(), from_st.st_uid, from_st.st_gid) == 0) {
    // A change of owner clears the set-id bits; give them back.
    if ((mode & (S_ISUID | S_ISGID)) != 0 && chmod(target.path.c_str(), mode) != 0) {
      return DosErrorOf(errno, Doing::kChange);
    }
    return kDosOk;
  }
  if (errno != EPERM) return DosErrorOf(errno, Doing::kChange);
  // Someone who may not give the file away may still keep its group.
  if (to_st.st_gid != from_st.st_gid &&
      chown(target.path.c_str(), static_cast<uid_t>(-1), from_st.st_gid) != 0 && errno != EPERM) {
    return DosErrorOf(errno, Doing::kChange);
  }
  return kDosOk;
}

}  // namespace keldrix
