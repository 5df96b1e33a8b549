#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>

#include "platform/dos_name.h"
#include "platform/posix_errors.h"

namespace keldrix {

struct PosixFileSystem::DirectoryKey {
  dev_t dev = 0;
  ino_t ino = 0;

  static DirectoryKey Of(const struct stat& st) { return DirectoryKey{st.st_dev, st.st_ino}; }
  bool operator==(const DirectoryKey& other) const = default;
  struct Hash {
    size_t operator()(const DirectoryKey& key) const {
      size_t h = std::hash<unsigned long long>()(static_cast<unsigned long long>(key.dev));
      return h * 1000003u ^
             std::hash<unsigned long long>()(static_cast<unsigned long long>(key.ino));
    }
  };
};

namespace {

// What a scan of a directory tells of an entry: a plain file, a directory,
// or something only a stat can tell (a symbolic link, an unknown type).
enum : char {
  kEntryFile = 'f',
  kEntryDirectory = 'd',
  kEntryUnknown = '?',
};

char EntryTypeOf(unsigned char d_type) {
  if (d_type == DT_REG) return kEntryFile;
  if (d_type == DT_DIR) return kEntryDirectory;
  return kEntryUnknown;
}

char EntryTypeOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return kEntryFile;
  if (S_ISDIR(st.st_mode)) return kEntryDirectory;
  return kEntryUnknown;
}

// The names of one directory, kept compact: their texts in blocks of
// 16 KiB, each after its length, and a hash table keyed by the folded text
// whose slots hold a text's place and what the entry is. The text of a
// removed name is used again for the next name of its length, and its slot
// for the next name whose search passes it, so that renaming thousands of
// files in a directory (RENUM) does not make its index grow. Blocks are
// never moved or grown, so a scan of a large directory copies nothing. A host
// name is at most 255 bytes long; the texts of one directory stay far below
// the 512 MiB a place reaches.
class NameIndex {
 public:
  void Add(std::string_view name, char type) {
    name = name.substr(0, 255);
    size_t free_slot = kNoSlot;
    size_t slot = FirstSlot(name);
    for (; slots_[slot] != kEmpty; slot = NextSlot(slot)) {
      if (slots_[slot] == kRemoved) {
        if (free_slot == kNoSlot) free_slot = slot;
      } else if (At(slots_[slot]) == name) {
        slots_[slot] = (slots_[slot] & kPlace) | TypeBits(type);
        return;
      }
    }
    uint32_t entry = Store(name) | TypeBits(type);
    if (free_slot != kNoSlot) {
      slots_[free_slot] = entry;
      return;
    }
    slots_[slot] = entry;
    if (++used_slots_ * 4 > slots_.size() * 3) Grow();
  }

  void Remove(std::string_view name) {
    for (size_t slot = FirstSlot(name); slots_[slot] != kEmpty; slot = NextSlot(slot)) {
      if (slots_[slot] == kRemoved || At(slots_[slot]) != name) continue;
      uint32_t place = slots_[slot] & kPlace;
      slots_[slot] = kRemoved;
      if (free_places_.empty()) free_places_.resize(256);
      free_places_[name.size()].push_back(place);
      return;
    }
  }

  // Hands every name and what it is to `take`, in no particular order.
  template <typename Take>
  void ForEach(Take take) const {
    for (uint32_t entry : slots_) {
      if (entry < kRemoved) take(At(entry), TypeOf(entry));
    }
  }

