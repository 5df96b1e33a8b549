#include "platform/overlay_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_name.h"

namespace keldrix {
namespace {

constexpr size_t kLoadBlockSize = 64 * 1024;

bool NeedsSeparator(const std::string& parent) {
  return !parent.empty() && parent.back() != ':' && parent.back() != '\\';
}

std::string ChildKey(const std::string& parent, std::string_view folded_name) {
  std::string key = parent;
  if (NeedsSeparator(key)) key += '\\';
  key += folded_name;
  return key;
}

// The key of a name: its drive, whether it is rooted, and its components in
// capitals with "." and ".." resolved, so that every spelling of a name meets.
// Made in one pass: a run asks for tens of thousands of names.
struct Key {
  std::string key;
  std::string parent;
  bool has_parent = false;  // false for a root or the current directory
};

bool EndsInDotDot(const std::string& key, size_t prefix) {
  size_t n = key.size();
  return n >= prefix + 2 && key.compare(n - 2, 2, "..") == 0 &&
         (n == prefix + 2 || key[n - 3] == '\\');
}

// Where the last component of a key begins, its separator included.
size_t LastComponentCut(const std::string& key, size_t prefix) {
  size_t cut = key.rfind('\\');
  return cut == std::string::npos || cut < prefix ? prefix : cut;
}

Key KeyOf(std::string_view name) {
  Key k;
  std::string& key = k.key;
  key.reserve(name.size() + 2);
  size_t i = 0;
  char first = name.empty() ? 0 : FoldCase(name[0]);
  if (name.size() >= 2 && name[1] == ':' && first >= 'A' && first <= 'Z') {
    key += first;
    key += ':';
    i = 2;
  }
  if (i < name.size() && IsDosSeparator(name[i])) key += '\\';
  const size_t prefix = key.size();
  while (i < name.size()) {
    size_t end = i;
    while (end < name.size() && !IsDosSeparator(name[end])) ++end;
    std::string_view component = name.substr(i, end - i);
    i = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == ".." && key.size() > prefix && !EndsInDotDot(key, prefix)) {
      key.resize(LastComponentCut(key, prefix));
      continue;
    }
    if (key.size() > prefix) key += '\\';
    for (char c : component) key += FoldCase(c);
  }
  k.has_parent = key.size() > prefix;
  if (k.has_parent) k.parent = key.substr(0, LastComponentCut(key, prefix));
  return k;
}

std::string ParentName(std::string_view name) {
  std::string parent = DirectoryPart(name);
  if (parent.empty()) return ".";
  return parent + ".";
}

}  // namespace

OverlayFileSystem::~OverlayFileSystem() {
  for (auto& [id, handle] : handles_) {
    if (handle.disk_id >= 0) disk_.Close(handle.disk_id);
  }
}

