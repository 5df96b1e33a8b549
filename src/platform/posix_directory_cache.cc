/*
 * Keeps two kinds of memory of host directories: the ways walked to them, found by walk key or by
 * the directory text of a DOS name, and indexes of the names in them, found by device and inode.
 * An index comes from a scan or from Replace, and Add and Remove then keep it in step with names
 * made and removed. Spelled entries are pointers into the walks, so a walk has to be remembered
 * before its spelling.
 */
#include "platform/posix_directory_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix_errors.h"

namespace keldrix {
namespace {

// A board whose every area has a directory of its own below a directory of
// its own would otherwise have the caches grow with its areas; beyond these
// many directories names are looked up the long way.
constexpr size_t kMaxWalkedDirectories = 1024;
constexpr size_t kMaxTestedDirectories = 1024;
constexpr size_t kOpenWalkedDirectories = 64;
constexpr uint32_t kTestsBeforeScan = 32;

// A link comes out as unknown, as does an entry whose type the host does not report, so the caller
// has to test it by name.
HostEntryType EntryTypeOf(unsigned char d_type) {
  if (d_type == DT_REG) return kEntryFile;
  if (d_type == DT_DIR) return kEntryDirectory;
  return kEntryUnknown;
}

}  // namespace

DirectoryKey DirectoryKey::Of(const struct stat& st) { return DirectoryKey{st.st_dev, st.st_ino}; }

size_t DirectoryKey::Hash::operator()(const DirectoryKey& key) const {
  size_t h = std::hash<unsigned long long>()(static_cast<unsigned long long>(key.dev));
  return h * 1000003u ^ std::hash<unsigned long long>()(static_cast<unsigned long long>(key.ino));
}

int ScanDirectory(const std::string& path, NameIndex* index) {
  *index = NameIndex();
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return errno;
  int error = TakeEntries(dir, [&](const struct dirent& entry, std::string_view name) {
    index->Add(name, EntryTypeOf(entry.d_type));
  });
  if (error != 0) *index = NameIndex();
  return error;
}

DirectoryCache::~DirectoryCache() {
  for (const auto& [key, dir] : walked_) {
    if (dir.fd >= 0) close(dir.fd);
  }
}

const DirectoryCache::Walked* DirectoryCache::FindWalk(const std::string& walk_key) const {
  auto it = walked_.find(walk_key);
  return it == walked_.end() ? nullptr : &it->second;
}

// The pointer handed out stays valid while the cache lives: an unordered_map does not move its
// elements when it grows, and no walk is erased. RememberSpelled relies on this.
const DirectoryCache::Walked* DirectoryCache::RememberWalk(const std::string& walk_key,
                                                           const std::string& path,
                                                           const DirectoryKey& key) {
  if (walked_.size() >= kMaxWalkedDirectories) return nullptr;
  int fd = -1;
  if (walked_.size() < kOpenWalkedDirectories) {
    // O_PATH needs no read permission on the directory itself; a failed open leaves -1, the same
    // value as for directories past the first 64.
    fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  return &(walked_[walk_key] = Walked{path, key, fd});
}

const DirectoryCache::Walked* DirectoryCache::FindSpelled(std::string_view directory_text) const {
  auto it = spelled_.find(directory_text);
  return it == spelled_.end() ? nullptr : it->second;
}

void DirectoryCache::RememberSpelled(std::string_view directory_text, const Walked* walked) {
  if (spelled_.size() < kMaxWalkedDirectories) spelled_.emplace(directory_text, walked);
}

DosError DirectoryCache::Get(const std::string& path, const DirectoryKey& key, NameIndex** index) {
  auto it = directories_.find(key);
  if (it == directories_.end()) {
    NameIndex scanned;
    int error = ScanDirectory(path, &scanned);
    // A failed scan is not stored, so the next call reads the directory again.
    if (error != 0) return PathErrorOf(error);
    it = directories_.emplace(key, std::move(scanned)).first;
  }
  *index = &it->second;
  return kDosOk;
}

NameIndex* DirectoryCache::Scanned(const DirectoryKey& key) {
  auto it = directories_.find(key);
  return it == directories_.end() ? nullptr : &it->second;
}

bool DirectoryCache::WorthScanning(const DirectoryKey& key) {
  // Counts of directories tested a few times each are dropped now and then.
  if (kind_tests_.size() >= kMaxTestedDirectories && kind_tests_.count(key) == 0) {
    kind_tests_.clear();
  }
  // The 32nd test is the first to answer true, and later ones do as well until PutOffScanning or a
  // clear sets the count back.
  return ++kind_tests_[key] >= kTestsBeforeScan;
}

void DirectoryCache::Add(const DirectoryKey& key, const std::string& name, HostEntryType type) {
  auto it = directories_.find(key);
  // An index made here for an unscanned directory would hold this one name, and Get would take it
  // for the whole directory.
  if (it != directories_.end()) it->second.Add(name, type);
}

void DirectoryCache::Remove(const DirectoryKey& key, const std::string& name) {
  auto it = directories_.find(key);
  if (it != directories_.end()) it->second.Remove(name);
}

}  // namespace keldrix