  // The names that fold like `name`, in byte order.
  std::vector<std::string> Find(std::string_view name) const {
    std::vector<std::string> found;
    for (size_t slot = FirstSlot(name); slots_[slot] != kEmpty; slot = NextSlot(slot)) {
      if (slots_[slot] == kRemoved) continue;
      std::string_view held = At(slots_[slot]);
      if (EqualsIgnoringCase(held, name)) found.emplace_back(held);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // The entry a DOS name stands for: its exact spelling, else the first in
  // byte order of the names that fold alike. False when there is none.
  bool FindEntry(std::string_view component, std::string* actual, char* type) const {
    std::string_view best;
    uint32_t best_entry = 0;
    bool found = false;
    for (size_t slot = FirstSlot(component); slots_[slot] != kEmpty; slot = NextSlot(slot)) {
      uint32_t entry = slots_[slot];
      if (entry == kRemoved) continue;
      std::string_view held = At(entry);
      if (!EqualsIgnoringCase(held, component)) continue;
      if (held == component || !found || held < best) {
        best = held;
        best_entry = entry;
        found = true;
        if (held == component) break;
      }
    }
    if (found) {
      *actual = best;
      *type = TypeOf(best_entry);
    }
    return found;
  }

 private:
  static constexpr uint32_t kFileBit = 0x40000000u;
  static constexpr uint32_t kDirectoryBit = 0x20000000u;
  static constexpr uint32_t kPlace = 0x1FFFFFFFu;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  static constexpr uint32_t kRemoved = 0xFFFFFFFEu;
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  static constexpr uint32_t kBlockBits = 14;
  static constexpr size_t kBlockSize = size_t{1} << kBlockBits;

  static uint32_t TypeBits(char type) {
    return type == kEntryFile ? kFileBit : type == kEntryDirectory ? kDirectoryBit : 0;
  }
  static char TypeOf(uint32_t entry) {
    return (entry & kFileBit)        ? kEntryFile
           : (entry & kDirectoryBit) ? kEntryDirectory
                                     : kEntryUnknown;
  }

  char* TextAt(uint32_t place) const {
    return blocks_[place >> kBlockBits].get() + (place & (kBlockSize - 1));
  }
  std::string_view At(uint32_t entry) const {
    const char* text = TextAt(entry & kPlace);
    return std::string_view(text + 1, static_cast<unsigned char>(text[0]));
  }

  // Keeps a name's text, where a removed name of its length was if there is
  // one; answers its place.
  uint32_t Store(std::string_view name) {
    uint32_t place;
    if (!free_places_.empty() && !free_places_[name.size()].empty()) {
      place = free_places_[name.size()].back();
      free_places_[name.size()].pop_back();
    } else {
      if (blocks_.empty() || used_ + 1 + name.size() > kBlockSize) {
        blocks_.push_back(std::make_unique<char[]>(kBlockSize));
        used_ = 0;
      }
      place = static_cast<uint32_t>(((blocks_.size() - 1) << kBlockBits) | used_);
      used_ += 1 + name.size();
    }
    char* text = TextAt(place);
    text[0] = static_cast<char>(name.size());
    std::copy(name.begin(), name.end(), text + 1);
    return place;
  }

  // FNV-1a of the folded text: names that differ only in case meet.
  static size_t HashOf(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(FoldCase(c))) * 16777619u;
    return h;
  }
  size_t FirstSlot(std::string_view name) const { return HashOf(name) & (slots_.size() - 1); }
  size_t NextSlot(size_t slot) const { return (slot + 1) & (slots_.size() - 1); }

  // Makes the table anew without the removed names: twice as large when the
  // names left would fill more than five eighths of it, else as large.
  void Grow() {
    std::vector<uint32_t> old = std::move(slots_);
    size_t live = static_cast<size_t>(
        std::count_if(old.begin(), old.end(), [](uint32_t e) { return e < kRemoved; }));
    size_t size = live * 8 > old.size() * 5 ? old.size() * 2 : old.size();
    slots_.assign(size, kEmpty);
    for (uint32_t entry : old) {
      if (entry >= kRemoved) continue;
      size_t slot = FirstSlot(At(entry));
      while (slots_[slot] != kEmpty) slot = NextSlot(slot);
      slots_[slot] = entry;
    }
    used_slots_ = live;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;  // bytes of the last block
  // Places of removed texts, by the length of their names.
  std::vector<std::vector<uint32_t>> free_places_;
  std::vector<uint32_t> slots_ = std::vector<uint32_t>(16, kEmpty);
  size_t used_slots_ = 0;  // not empty: holding a name or a removed one
};

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string JoinPath(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const std::string& part : parts) path = JoinPath(path, part);
  return path;
}

// DOS keeps a read-only attribute; here it is a regular file that its owner
// may not write. The program honours it even where the host would not (root).
bool IsReadOnly(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

int StatOf(const std::string& path, struct stat* st) {
  return stat(path.c_str(), st) == 0 ? 0 : errno;
}

// What an entry the scan could not tell is, following a link: answers 0 or
// the errno of the stat.
int FollowedTypeOf(const std::string& path, char* type) {
  struct stat st;
  int error = StatOf(path, &st);
  if (error == 0) *type = EntryTypeOf(st);
  return error;
}

bool CurrentDirectory(std::string* path) {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      *path = buffer.data();
      return true;
    }
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> SplitHostPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Hands every entry of a host directory but "." and ".." to `take`: its
// name and what the scan tells of its type.
// Answers 0 or the errno of the failure.
template <typename Take>
int ForEachEntry(const std::string& path, Take take) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return errno;
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    take(name, EntryTypeOf(entry->d_type));
  }
  int error = errno;
  closedir(dir);
  return error;
}

// Scans a directory into an index, and hands each name to `also`.
template <typename Also>
int ScanDirectory(const std::string& path, NameIndex* index, Also also) {
  *index = NameIndex();
  int error = ForEachEntry(path, [&](std::string_view name, char type) {
    index->Add(name, type);
    also(name, type);
  });
  if (error != 0) {
    *index = NameIndex();
    return error;
  }
  return 0;
}

// Renames unless `to` exists; answers 0 or the errno, EEXIST for a `to`
// that exists. Where the host cannot tell a rename so, `to` is looked at
// just before.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Makes a rename in a directory durable.
DosError SyncDirectory(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be opened for this (no read permission) keeps
  // the rename the host has done; there is nothing more to make durable.
  if (fd < 0) return kDosOk;
  DosError result = kDosOk;
  int rc;
  do {
    rc = fsync(fd);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno != EINVAL) result = DosErrorOf(errno, Doing::kWrite);
  close(fd);
  return result;
}

}  // namespace

