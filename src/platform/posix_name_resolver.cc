#include "platform/posix_name_resolver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/posix_errors.h"
#include "platform/posix_paths.h"

namespace keldrix {
namespace {

// A DOS name with a drive or from the root, taken apart the quick way: the
// text up to and with its last separator, and the component after it; a
// final "\." stands for the directory it follows.
struct PlainName {
  std::string_view directory;
  std::string_view leaf;
  bool ends_with_dot = false;
};

// False for a name of another form.
bool SplitPlainName(std::string_view name, PlainName* plain) {
  bool drive = name.size() >= 3 && name[1] == ':' && IsDosSeparator(name[2]);
  if (!drive && (name.empty() || !IsDosSeparator(name[0]))) return false;
  plain->ends_with_dot =
      name.size() >= 2 && name.back() == '.' && IsDosSeparator(name[name.size() - 2]);
  if (plain->ends_with_dot) name.remove_suffix(2);
  size_t cut = name.find_last_of("\\/");
  if (cut == std::string_view::npos || cut + 1 == name.size()) return false;
  plain->directory = name.substr(0, cut + 1);
  plain->leaf = name.substr(cut + 1);
  return plain->leaf != "." && plain->leaf != "..";
}

// The key of a directory that must be one: 0 or the errno.
int DirectoryKeyOf(const std::string& path, DirectoryKey* key) {
  struct stat st;
  int error = StatOf(path, &st);
  if (error == 0 && !S_ISDIR(st.st_mode)) error = ENOTDIR;
  if (error == 0) *key = DirectoryKey::Of(st);
  return error;
}

}  // namespace

PosixNameResolver::PosixNameResolver(const std::map<char, std::string>& drives) {
  std::string cwd;
  bool have_cwd = CurrentDirectory(&cwd);
  for (const auto& [letter, directory] : drives) {
    if (directory.empty()) continue;
    std::string path = directory;
    if (path[0] != '/' && have_cwd) path = JoinPath(cwd, path);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    drives_[FoldCase(letter)] = path;
  }
}

std::string PosixNameResolver::DosNameOf(const std::string& host_path) const {
  for (const auto& [letter, root] : drives_) {
    if (host_path.compare(0, root.size(), root) != 0) continue;
    if (host_path.size() > root.size() && host_path[root.size()] != '/' && root != "/") continue;
    std::string rest = host_path.substr(root == "/" ? 0 : root.size());
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, letter) + ":" + (rest.empty() ? "\\" : rest);
  }
  return host_path;
}

ResolvedName PosixNameResolver::Resolve(std::string_view name, Resolution how) {
  ResolvedName r;
  if (name.find('\0') != std::string_view::npos) {
    r.error = kDosPathNotFound;
    return r;
  }
  PlainName plain;
  bool is_plain = SplitPlainName(name, &plain);
  if (is_plain) {
    if (const DirectoryCache::Walked* spelled = cache_.FindSpelled(plain.directory)) {
      ResolveLeaf({spelled->path, spelled->key, spelled->fd}, std::string(plain.leaf), how,
                  plain.ends_with_dot, &r);
      return r;
    }
  }

  DosName parsed = ParseDosName(name);
  Walk walk;
  r.error = StartWalk(parsed, &walk);
  if (r.error != kDosOk) return r;
  std::string walk_key = WalkKeyOf(parsed, walk);
  const DirectoryCache::Walked* walked = walk_key.empty() ? nullptr : cache_.FindWalk(walk_key);
  size_t first = 0;
  if (walked != nullptr) {
    // Only the last component is left to look up, and it is no "..": the
    // parts of the way are not needed.
    walk.current = walked->path;
    walk.key = walked->key;
    first = parsed.components.size() - 1;
  } else {
    walk.current = JoinPath(walk.root, walk.parts);
    if (int error = DirectoryKeyOf(walk.current, &walk.key)) {
      r.error = PathErrorOf(error);
      return r;
    }
  }

  for (size_t i = first; i < parsed.components.size(); ++i) {
    const std::string& component = parsed.components[i];
    if (component == "..") {
      r.error = StepUp(&walk);
    } else if (i + 1 < parsed.components.size()) {
      r.error = StepDown(&walk, component);
    } else {
      if (!walk_key.empty()) {
        const DirectoryCache::Walked* known =
            walked != nullptr ? walked : cache_.RememberWalk(walk_key, walk.current, walk.key);
        // The next name in this directory, spelled alike, goes the quick way.
        if (known != nullptr && is_plain && plain.leaf == component) {
          cache_.RememberSpelled(plain.directory, known);
        }
      }
      ResolveLeaf({walk.current, walk.key, walked != nullptr ? walked->fd : -1}, component, how,
                  EndsWithDot(name), &r);
      return r;
    }
    if (r.error != kDosOk) return r;
  }

  // The name ends at a directory reached on the way.
  r.walked_directory = true;
  r.exists = true;
  r.path = walk.current;
  return r;
}

DosError PosixNameResolver::StartWalk(const DosName& parsed, Walk* walk) const {
  if (parsed.drive != 0) {
    auto drive = drives_.find(parsed.drive);
    if (drive == drives_.end()) return kDosPathNotFound;
    walk->root = drive->second;
  } else if (!parsed.rooted) {
    std::string cwd;
    if (!CurrentDirectory(&cwd)) return kDosPathNotFound;
    walk->parts = SplitHostPath(cwd);
  }
  return kDosOk;
}

std::string PosixNameResolver::WalkKeyOf(const DosName& parsed, const Walk& walk) {
  const std::vector<std::string>& components = parsed.components;
  if (components.size() < 2 ||
      std::find(components.begin(), components.end(), "..") != components.end()) {
    return {};
  }
  std::string key = JoinPath(walk.root, walk.parts);
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    key += '\\';
    key += components[i];
  }
  return key;
}