OverlayFileSystem::Entry* OverlayFileSystem::Lookup(const std::string& key) {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

DosError OverlayFileSystem::DiskEntryKind(const std::string& parent_key, std::string_view name,
                                          EntryKind* kind) {
  if (const Entry* parent = Lookup(parent_key)) {
    if (parent->kind == OverlayChange::kDirectoryMade) return kDosFileNotFound;
    return kDosPathNotFound;  // a file that was erased or written holds no names
  }
  return disk_.GetEntryKind(name, kind);
}

DosError OverlayFileSystem::KindOf(std::string_view name, EntryKind* kind, uint8_t* attributes) {
  Key k = KeyOf(name);
  if (const Entry* entry = Lookup(k.key)) {
    if (entry->kind == OverlayChange::kErased) return kDosFileNotFound;
    *kind = entry->kind == OverlayChange::kDirectoryMade ? EntryKind::kDirectory : EntryKind::kFile;
    if (attributes != nullptr) *attributes = entry->attributes;
    return kDosOk;
  }
  if (k.has_parent) {
    if (const Entry* parent = Lookup(k.parent)) {
      return parent->kind == OverlayChange::kDirectoryMade ? kDosFileNotFound : kDosPathNotFound;
    }
  }
  if (attributes == nullptr) return disk_.GetEntryKind(name, kind);
  DosError error = disk_.GetAttributes(name, attributes);
  if (error != kDosOk) return error;
  if (*attributes & kAttrDirectory) {
    *kind = EntryKind::kDirectory;
  } else if (*attributes & kAttrVolumeLabel) {
    *kind = EntryKind::kOther;
  } else {
    *kind = EntryKind::kFile;
  }
  return kDosOk;
}

std::string OverlayFileSystem::DiskSpelling(std::string_view name) {
  std::vector<std::string> found;
  if (disk_.Find(name, kAttrAny, &found) != kDosOk || found.size() != 1) return std::string(name);
  return DirectoryPart(name) + found.front();
}

DosError OverlayFileSystem::ParentIsDirectory(const std::string& name) {
  Key k = KeyOf(name);
  if (!k.has_parent) return kDosOk;
  EntryKind kind = EntryKind::kOther;
  std::string parent = ParentName(name);
  DosError error = KindOf(parent, &kind, nullptr);
  if (error == kDosFileNotFound) return kDosPathNotFound;
  if (error != kDosOk) return error;
  return kind == EntryKind::kDirectory ? kDosOk : kDosPathNotFound;
}

DosError OverlayFileSystem::OpenEntry(const Entry& entry, bool writable, FileId* id) {
  Handle handle;
  handle.writable = writable;
  handle.key = KeyOf(entry.spelled).key;
  if (entry.data) {
    handle.data = entry.data;
  } else {
    DosError error = disk_.Open(entry.source, OpenMode::kReadOnly, &handle.disk_id);
    if (error != kDosOk) return error;
    handle.disk_name = entry.source;
  }
  *id = next_id_++;
  handles_[*id] = std::move(handle);
  return kDosOk;
}

DosError OverlayFileSystem::Open(std::string_view name, OpenMode mode, FileId* id) {
  Key k = KeyOf(name);
  bool writable = mode != OpenMode::kReadOnly;
  bool create = mode == OpenMode::kCreate || mode == OpenMode::kCreateNew;
  Entry* entry = Lookup(k.key);
  if (entry != nullptr && entry->kind != OverlayChange::kErased) {
    if (entry->kind == OverlayChange::kDirectoryMade) return kDosAccessDenied;
    if (writable && (entry->attributes & kAttrReadOnly)) return kDosAccessDenied;
    if (mode == OpenMode::kCreateNew) return kDosAccessDenied;
    if (mode == OpenMode::kCreate) {
      // An emptied file keeps its content object, so handles open on it see it empty.
      if (entry->data) {
        entry->data->clear();
      } else {
        entry->data = std::make_shared<std::string>();
      }
      entry->kind = OverlayChange::kWritten;
      entry->source.clear();
    }
    return OpenEntry(*entry, writable, id);
  }
  uint8_t attributes = kAttrArchive;
  std::string spelled(name);
  if (entry == nullptr) {
    EntryKind kind = EntryKind::kOther;
    DosError error = KindOf(name, &kind, &attributes);
    if (error == kDosOk) {
      if (kind != EntryKind::kFile || mode == OpenMode::kCreateNew) return kDosAccessDenied;
      if (writable && (attributes & kAttrReadOnly)) return kDosAccessDenied;
      if (!create) {
        // The disk's own open, so that a file it refuses is refused here too.
        Handle handle;
        handle.writable = writable;
        handle.key = k.key;
        handle.disk_name = std::string(name);
        error = disk_.Open(name, mode, &handle.disk_id);
        if (error != kDosOk) return error;
        *id = next_id_++;
        handles_[*id] = std::move(handle);
        return kDosOk;
      }
      spelled = DiskSpelling(name);
    } else if (error != kDosFileNotFound || !create) {
      return error;
    } else {
      attributes = kAttrArchive;
    }
  } else if (!create) {
    return kDosFileNotFound;
  }
  if (DosError error = ParentIsDirectory(std::string(name)); error != kDosOk) return error;
  Entry& made = entries_[k.key];
  made = Entry{OverlayChange::kWritten, spelled, attributes, std::make_shared<std::string>(),
               std::string()};
  return OpenEntry(made, writable, id);
}

DosError OverlayFileSystem::CopyOnWrite(Handle& handle) {
  auto data = std::make_shared<std::string>();
  DosError error = ReadWholeFile(disk_, handle.disk_name, data.get());
  if (error != kDosOk) return error;
  Entry* entry = Lookup(handle.key);
  if (entry == nullptr) {
    uint8_t attributes = kAttrArchive;
    disk_.GetAttributes(handle.disk_name, &attributes);
    entry = &entries_[handle.key];
    *entry = Entry{OverlayChange::kWritten, handle.disk_name, attributes, data, std::string()};
  } else if (entry->kind == OverlayChange::kMoved && entry->source == handle.disk_name) {
    entry->kind = OverlayChange::kWritten;
    entry->data = data;
    entry->source.clear();
  }
  // Otherwise the name has gone elsewhere since the open: the handle writes alone.
  disk_.Close(handle.disk_id);
  handle.disk_id = -1;
  handle.data = data;
  return kDosOk;
}

DosError OverlayFileSystem::Read(FileId id, void* data, size_t size, size_t* count) {
  auto it = handles_.find(id);
  if (it == handles_.end()) return kDosFileNotOpen;
  Handle& h = it->second;
  if (!h.data) {
    DosError error = disk_.Read(h.disk_id, data, size, count);
    if (error == kDosOk) h.position += *count;
    return error;
  }
  uint64_t available = h.position < h.data->size() ? h.data->size() - h.position : 0;
  *count = static_cast<size_t>(std::min<uint64_t>(size, available));
  std::memcpy(data, h.data->data() + h.position, *count);
  h.position += *count;
  return kDosOk;
}

DosError OverlayFileSystem::Write(FileId id, const void* data, size_t size, size_t* count) {
  auto it = handles_.find(id);
  if (it == handles_.end()) return kDosFileNotOpen;
  Handle& h = it->second;
  if (!h.writable) return kDosAccessDenied;
  if (!h.data) {
    if (DosError error = CopyOnWrite(h); error != kDosOk) return error;
  }
  if (h.data->size() < h.position + size) h.data->resize(h.position + size);
  std::memcpy(h.data->data() + h.position, data, size);
  h.position += size;
  *count = size;
  return kDosOk;
}

DosError OverlayFileSystem::Size(FileId id, uint64_t* size) {
  auto it = handles_.find(id);
  if (it == handles_.end()) return kDosFileNotOpen;
  if (!it->second.data) return disk_.Size(it->second.disk_id, size);
  *size = it->second.data->size();
  return kDosOk;
}

DosError OverlayFileSystem::Seek(FileId id, uint64_t position) {
  auto it = handles_.find(id);
  if (it == handles_.end()) return kDosFileNotOpen;
  Handle& h = it->second;
  if (!h.data) {
    if (DosError error = disk_.Seek(h.disk_id, position); error != kDosOk) return error;
  }
  h.position = position;
  return kDosOk;
}

DosError OverlayFileSystem::Sync(FileId id) {
  return handles_.count(id) ? kDosOk : kDosFileNotOpen;
}

DosError OverlayFileSystem::Close(FileId id) {
  auto it = handles_.find(id);
  if (it == handles_.end()) return kDosFileNotOpen;
  DosError error = it->second.disk_id >= 0 ? disk_.Close(it->second.disk_id) : kDosOk;
  handles_.erase(it);
  return error;
}

DosError OverlayFileSystem::Lock(FileId id, LockMode mode) {
  // The run an overlay serves is a trial within a run that holds the board
  // lock on the disk itself.
  (void)mode;
  return handles_.count(id) ? kDosOk : kDosFileNotOpen;
}

DosError OverlayFileSystem::ClearReadOnly(std::string_view name) {
  EntryKind kind = EntryKind::kOther;
  uint8_t attributes = 0;
  DosError error = KindOf(name, &kind, &attributes);
  if (error != kDosOk) return error;
  if (kind != EntryKind::kFile) return kDosAccessDenied;
  Key k = KeyOf(name);
  if (Entry* entry = Lookup(k.key)) {
    entry->attributes &= static_cast<uint8_t>(~kAttrReadOnly);
  } else {
    // The disk's file, read where it is, without the attribute from now on.
    entries_[k.key] =
        Entry{OverlayChange::kMoved, std::string(name),
              static_cast<uint8_t>(attributes & ~kAttrReadOnly), nullptr, std::string(name)};
  }
  return kDosOk;
}

DosError OverlayFileSystem::Erase(std::string_view name) {
  EntryKind kind = EntryKind::kOther;
  uint8_t attributes = 0;
  DosError error = KindOf(name, &kind, &attributes);
  if (error != kDosOk) return error;
  if (kind != EntryKind::kFile || (attributes & kAttrReadOnly)) return kDosAccessDenied;
  entries_[KeyOf(name).key] =
      Entry{OverlayChange::kErased, std::string(name), 0, nullptr, std::string()};
  return kDosOk;
}

DosError OverlayFileSystem::Rename(std::string_view from, std::string_view to) {
  EntryKind kind = EntryKind::kOther;
  uint8_t attributes = 0;
  DosError error = KindOf(from, &kind, &attributes);
  if (error != kDosOk) return error;
  if (kind != EntryKind::kFile) return kDosAccessDenied;
  if (error = ParentIsDirectory(std::string(to)); error != kDosOk) return error;
  Key source = KeyOf(from);
  Key target = KeyOf(to);
  if (source.key == target.key) return kDosOk;
  EntryKind target_kind = EntryKind::kOther;
  uint8_t target_attributes = 0;
  std::string spelled(to);
  if (KindOf(to, &target_kind, &target_attributes) == kDosOk) {
    if (target_kind != EntryKind::kFile || (target_attributes & kAttrReadOnly)) {
      return kDosAccessDenied;
    }
    // A replaced file keeps the name it was spelled with.
    const Entry* replaced = Lookup(target.key);
    spelled = replaced != nullptr ? replaced->spelled : DiskSpelling(to);
  }
  Entry moved;
  if (const Entry* entry = Lookup(source.key)) {
    moved = *entry;
  } else {
    moved = Entry{OverlayChange::kMoved, std::string(), attributes, nullptr, std::string(from)};
  }
  moved.spelled = spelled;
  entries_[target.key] = moved;
  entries_[source.key] =
      Entry{OverlayChange::kErased, std::string(from), 0, nullptr, std::string()};
  return kDosOk;
}

DosError OverlayFileSystem::MakeDirectory(std::string_view name) {
  EntryKind kind = EntryKind::kOther;
  DosError error = KindOf(name, &kind, nullptr);
  if (error == kDosOk) return kDosAccessDenied;
  if (error != kDosFileNotFound) return error;
  if (!KeyOf(name).has_parent) return kDosAccessDenied;
  if (error = ParentIsDirectory(std::string(name)); error != kDosOk) return error;
  entries_[KeyOf(name).key] =
      Entry{OverlayChange::kDirectoryMade, std::string(name), kAttrDirectory, nullptr, {}};
  return kDosOk;
}

DosError OverlayFileSystem::GetAttributes(std::string_view name, uint8_t* attributes) {
  EntryKind kind = EntryKind::kOther;
  return KindOf(name, &kind, attributes);
}

DosError OverlayFileSystem::GetEntryKind(std::string_view name, EntryKind* kind) {
  return KindOf(name, kind, nullptr);
}

DosError OverlayFileSystem::Find(std::string_view pattern, uint8_t mask,
                                 std::vector<std::string>* names) {
  names->clear();
  std::string directory = DirectoryPart(pattern);
  std::string wildcard = FilePart(pattern);
  std::string directory_key = KeyOf(directory).key;
  const Entry* made = Lookup(directory_key);
  if (made != nullptr && made->kind != OverlayChange::kDirectoryMade) return kDosPathNotFound;
  if (made == nullptr) {
    std::vector<std::string> on_disk;
    DosError error = disk_.Find(pattern, mask, &on_disk);
    if (error != kDosOk) return error;
    for (std::string& name : on_disk) {
      if (Lookup(ChildKey(directory_key, FoldedName(name))) == nullptr) {
        names->push_back(std::move(name));
      }
    }
  }
  std::string prefix = ChildKey(directory_key, "");
  for (auto it = entries_.lower_bound(prefix);
       it != entries_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    const Entry& entry = it->second;
    if (entry.kind == OverlayChange::kErased) continue;
    if (it->first.find('\\', prefix.size()) != std::string::npos) continue;
    uint8_t special = entry.attributes & (kAttrHidden | kAttrSystem | kAttrDirectory);
    if ((special & ~mask) != 0) continue;
    std::string name = FilePart(entry.spelled);
    if (MatchesWildcard(wildcard, name)) names->push_back(name);
  }
  return kDosOk;
}

bool OverlayFileSystem::SameFile(std::string_view a, std::string_view b) {
  Key ka = KeyOf(a);
  Key kb = KeyOf(b);
  auto touched = [this](const Key& k) {
    return Lookup(k.key) != nullptr || (k.has_parent && Lookup(k.parent) != nullptr);
  };
  if (!touched(ka) && !touched(kb)) return disk_.SameFile(a, b);
  EntryKind kind = EntryKind::kOther;
  return ka.key == kb.key && KindOf(a, &kind, nullptr) == kDosOk;
}

DosError OverlayFileSystem::CopyPermissions(std::string_view from, std::string_view to) {
  // Permissions are not part of what a preview shows: the disk keeps its own.
  EntryKind kind = EntryKind::kOther;
  if (DosError error = KindOf(from, &kind, nullptr); error != kDosOk) return error;
  return KindOf(to, &kind, nullptr);
}

std::vector<OverlayChange> OverlayFileSystem::Changes() {
  std::vector<OverlayChange> changes;
  for (const auto& [key, entry] : entries_) {
    if (entry.kind == OverlayChange::kErased) {
      // A name made and erased again within the run changes nothing.
      EntryKind kind = EntryKind::kOther;
      Key k = KeyOf(entry.spelled);
      if (DiskEntryKind(k.has_parent ? k.parent : std::string(), entry.spelled, &kind) != kDosOk) {
        continue;
      }
    }
    changes.push_back(OverlayChange{entry.kind, entry.spelled, entry.source});
  }
  return changes;
}

bool OverlayFileSystem::SameName(std::string_view a, std::string_view b) {
  return KeyOf(a).key == KeyOf(b).key;
}

DosError ReadWholeFile(FileSystem& fs, std::string_view name, std::string* content) {
  FileId id = -1;
  DosError error = fs.Open(name, OpenMode::kReadOnly, &id);
  if (error != kDosOk) return error;
  content->clear();
  std::vector<char> block(kLoadBlockSize);
  for (;;) {
    size_t count = 0;
    error = fs.Read(id, block.data(), block.size(), &count);
    if (error != kDosOk || count == 0) break;
    content->append(block.data(), count);
  }
  DosError close_error = fs.Close(id);
  return error != kDosOk ? error : close_error;
}

}  // namespace keldrix