struct PosixFileSystem::DirectoryCache {
  std::unordered_map<DirectoryKey, NameIndex, DirectoryKey::Hash> directories;
  std::unordered_map<DirectoryKey, uint32_t, DirectoryKey::Hash> kind_tests;

  // A directory that a name led to once: where it is on the host. The
  // program never removes or renames a directory, so the way stays valid.
  struct Walked {
    std::string path;
    DirectoryKey key;
    // Held open for the first directories, so that a name in them is looked
    // up without the host walking the whole path again; -1 for the others.
    int fd = -1;
  };
  static constexpr size_t kOpenWalkedDirectories = 64;
  // A board whose every area has a directory of its own below a directory
  // of its own would otherwise have the caches grow with its areas; beyond
  // these many directories names are looked up the long way.
  static constexpr size_t kMaxWalkedDirectories = 1024;
  static constexpr size_t kMaxTestedDirectories = 1024;
  // Keyed by the starting point and the components on the way as spelled,
  // since of two directories that differ only in case the exact spelling wins.
  std::unordered_map<std::string, Walked> walked;
  // The walked directory of a DOS directory as spelled in a name
  // ("C:\RA\FDB\HDR\"), so that a name in it is resolved without
  // taking the name apart. Names with a drive or from the root only.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  std::unordered_map<std::string, const Walked*, TextHash, std::equal_to<>> quick;

  ~DirectoryCache() {
    for (const auto& [key, dir] : walked) {
      if (dir.fd >= 0) close(dir.fd);
    }
  }