DosError PosixNameResolver::StepUp(Walk* walk) {
  // Never above the directory a drive is mapped to.
  if (walk->parts.empty()) return kDosOk;
  walk->parts.pop_back();
  walk->current = JoinPath(walk->root, walk->parts);
  struct stat st;
  int error = StatOf(walk->current, &st);
  if (error != 0) return PathErrorOf(error);
  walk->key = DirectoryKey::Of(st);
  return kDosOk;
}

DosError PosixNameResolver::StepDown(Walk* walk, const std::string& component) {
  Entry entry;
  DosError error = LookUp({walk->current, walk->key}, component, false, &entry);
  if (error != kDosOk) return error;
  if (!entry.found) return kDosPathNotFound;
  std::string next = JoinPath(walk->current, entry.actual);
  if (int stat_error = DirectoryKeyOf(next, &walk->key)) return PathErrorOf(stat_error);
  walk->parts.push_back(std::move(entry.actual));
  walk->current = std::move(next);
  return kDosOk;
}

void PosixNameResolver::ResolveLeaf(const HostDirectory& dir, const std::string& component,
                                    Resolution how, bool ends_with_dot, ResolvedName* r) {
  Entry entry;
  r->error = LookUp(dir, component, how != Resolution::kOnDisk, &entry);
  if (r->error != kDosOk) return;
  r->has_stat = entry.found && entry.actual == component && entry.st.st_mode != 0 &&
                !S_ISLNK(entry.st.st_mode);
  if (r->has_stat) r->st = entry.st;
  if (entry.found) r->type = entry.type;
  r->directory_key = dir.key;
  r->leaf = entry.found ? std::move(entry.actual) : component;
  r->exists = entry.found;
  // A test of what a name is goes without the host paths unless it needs them.
  bool paths =
      how != Resolution::kKindOnly ||
      (r->exists && (r->type == kEntryUnknown || (ends_with_dot && r->type != kEntryDirectory)));
  if (paths) {
    r->directory = dir.path;
    r->path = JoinPath(dir.path, r->leaf);
  }
  // "C:\RA\FILES.RA\." names no directory.
  if (ends_with_dot && r->type != kEntryDirectory) {
    struct stat st;
    int error = r->exists ? StatOf(r->path, &st) : ENOENT;
    if (error == 0 && !S_ISDIR(st.st_mode)) error = ENOTDIR;
    if (error != 0) r->error = PathErrorOf(error);
  }
}

namespace {

// The lstat of a name in a directory, through its descriptor when it has one:
// 0 or the errno.
int StatIn(const std::string& directory, int fd, const std::string& name, struct stat* st) {
  int looked = fd >= 0 ? fstatat(fd, name.c_str(), st, AT_SYMLINK_NOFOLLOW)
                       : lstat(JoinPath(directory, name).c_str(), st);
  return looked == 0 ? 0 : errno;
}

}  // namespace

DosError PosixNameResolver::LookUp(const HostDirectory& dir, const std::string& component,
                                   bool from_scan, Entry* entry) {
  *entry = Entry();
  NameIndex* index = cache_.Scanned(dir.key);
  if (from_scan && index == nullptr && cache_.WorthScanning(dir.key)) {
    // A directory that may be searched but not read is asked name by name.
    if (cache_.Get(dir.path, dir.key, &index) != kDosOk) {
      index = nullptr;
      cache_.PutOffScanning(dir.key);
    }
  }
  if (from_scan && index != nullptr) {
    entry->found = index->FindEntry(component, &entry->actual, &entry->type);
    return kDosOk;
  }

  // A stat that found `name` ends the lookup, as does one that failed for
  // another reason than a missing name.
  auto ends_at = [&](const std::string& name, int error) {
    if (error == 0) {
      entry->found = true;
      entry->actual = name;
      entry->type = EntryTypeOf(entry->st);
      return true;
    }
    entry->st.st_mode = 0;
    return error != ENOENT;
  };
  int error = StatIn(dir.path, dir.fd, component, &entry->st);
  if (ends_at(component, error)) return error == 0 ? kDosOk : DosErrorOf(error, Doing::kLookUp);
  // Of the names that differ only in case, the one in capitals comes first
  // in byte order.
  std::string folded = FoldedName(component);
  if (folded != component) {
    error = StatIn(dir.path, dir.fd, folded, &entry->st);
    if (ends_at(folded, error)) return error == 0 ? kDosOk : DosErrorOf(error, Doing::kLookUp);
  }

  DosError read_error = cache_.Get(dir.path, dir.key, &index);
  if (read_error == kDosAccessDenied) {
    // A directory that may be searched but not read (all RemoteAccess needs
    // of its own) is asked for the name in small letters too; a name spelled
    // in mixed letters on the disk is not found in it.
    std::string lower = component;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == component) return kDosOk;
    error = StatIn(dir.path, dir.fd, lower, &entry->st);
    ends_at(lower, error);
    return error == 0 || error == ENOENT ? kDosOk : DosErrorOf(error, Doing::kLookUp);
  }
  if (read_error != kDosOk) return read_error;
  // The names are in byte order, so the first one still on disk wins. One
  // that has gone behind the program's back is dropped from the index.
  for (const std::string& name : index->Find(folded)) {
    if (name == component || name == folded) continue;
    error = StatIn(dir.path, dir.fd, name, &entry->st);
    if (ends_at(name, error)) return error == 0 ? kDosOk : DosErrorOf(error, Doing::kLookUp);
    index->Remove(name);
  }
  return kDosOk;
}

}  // namespace keldrix