  // The walked directory now known by `walk_key`, or null when the cache is full.
  const Walked* RememberWalk(const std::string& walk_key, const std::string& path,
                             const DirectoryKey& key) {
    if (walked.size() >= kMaxWalkedDirectories) return nullptr;
    int fd = -1;
    if (walked.size() < kOpenWalkedDirectories) {
      fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    return &(walked[walk_key] = Walked{path, key, fd});
  }

  // The index of a directory, scanned on first use.
  DosError Get(const std::string& path, const DirectoryKey& key, NameIndex** index) {
    auto it = directories.find(key);
    if (it == directories.end()) {
      NameIndex scanned;
      int error = ScanDirectory(path, &scanned, [](std::string_view, char) {});
      if (error != 0) return PathErrorOf(error);
      it = directories.emplace(key, std::move(scanned)).first;
    }
    *index = &it->second;
    return kDosOk;
  }

  // The index of a directory if it has been scanned, else null.
  NameIndex* Scanned(const DirectoryKey& key) {
    auto it = directories.find(key);
    return it == directories.end() ? nullptr : &it->second;
  }

  // Counts a test of what a name is in a directory not scanned yet; true
  // when there have been enough of them that one scan is cheaper than a
  // stat for each of the rest (an FDB directory tested once per area).
  bool WorthScanning(const DirectoryKey& key) {
    static constexpr uint32_t kTestsBeforeScan = 32;
    // Counts of directories tested a few times each are dropped now and then.
    if (kind_tests.size() >= kMaxTestedDirectories && kind_tests.count(key) == 0) {
      kind_tests.clear();
    }
    return ++kind_tests[key] >= kTestsBeforeScan;
  }

  // A scan that failed is tried again only after as many tests again.
  void PutOffScanning(const DirectoryKey& key) { kind_tests[key] = 0; }

  void Replace(const DirectoryKey& key, NameIndex index) { directories[key] = std::move(index); }
  void Forget(const DirectoryKey& key) { directories.erase(key); }

  // A name made in a directory; nothing to do while it is not scanned yet.
  void Add(const DirectoryKey& key, const std::string& name, char type) {
    auto it = directories.find(key);
    if (it != directories.end()) it->second.Add(name, type);
  }

  void Remove(const DirectoryKey& key, const std::string& name) {
    auto it = directories.find(key);
    if (it != directories.end()) it->second.Remove(name);
  }
};

namespace {

// Takes a DOS name with a drive or from the root apart the quick way: the
// text up to and with its last separator, and the component after it; a
// final "\." stands for the directory it follows. False for a name of
// another form.
bool SplitPlainName(std::string_view name, std::string_view* directory, std::string_view* leaf,
                    bool* ends_with_dot) {
  bool drive = name.size() >= 3 && name[1] == ':' && IsDosSeparator(name[2]);
  if (!drive && (name.empty() || !IsDosSeparator(name[0]))) return false;
  *ends_with_dot = name.size() >= 2 && name.back() == '.' && IsDosSeparator(name[name.size() - 2]);
  if (*ends_with_dot) name.remove_suffix(2);
  size_t cut = name.find_last_of("\\/");
  if (cut == std::string_view::npos || cut + 1 == name.size()) return false;
  *directory = name.substr(0, cut + 1);
  *leaf = name.substr(cut + 1);
  return *leaf != "." && *leaf != "..";
}

}  // namespace

struct PosixFileSystem::Resolved {
  DosError error = kDosOk;
  // The name ends at a directory reached on the way (a drive root, "\",
  // "C:\RA\.."): `path` is that directory and there is no entry below it.
  bool walked_directory = false;
  // Otherwise the name's last component: the host directory that holds it,
  // its name on disk (as spelled when it does not exist) and whether it does.
  std::string directory;
  DirectoryKey directory_key;
  std::string leaf;
  bool exists = false;
  std::string path;
  // The entry's lstat from the lookup, when that found its exact spelling.
  bool has_stat = false;
  struct stat st;
  // What the lookup tells of the entry without following a link.
  char type = kEntryUnknown;
};

PosixFileSystem::PosixFileSystem(std::map<char, std::string> drives)
    : cache_(std::make_unique<DirectoryCache>()) {
  std::string cwd;
  bool have_cwd = CurrentDirectory(&cwd);
  for (auto& [letter, directory] : drives) {
    if (directory.empty()) continue;
    std::string path = directory;
    if (path[0] != '/' && have_cwd) path = JoinPath(cwd, path);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    drives_[FoldCase(letter)] = path;
  }
}

PosixFileSystem::~PosixFileSystem() {
  for (const auto& [id, file] : open_) close(file.fd);
}

PosixFileSystem::OpenFile* PosixFileSystem::Handle(FileId id) {
  auto it = open_.find(id);
  return it == open_.end() ? nullptr : &it->second;
}

DosError PosixFileSystem::LookUp(const std::string& directory, const DirectoryKey& key, int dir_fd,
                                 const std::string& component, bool from_scan, std::string* actual,
                                 bool* found, char* type, struct stat* exact_st) {
  *found = false;
  *type = kEntryUnknown;
  exact_st->st_mode = 0;
  NameIndex* index = cache_->Scanned(key);
  if (from_scan && index == nullptr && cache_->WorthScanning(key)) {
    // A directory that may be searched but not read is asked name by name.
    if (cache_->Get(directory, key, &index) != kDosOk) {
      index = nullptr;
      cache_->PutOffScanning(key);
    }
  }
  if (from_scan && index != nullptr) {
    *found = index->FindEntry(component, actual, type);
    return kDosOk;
  }

  int looked = dir_fd >= 0 ? fstatat(dir_fd, component.c_str(), exact_st, AT_SYMLINK_NOFOLLOW)
                           : lstat(JoinPath(directory, component).c_str(), exact_st);
  if (looked == 0) {
    *actual = component;
    *found = true;
    *type = EntryTypeOf(*exact_st);
    return kDosOk;
  }
  exact_st->st_mode = 0;
  if (errno != ENOENT) return DosErrorOf(errno, Doing::kLookUp);

  // Of the names that differ only in case, the one in capitals comes first
  // in byte order.
  std::string folded = FoldedName(component);
  if (folded != component) {
    int looked_up = dir_fd >= 0 ? fstatat(dir_fd, folded.c_str(), exact_st, AT_SYMLINK_NOFOLLOW)
                                : lstat(JoinPath(directory, folded).c_str(), exact_st);
    if (looked_up == 0) {
      *actual = folded;
      *found = true;
      *type = EntryTypeOf(*exact_st);
      return kDosOk;
    }
    if (errno != ENOENT) return DosErrorOf(errno, Doing::kLookUp);
  }

  DosError error = cache_->Get(directory, key, &index);
  if (error != kDosOk) return error;
  // The names are in byte order, so the first one still on disk wins. One
  // that has gone behind the program's back is dropped from the index.
  for (const std::string& name : index->Find(folded)) {
    if (name == component || name == folded) continue;
    int looked_up = dir_fd >= 0 ? fstatat(dir_fd, name.c_str(), exact_st, AT_SYMLINK_NOFOLLOW)
                                : lstat(JoinPath(directory, name).c_str(), exact_st);
    if (looked_up == 0) {
      *actual = name;
      *found = true;
      *type = EntryTypeOf(*exact_st);
      return kDosOk;
    }
    if (errno != ENOENT) return DosErrorOf(errno, Doing::kLookUp);
    index->Remove(name);
  }
  exact_st->st_mode = 0;
  return kDosOk;
}

PosixFileSystem::Resolved PosixFileSystem::Resolve(std::string_view name, Resolution how) {
  Resolved r;
  if (name.find('\0') != std::string_view::npos) {
    r.error = kDosPathNotFound;
    return r;
  }
  std::string_view directory_text, leaf_text;
  bool ends_with_dot = false;
  bool plain = SplitPlainName(name, &directory_text, &leaf_text, &ends_with_dot);
  if (plain) {
    auto quick = cache_->quick.find(directory_text);
    if (quick != cache_->quick.end()) {
      const DirectoryCache::Walked& walked = *quick->second;
      ResolveLeaf(walked.path, walked.key, walked.fd, std::string(leaf_text), how, ends_with_dot,
                  &r);
      return r;
    }
  }

  DosName parsed = ParseDosName(name);
  std::string root = "/";
  std::vector<std::string> parts;
  if (parsed.drive != 0) {
    auto drive = drives_.find(parsed.drive);
    if (drive == drives_.end()) {
      r.error = kDosPathNotFound;
      return r;
    }
    root = drive->second;
  } else if (!parsed.rooted) {
    std::string cwd;
    if (!CurrentDirectory(&cwd)) {
      r.error = kDosPathNotFound;
      return r;
    }
    parts = SplitHostPath(cwd);
  }

  // The directory that holds the last component is looked up once per run.
  std::string walk_key;
  bool has_parent = std::find(parsed.components.begin(), parsed.components.end(), "..") !=
                    parsed.components.end();
  if (!has_parent && parsed.components.size() >= 2) {
    walk_key = JoinPath(root, parts);
    for (size_t i = 0; i + 1 < parsed.components.size(); ++i) {
      walk_key += '\\';
      walk_key += parsed.components[i];
    }
  }
  std::string current;
  struct stat st;
  DirectoryKey key;
  size_t first = 0;
  int dir_fd = -1;
  auto walked = walk_key.empty() ? cache_->walked.end() : cache_->walked.find(walk_key);
  if (walked != cache_->walked.end()) {
    // Only the last component is left to look up, and it is no "..": the
    // parts of the way are not needed.
    current = walked->second.path;
    key = walked->second.key;
    dir_fd = walked->second.fd;
    first = parsed.components.size() - 1;
  } else {
    current = JoinPath(root, parts);
    int error = StatOf(current, &st);
    if (error == 0 && !S_ISDIR(st.st_mode)) error = ENOTDIR;
    if (error != 0) {
      r.error = PathErrorOf(error);
      return r;
    }
    key = DirectoryKey::Of(st);
  }

  for (size_t i = first; i < parsed.components.size(); ++i) {
    const std::string& component = parsed.components[i];
    if (component == "..") {
      // Never above the directory a drive is mapped to.
      if (parts.empty()) continue;
      parts.pop_back();
      current = JoinPath(root, parts);
      int error = StatOf(current, &st);
      if (error != 0) {
        r.error = PathErrorOf(error);
        return r;
      }
      key = DirectoryKey::Of(st);
      continue;
    }
    if (i + 1 == parsed.components.size()) {
      if (!walk_key.empty()) {
        const DirectoryCache::Walked* known =
            first == 0 ? cache_->RememberWalk(walk_key, current, key) : &walked->second;
        // The next name in this directory, spelled alike, goes the quick way.
        if (known != nullptr && plain && leaf_text == component &&
            cache_->quick.size() < DirectoryCache::kMaxWalkedDirectories) {
          cache_->quick.emplace(std::string(directory_text), known);
        }
      }
      ResolveLeaf(current, key, first == 0 ? -1 : dir_fd, component, how, EndsWithDot(name), &r);
      return r;
    }
    std::string actual;
    bool found = false;
    char type = kEntryUnknown;
    struct stat leaf_st;
    r.error = LookUp(current, key, -1, component, false, &actual, &found, &type, &leaf_st);
    if (r.error != kDosOk) return r;
    if (!found) {
      r.error = kDosPathNotFound;
      return r;
    }
    std::string next = JoinPath(current, actual);
    int error = StatOf(next, &st);
    if (error == 0 && !S_ISDIR(st.st_mode)) error = ENOTDIR;
    if (error != 0) {
      r.error = PathErrorOf(error);
      return r;
    }
    parts.push_back(actual);
    current = std::move(next);
    key = DirectoryKey::Of(st);
  }

  // The name ends at a directory reached on the way.
  r.walked_directory = true;
  r.exists = true;
  r.path = current;
  return r;
}

void PosixFileSystem::ResolveLeaf(const std::string& directory, const DirectoryKey& key, int dir_fd,
                                  const std::string& component, Resolution how, bool ends_with_dot,
                                  Resolved* r) {
  std::string actual;
  bool found = false;
  char type = kEntryUnknown;
  struct stat leaf_st;
  r->error = LookUp(directory, key, dir_fd, component, how != Resolution::kOnDisk, &actual, &found,
                    &type, &leaf_st);
  if (r->error != kDosOk) return;
  r->has_stat = found && actual == component && leaf_st.st_mode != 0 && !S_ISLNK(leaf_st.st_mode);
  if (r->has_stat) r->st = leaf_st;
  if (found) r->type = type;
  r->directory_key = key;
  r->leaf = found ? std::move(actual) : component;
  r->exists = found;
  // A test of what a name is goes without the host paths unless it needs them.
  bool paths =
      how != Resolution::kKindOnly ||
      (r->exists && (r->type == kEntryUnknown || (ends_with_dot && r->type != kEntryDirectory)));
  if (paths) {
    r->directory = directory;
    r->path = JoinPath(directory, r->leaf);
  }
  // "C:\RA\FILES.RA\." names no directory.
  if (ends_with_dot && r->type != kEntryDirectory) {
    struct stat st;
    int error = r->exists ? StatOf(r->path, &st) : ENOENT;
    if (error == 0 && !S_ISDIR(st.st_mode)) error = ENOTDIR;
    if (error != 0) r->error = PathErrorOf(error);
  }
}

DosError PosixFileSystem::Open(std::string_view name, OpenMode mode, FileId* id) {
  // A file made only if there is none may take the directory's read for
  // whether it exists: the host refuses the create of a name that does.
  Resolved r =
      Resolve(name, mode == OpenMode::kCreateNew ? Resolution::kFromScan : Resolution::kOnDisk);
  if (r.error != kDosOk) return r.error;
  if (r.walked_directory) return kDosAccessDenied;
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

  int flags = O_CLOEXEC | (writable ? O_RDWR : O_RDONLY);
  if (mode == OpenMode::kCreate) flags |= O_CREAT | O_TRUNC;
  if (mode == OpenMode::kCreateNew) flags |= O_CREAT | O_EXCL;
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
  if (!r.exists) cache_->Add(r.directory_key, r.leaf, kEntryFile);
  *id = next_id_++;
  open_[*id] = OpenFile{fd, writable, create};
  return kDosOk;
}

DosError PosixFileSystem::Read(FileId id, void* data, size_t size, size_t* count) {
  *count = 0;
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  char* bytes = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(file->fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // What was read before the failure counts; the next read reports it.
      if (done > 0) break;
      return DosErrorOf(errno, Doing::kRead);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  *count = done;
  return kDosOk;
}

DosError PosixFileSystem::Write(FileId id, const void* data, size_t size, size_t* count) {
  *count = 0;
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  if (!file->writable) return kDosAccessDenied;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(file->fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A disk that filled up part-way has accepted `done` bytes: the
      // caller sees a short count, as on DOS.
      if (done > 0) break;
      return DosErrorOf(errno, Doing::kWrite);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  *count = done;
  if (file->created) StartWriteBack(file, done);
  return kDosOk;
}

void PosixFileSystem::StartWriteBack(OpenFile* file, size_t written) {
  // A large new file goes to the disk while the rest of it is still being
  // made, so that the flush before it replaces another has little left to
  // wait for. Only a hint: a failure shows in the flush.
  constexpr uint64_t kWriteBackStep = uint64_t{1} << 18;
  file->written += written;
  if (file->written - file->handed_to_disk < kWriteBackStep) return;
#ifdef SYNC_FILE_RANGE_WRITE
  sync_file_range(file->fd, static_cast<off_t>(file->handed_to_disk),
                  static_cast<off_t>(file->written - file->handed_to_disk), SYNC_FILE_RANGE_WRITE);
#endif
  file->handed_to_disk = file->written;
}

DosError PosixFileSystem::Size(FileId id, uint64_t* size) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  struct stat st;
  if (fstat(file->fd, &st) != 0) return DosErrorOf(errno, Doing::kRead);
  *size = static_cast<uint64_t>(st.st_size);
  return kDosOk;
}

DosError PosixFileSystem::Seek(FileId id, uint64_t position) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  if (lseek(file->fd, static_cast<off_t>(position), SEEK_SET) < 0) {
    return DosErrorOf(errno, Doing::kRead);
  }
  return kDosOk;
}

DosError PosixFileSystem::Sync(FileId id) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  int rc;
  do {
    rc = fdatasync(file->fd);
  } while (rc != 0 && errno == EINTR);
  // EINVAL: a device or pipe that has nothing to make durable.
  if (rc != 0 && errno != EINVAL) return DosErrorOf(errno, Doing::kWrite);
  return kDosOk;
}

DosError PosixFileSystem::Close(FileId id) {
  auto it = open_.find(id);
  if (it == open_.end()) return kDosFileNotOpen;
  int fd = it->second.fd;
  open_.erase(it);
  // The descriptor is gone after close() even when it fails, so EINTR is
  // not retried.
  if (close(fd) != 0 && errno != EINTR) return DosErrorOf(errno, Doing::kWrite);
  return kDosOk;
}

DosError PosixFileSystem::Lock(FileId id, LockMode mode) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  // flock: the lock belongs to this opening, goes with its close or the end
  // of the process, and conflicts with the locks of other openings, in this
  // process too.
  int operation = (mode == LockMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  int rc;
  do {
    rc = flock(file->fd, operation);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return kDosOk;
  if (errno == EWOULDBLOCK) return kDosLockViolation;
  return DosErrorOf(errno, Doing::kLookUp);
}

DosError PosixFileSystem::StatEntry(std::string_view name, Resolved* r, struct stat* st) {
  *r = Resolve(name);
  if (r->error != kDosOk) return r->error;
  if (r->walked_directory) return kDosAccessDenied;
  if (!r->exists) return kDosFileNotFound;
  int error = StatOf(r->path, st);
  return error == 0 ? kDosOk : DosErrorOf(error, Doing::kLookUp);
}

DosError PosixFileSystem::Erase(std::string_view name) {
  Resolved r;
  struct stat st;
  if (DosError error = StatEntry(name, &r, &st)) return error;
  if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return kDosAccessDenied;
  if (unlink(r.path.c_str()) != 0) return DosErrorOf(errno, Doing::kChange);
  cache_->Remove(r.directory_key, r.leaf);
  return kDosOk;
}

DosError PosixFileSystem::Rename(std::string_view from, std::string_view to) {
  // Both names may come from the directories' reads: a rename that is to
  // replace nothing tells the host so, and one that meets a file made
  // behind the program's back is looked at again as a replacement.
  Resolved source = Resolve(from, Resolution::kFromScan);
  if (source.error != kDosOk) return source.error;
  if (source.walked_directory) return kDosAccessDenied;
  if (!source.exists) return kDosFileNotFound;
  if (source.type == kEntryUnknown) {
    int error = FollowedTypeOf(source.path, &source.type);
    if (error != 0) return DosErrorOf(error, Doing::kLookUp);
  }
  if (source.type == kEntryDirectory) return kDosAccessDenied;

  Resolved target = Resolve(to, Resolution::kFromScan);
  if (target.error != kDosOk) return target.error;
  if (target.walked_directory) return kDosAccessDenied;
  if (target.path == source.path) return kDosOk;
  bool renamed = false;
  if (!target.exists) {
    int error = RenameWithoutReplacing(source.path, target.path);
    if (error != 0 && error != EEXIST) return DosErrorOf(error, Doing::kChange);
    renamed = error == 0;
    if (!renamed) {
      target = Resolve(to);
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
  cache_->Remove(source.directory_key, source.leaf);
  // A file under a new name (an FDB file on its way) replaces nothing; one
  // that replaces another is made durable with its directory.
  if (!target.exists) {
    cache_->Add(target.directory_key, target.leaf, kEntryFile);
    return kDosOk;
  }
  DosError result = SyncDirectory(target.directory);
  if (result == kDosOk && source.directory != target.directory) {
    result = SyncDirectory(source.directory);
  }
  return result;
}

DosError PosixFileSystem::MakeDirectory(std::string_view name) {
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return r.error;
  if (r.exists) return kDosAccessDenied;
  if (mkdir(r.path.c_str(), 0777) != 0) {
    return errno == ENOENT ? kDosPathNotFound : DosErrorOf(errno, Doing::kChange);
  }
  cache_->Add(r.directory_key, r.leaf, kEntryDirectory);
  return kDosOk;
}

DosError PosixFileSystem::ClearReadOnly(std::string_view name) {
  Resolved r;
  struct stat st;
  if (DosError error = StatEntry(name, &r, &st)) return error;
  if (!IsReadOnly(st)) return kDosOk;
  if (chmod(r.path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) {
    return DosErrorOf(errno, Doing::kChange);
  }
  return kDosOk;
}

DosError PosixFileSystem::GetAttributes(std::string_view name, uint8_t* attributes) {
  Resolved r = Resolve(name);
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

DosError PosixFileSystem::GetEntryKind(std::string_view name, EntryKind* kind) {
  Resolved r = Resolve(name, Resolution::kKindOnly);
  if (r.error != kDosOk) return r.error;
  if (r.walked_directory) {
    *kind = EntryKind::kDirectory;
    return kDosOk;
  }
  if (!r.exists) return kDosFileNotFound;
  char type = r.type;
  if (type == kEntryUnknown) {
    int error = FollowedTypeOf(r.path, &type);
    if (error != 0) return DosErrorOf(error, Doing::kLookUp);
  }
  *kind = type == kEntryFile        ? EntryKind::kFile
          : type == kEntryDirectory ? EntryKind::kDirectory
                                    : EntryKind::kOther;
  return kDosOk;
}

DosError PosixFileSystem::Find(std::string_view pattern, uint8_t mask,
                               std::vector<std::string>* names) {
  names->clear();
  std::string wildcard = FilePart(pattern);
  Resolved r = Resolve(DirectoryPart(pattern));
  if (r.error != kDosOk) return r.error;
  if (!r.exists) return kDosPathNotFound;
  struct stat st;
  int error = StatOf(r.path, &st);
  if (error == 0 && !S_ISDIR(st.st_mode)) error = ENOTDIR;
  if (error != 0) return PathErrorOf(error);

  // A search reads the directory afresh and leaves the new scan as its
  // index; the old one goes first, so that the two are never held at once.
  DirectoryKey key = DirectoryKey::Of(st);
  cache_->Forget(key);
  NameIndex index;
  size_t matching = 0;
  error = ScanDirectory(r.path, &index, [&](std::string_view entry, char) {
    if (MatchesWildcard(wildcard, entry)) ++matching;
  });
  if (error != 0) return PathErrorOf(error);
  names->reserve(matching);
  index.ForEach([&](std::string_view entry, char type) {
    if (!MatchesWildcard(wildcard, entry)) return;
    // A link that leads nowhere is left out.
    if (type == kEntryUnknown && FollowedTypeOf(JoinPath(r.path, std::string(entry)), &type) != 0) {
      return;
    }
    if (type == kEntryDirectory && (mask & kAttrDirectory) == 0) return;
    names->emplace_back(entry);
  });
  std::sort(names->begin(), names->end());
  cache_->Replace(key, std::move(index));
  return kDosOk;
}

bool PosixFileSystem::SameFile(std::string_view a, std::string_view b) {
  Resolved ra = Resolve(a);
  Resolved rb = Resolve(b);
  if (ra.error != kDosOk || rb.error != kDosOk || !ra.exists || !rb.exists) return false;
  struct stat sa, sb;
  if (StatOf(ra.path, &sa) != 0 || StatOf(rb.path, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

DosError PosixFileSystem::CopyPermissions(std::string_view from, std::string_view to) {
  Resolved source = Resolve(from);
  if (source.error != kDosOk) return source.error;
  if (!source.exists) return kDosFileNotFound;
  Resolved target = Resolve(to);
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
