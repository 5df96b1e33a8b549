// The overlay's names: what each name holds after the run's changes, and the
// opens, erasures, renames, directories and searches that change or read it.
#include "platform/overlay_file_system.h"

#include <functional>
#include <memory>
#include <utility>

#include "platform/dos_name.h"
#include "platform/overlay_key.h"

namespace keldrix {

// Closes the disk files of handles still open. A handle whose content was copied into memory has
// disk_id -1 and nothing left to close.
OverlayFileSystem::~OverlayFileSystem() {
  for (auto& [id, handle] : handles_) {
    if (handle.disk_id >= 0) disk_.Close(handle.disk_id);
  }
}

// Null means the run has not changed this very name, so that its parent or the disk must answer.
// An erased name has an entry, and is not null.
OverlayFileSystem::Entry* OverlayFileSystem::Lookup(const std::string& key) {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

// Where a link on the disk leads, or empty. A name with an entry of its own or of its parent is no
// longer the disk's, so its link does not count. A failure also gives empty: callers that must
// tell a plain file from a missing one ask KindOf next.
std::string OverlayFileSystem::DiskLinkTarget(std::string_view name) {
  OverlayKey k = OverlayKeyOf(name);
  if (Lookup(k.key) != nullptr || (k.has_parent && Lookup(k.parent) != nullptr)) return {};
  std::string target;
  if (disk_.LinkTarget(name, &target) != kDosOk) target.clear();
  return target;
}

// What the disk holds under a name, passing over the name's own entry; only the parent's entry is
// heeded. Changes needs this to learn whether an erased name was ever on the disk.
DosError OverlayFileSystem::DiskEntryKind(const std::string& parent_key, std::string_view name,
                                          EntryKind* kind) {
  if (const Entry* parent = Lookup(parent_key)) {
    if (parent->kind == OverlayChange::kDirectoryMade) return kDosFileNotFound;
    return kDosPathNotFound;  // a file that was erased or written holds no names
  }
  return disk_.GetEntryKind(name, kind);
}

// The one place that decides what a name is, on which the other methods build. The name's own
// entry answers first, then the entry of its parent, and only then the disk. The attributes may be
// null where the caller needs the kind alone.
DosError OverlayFileSystem::KindOf(std::string_view name, EntryKind* kind, uint8_t* attributes) {
  OverlayKey k = OverlayKeyOf(name);
  if (const Entry* entry = Lookup(k.key)) {
    if (entry->kind == OverlayChange::kErased) return kDosFileNotFound;
    *kind = entry->kind == OverlayChange::kDirectoryMade ? EntryKind::kDirectory : EntryKind::kFile;
    if (attributes != nullptr) *attributes = entry->attributes;
    return kDosOk;
  }
  if (k.has_parent) {
    if (const Entry* parent = Lookup(k.parent)) {
      // The name has no entry itself, and a directory the run made holds only what has one, so the
      // name is free there. Under an erased or written file there is no path at all.
      return parent->kind == OverlayChange::kDirectoryMade ? kDosFileNotFound : kDosPathNotFound;
    }
  }
  // Without attributes the disk may answer from a directory it has read once, which is cheaper for
  // runs that test many names.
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

// The name with its last component as the disk spells it; the directory part stays as the caller
// wrote it. Where the search fails or finds more or less than one entry, the caller's spelling
// stands.
std::string OverlayFileSystem::DiskSpelling(std::string_view name) {
  std::vector<std::string> found;
  if (disk_.Find(name, kAttrAny, &found) != kDosOk || found.size() != 1) return std::string(name);
  return DirectoryPart(name) + found.front();
}

// Checked before a name is added, so that no entry hangs under a file or a missing directory. A
// name without a parent passes.
DosError OverlayFileSystem::ParentIsDirectory(const std::string& name) {
  OverlayKey k = OverlayKeyOf(name);
  if (!k.has_parent) return kDosOk;
  EntryKind kind = EntryKind::kOther;
  std::string parent = OverlayParentName(name);
  DosError error = KindOf(parent, &kind, nullptr);
  // A missing parent is a missing path to the caller; file not found would say that the name
  // itself could be created.
  if (error == kDosFileNotFound) return kDosPathNotFound;
  if (error != kDosOk) return error;
  return kind == EntryKind::kDirectory ? kDosOk : kDosPathNotFound;
}

// Three cases: a name with a live entry opens through that entry, a name the run erased can only
// be created afresh, and a name without an entry is looked up through KindOf. Opening an existing
// disk file without creating it adds no entry; that waits for the first write.
DosError OverlayFileSystem::Open(std::string_view name, OpenMode mode, FileId* id) {
  OverlayKey k = OverlayKeyOf(name);
  bool writable = mode != OpenMode::kReadOnly;
  bool create = mode == OpenMode::kCreate || mode == OpenMode::kCreateNew;
  Entry* entry = Lookup(k.key);
  if (entry != nullptr && entry->kind != OverlayChange::kErased) {
    if (entry->kind == OverlayChange::kDirectoryMade) return kDosAccessDenied;
    // Tested before the content is emptied below, so that a refused open changes nothing.
    if (writable && (entry->attributes & kAttrReadOnly)) return kDosAccessDenied;
    if (mode == OpenMode::kCreateNew) return kDosAccessDenied;
    if (mode == OpenMode::kCreate) {
      // An emptied file keeps its content object, so handles open on it see it empty.
      if (entry->data) {
        entry->data->clear();
      } else {
        entry->data = std::make_shared<std::string>();
      }
      // A moved entry read its content from its source on the disk; once emptied it has content of
      // its own, and the source must go with the old kind.
      entry->kind = OverlayChange::kWritten;
      entry->source.clear();
    }
    return OpenEntry(*entry, writable, id);
  }
  // A name the run erased skips the lookup below and starts as a new file: archive attribute, the
  // caller's spelling, nothing taken over from the file that was there.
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
        // The caller's mode is passed on, writing included, but Write copies the content into
        // memory before it stores a byte, so the disk's file stays as it is.
        error = disk_.Open(name, mode, &handle.disk_id);
        if (error != kDosOk) return error;
        *id = next_id_++;
        handles_[*id] = std::move(handle);
        return kDosOk;
      }
      // An existing file that is emptied keeps the disk's spelling and, through attributes, the
      // bits it had.
      spelled = DiskSpelling(name);
    } else if (error != kDosFileNotFound || !create) {
      return error;
    } else if (mode == OpenMode::kCreateNew && !DiskLinkTarget(name).empty()) {
      return kDosAccessDenied;  // a link that leads nowhere
    } else {
      // Set again, as the failed lookup was handed this variable to fill.
      attributes = kAttrArchive;
    }
  } else if (!create) {
    return kDosFileNotFound;
  }
  // Needed above all for an erased name, which got here without KindOf having looked at its
  // parent.
  if (DosError error = ParentIsDirectory(std::string(name)); error != kDosOk) return error;
  // Takes the place of an erased mark if there is one. The entry and the new handle share one
  // content object, so what is written shows under the name without waiting for Close.
  Entry& made = entries_[k.key];
  made = Entry{OverlayChange::kWritten, spelled, attributes, std::make_shared<std::string>(),
               std::string()};
  return OpenEntry(made, writable, id);
}

// The gate that ClearReadOnly, Erase and Rename pass first: it fills the attributes and lets only
// files through, so a directory or a device answers access denied.
DosError OverlayFileSystem::FileAttributes(std::string_view name, uint8_t* attributes) {
  EntryKind kind = EntryKind::kOther;
  DosError error = KindOf(name, &kind, attributes);
  if (error != kDosOk) return error;
  return kind == EntryKind::kFile ? kDosOk : kDosAccessDenied;
}

DosError OverlayFileSystem::ClearReadOnly(std::string_view name) {
  uint8_t attributes = 0;
  if (DosError error = FileAttributes(name, &attributes); error != kDosOk) return error;
  OverlayKey k = OverlayKeyOf(name);
  if (Entry* entry = Lookup(k.key)) {
    // An entry carries its own attributes, so the bit is cleared there: 0x21 becomes 0x20. Content
    // and source stay.
    entry->attributes &= static_cast<uint8_t>(~kAttrReadOnly);
  } else {
    // The disk's file, read where it is, without the attribute from now on.
    entries_[k.key] =
        Entry{OverlayChange::kMoved, std::string(name),
              static_cast<uint8_t>(attributes & ~kAttrReadOnly), nullptr, std::string(name)};
  }
  return kDosOk;
}

// Leaves an erased mark instead of dropping the entry, since a name without one would be looked up
// on the disk and found again.
DosError OverlayFileSystem::Erase(std::string_view name) {
  uint8_t attributes = 0;
  if (DosError error = FileAttributes(name, &attributes); error != kDosOk) return error;
  if (attributes & kAttrReadOnly) return kDosAccessDenied;
  entries_[OverlayKeyOf(name).key] =
      Entry{OverlayChange::kErased, std::string(name), 0, nullptr, std::string()};
  return kDosOk;
}

DosError OverlayFileSystem::EraseEntry(std::string_view name) {
  // A link on the disk goes itself, wherever it leads.
  if (DiskLinkTarget(name).empty()) {
    // Links were tested first because KindOf reports one that leads nowhere as file not found.
    // Unlike Erase, this does not look at the read-only attribute.
    EntryKind kind = EntryKind::kOther;
    if (DosError error = KindOf(name, &kind, nullptr); error != kDosOk) return error;
    if (kind == EntryKind::kDirectory) return kDosAccessDenied;
  }
  entries_[OverlayKeyOf(name).key] =
      Entry{OverlayChange::kErased, std::string(name), 0, nullptr, std::string()};
  return kDosOk;
}

// Moves an entry within the map and marks the old name erased; the disk is only asked. All checks
// come before the first change, so a refused rename leaves both names as they were.
DosError OverlayFileSystem::Rename(std::string_view from, std::string_view to) {
  uint8_t attributes = 0;
  DosError error = FileAttributes(from, &attributes);
  if (error != kDosOk) return error;
  if (error = ParentIsDirectory(std::string(to)); error != kDosOk) return error;
  OverlayKey source = OverlayKeyOf(from);
  OverlayKey target = OverlayKeyOf(to);
  // Two spellings of one key share one entry. Going on would store the moved entry and then put
  // the erased mark over it, losing the file.
  if (source.key == target.key) return kDosOk;
  EntryKind target_kind = EntryKind::kOther;
  uint8_t target_attributes = 0;
  std::string spelled(to);
  // A failure here is taken as a free name, as the parent has already been found to be a
  // directory.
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
    // Content or source travels along. When A on the disk becomes B and then C, C still has A as
    // its source, while A and B are marked erased.
    moved = *entry;
  } else {
    moved = Entry{OverlayChange::kMoved, std::string(), attributes, nullptr, std::string(from)};
  }
  moved.spelled = spelled;
  entries_[target.key] = moved;
  // Must follow the copy into moved, as it overwrites the entry the copy came from.
  entries_[source.key] =
      Entry{OverlayChange::kErased, std::string(from), 0, nullptr, std::string()};
  return kDosOk;
}

DosError OverlayFileSystem::MakeDirectory(std::string_view name) {
  EntryKind kind = EntryKind::kOther;
  DosError error = KindOf(name, &kind, nullptr);
  if (error == kDosOk) return kDosAccessDenied;
  // Only file not found means the name is free in a place that may exist; other errors, such as a
  // missing path, go to the caller.
  if (error != kDosFileNotFound) return error;
  if (!OverlayKeyOf(name).has_parent) return kDosAccessDenied;
  if (error = ParentIsDirectory(std::string(name)); error != kDosOk) return error;
  entries_[OverlayKeyOf(name).key] =
      Entry{OverlayChange::kDirectoryMade, std::string(name), kAttrDirectory, nullptr, {}};
  return kDosOk;
}

// Only a directory the run made itself is taken back: nothing else of the
// disk is removed through the overlay.
DosError OverlayFileSystem::EraseDirectory(std::string_view name) {
  auto made = entries_.find(OverlayKeyOf(name).key);
  if (made == entries_.end() || made->second.kind != OverlayChange::kDirectoryMade) {
    return kDosAccessDenied;
  }
  entries_.erase(made);
  return kDosOk;
}

DosError OverlayFileSystem::GetAttributes(std::string_view name, uint8_t* attributes) {
  EntryKind kind = EntryKind::kOther;
  return KindOf(name, &kind, attributes);
}

// Passes no attributes, so that an unchanged name gets the disk's quicker GetEntryKind.
DosError OverlayFileSystem::GetEntryKind(std::string_view name, EntryKind* kind) {
  return KindOf(name, kind, nullptr);
}

// Joins two lists: the disk's matches whose names have no entry, then the overlay's own matches in
// key order. The disk is not asked about a directory the run made.
DosError OverlayFileSystem::Find(std::string_view pattern, uint8_t mask,
                                 std::vector<std::string>* names) {
  names->clear();
  std::string directory = DirectoryPart(pattern);
  std::string wildcard = FilePart(pattern);
  std::string directory_key = OverlayKeyOf(directory).key;
  const Entry* made = Lookup(directory_key);
  if (made != nullptr && made->kind != OverlayChange::kDirectoryMade) return kDosPathNotFound;
  if (made == nullptr) {
    std::vector<std::string> on_disk;
    DosError error = disk_.Find(pattern, mask, &on_disk);
    if (error != kDosOk) return error;
    for (std::string& name : on_disk) {
      // A name with an entry is left to the loop below, which keeps an erased file out and a
      // rewritten one from being listed twice.
      if (Lookup(OverlayChildKey(directory_key, FoldedName(name))) == nullptr) {
        names->push_back(std::move(name));
      }
    }
  }
  // Keys are sorted, so those below this directory stand together: the scan starts at the first
  // and ends at the first key without the prefix.
  std::string prefix = OverlayChildKey(directory_key, "");
  for (auto it = entries_.lower_bound(prefix);
       it != entries_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    const Entry& entry = it->second;
    if (entry.kind == OverlayChange::kErased) continue;
    // A further separator behind the prefix means an entry of a subdirectory, not of this one.
    if (it->first.find('\\', prefix.size()) != std::string::npos) continue;
    // Hidden, system and directory entries appear only if the mask asks for them; read-only and
    // archive never keep a name out. Attributes 0x22 give special 0x02, which mask 0x10 leaves out
    // and mask 0x12 lets in.
    uint8_t special = entry.attributes & (kAttrHidden | kAttrSystem | kAttrDirectory);
    if ((special & ~mask) != 0) continue;
    std::string name = FilePart(entry.spelled);
    if (MatchesWildcard(wildcard, name)) names->push_back(name);
  }
  return kDosOk;
}

DosError OverlayFileSystem::ReadDirectory(std::string_view directory, EntryDetail detail,
                                          DirectoryEntries* entries) {
  *entries = DirectoryEntries();
  std::string directory_key = OverlayKeyOf(directory).key;
  if (const Entry* made = Lookup(directory_key)) {
    if (made->kind != OverlayChange::kDirectoryMade) return kDosPathNotFound;
    // No disk read stands behind a directory the run made, so both are set here, with the key as
    // its identity.
    entries->set_complete(true);
    entries->set_identity(directory_key);
  } else {
    // Whether the disk lets a name be written is not the overlay's answer:
    // its entries are read without, and MayWrite asked.
    DosError error = disk_.ReadDirectory(directory, EntryDetail::kKinds, entries);
    if (error != kDosOk) return error;
  }
  ApplyChanges(directory_key, detail, entries);
  return kDosOk;
}

// Lays the run's entries over a list read from the disk, for ReadDirectory and for a read finished
// later. Each name is removed before it is added, so erased ones disappear and changed ones appear
// once.
void OverlayFileSystem::ApplyChanges(const std::string& directory_key, EntryDetail detail,
                                     DirectoryEntries* entries) const {
  using Kind = DirectoryEntries::Kind;
  using Writing = DirectoryEntries::Writing;
  std::string prefix = OverlayChildKey(directory_key, "");
  for (auto it = entries_.lower_bound(prefix);
       it != entries_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    if (it->first.find('\\', prefix.size()) != std::string::npos) continue;
    const Entry& entry = it->second;
    std::string name = FilePart(entry.spelled);
    // The overlay answers for the name, however the disk spells it.
    entries->RemoveAlike(name);
    if (entry.kind == OverlayChange::kErased) continue;
    bool made = entry.kind == OverlayChange::kDirectoryMade;
    Writing writing = Writing::kAsk;
    if (detail == EntryDetail::kKindsAndWriting) {
      // The entry's own attributes decide, as they do in MayWrite for a changed name; without this
      // detail the answer stays kAsk.
      writing = (entry.attributes & kAttrReadOnly) ? Writing::kNo : Writing::kYes;
    }
    entries->Add(name, made ? Kind::kDirectory : Kind::kFile, writing);
  }
}

namespace {

// A directory of the disk read beside the run; what the run changed in it
// meanwhile is laid over the read when it is finished.
class OverlayDirectoryRead : public DirectoryRead {
 public:
  using ApplyChanges = std::function<void(DirectoryEntries*)>;
  OverlayDirectoryRead(std::unique_ptr<DirectoryRead> disk_read, ApplyChanges apply)
      : disk_read_(std::move(disk_read)), apply_(std::move(apply)) {}
  DosError Finish(DirectoryEntries* entries) override {
    DosError error = disk_read_->Finish(entries);
    // On failure the changes are not laid over, and the caller gets the disk's error.
    if (error != kDosOk) return error;
    apply_(entries);
    return kDosOk;
  }

 private:
  std::unique_ptr<DirectoryRead> disk_read_;
  ApplyChanges apply_;
};

}  // namespace

std::unique_ptr<DirectoryRead> OverlayFileSystem::StartDirectoryRead(std::string_view directory,
                                                                     EntryDetail detail) {
  std::string directory_key = OverlayKeyOf(directory).key;
  // A directory the run made or erased is the overlay's alone.
  if (Lookup(directory_key) != nullptr) return FileSystem::StartDirectoryRead(directory, detail);
  // The key is captured by value, as the caller's view may be gone by Finish. The overlay is
  // captured by pointer, so it must outlive the read.
  return std::make_unique<OverlayDirectoryRead>(
      disk_.StartDirectoryRead(directory, EntryDetail::kKinds),
      [this, directory_key, detail](DirectoryEntries* entries) {
        ApplyChanges(directory_key, detail, entries);
      });
}

// Whether the disk's answer for a name may be out of date, because the name or its parent has an
// entry. The methods below use it to choose between the disk and the base class, whose defaults
// call back into the overlay's own GetAttributes and GetEntryKind.
bool OverlayFileSystem::Touched(std::string_view name) {
  OverlayKey k = OverlayKeyOf(name);
  return Lookup(k.key) != nullptr || (k.has_parent && Lookup(k.parent) != nullptr);
}

// Renaming a changed name only moves entries in memory, so no other program's open file can stand
// in the way.
DosError OverlayFileSystem::TestRename(std::string_view name) {
  return Touched(name) ? kDosOk : disk_.TestRename(name);
}

// A named pipe the run has not touched is told as the disk tells it, not
// as a device.
DosError OverlayFileSystem::GetNodeKind(std::string_view name, NodeKind* kind) {
  return Touched(name) ? FileSystem::GetNodeKind(name, kind) : disk_.GetNodeKind(name, kind);
}

DosError OverlayFileSystem::Spellings(std::string_view name, std::vector<std::string>* names) {
  if (!Touched(name)) return disk_.Spellings(name, names);
  // A name the run has made or changed is spelled one way, its own.
  names->clear();
  return kDosOk;
}

DosError OverlayFileSystem::MayWrite(std::string_view name, bool* writable) {
  return Touched(name) ? FileSystem::MayWrite(name, writable) : disk_.MayWrite(name, writable);
}

DosError OverlayFileSystem::MaySearch(std::string_view directory, bool* searchable) {
  return Touched(directory) ? FileSystem::MaySearch(directory, searchable)
                            : disk_.MaySearch(directory, searchable);
}

bool OverlayFileSystem::SameFile(std::string_view a, std::string_view b) {
  OverlayKey ka = OverlayKeyOf(a);
  OverlayKey kb = OverlayKeyOf(b);
  // The disk can tell when two different names lead to one file. Once either is changed only the
  // keys are compared, and the name must still exist: an erased name is not the same file as
  // itself.
  if (!Touched(a) && !Touched(b)) return disk_.SameFile(a, b);
  EntryKind kind = EntryKind::kOther;
  return ka.key == kb.key && KindOf(a, &kind, nullptr) == kDosOk;
}

DosError OverlayFileSystem::CopyPermissions(std::string_view from, std::string_view to) {
  // Permissions are not part of what a preview shows: the disk keeps its own.
  EntryKind kind = EntryKind::kOther;
  if (DosError error = KindOf(from, &kind, nullptr); error != kDosOk) return error;
  return KindOf(to, &kind, nullptr);
}

// Lists what the run did, in key order. Only a kMoved change carries a source; after ClearReadOnly
// on an unchanged file that source is the name itself.
std::vector<OverlayChange> OverlayFileSystem::Changes() {
  std::vector<OverlayChange> changes;
  for (const auto& [key, entry] : entries_) {
    if (entry.kind == OverlayChange::kErased) {
      // A name made and erased again within the run changes nothing.
      EntryKind kind = EntryKind::kOther;
      OverlayKey k = OverlayKeyOf(entry.spelled);
      // KindOf would not do here: it would meet the erased entry and answer file not found for
      // each of these names.
      if (DiskEntryKind(k.has_parent ? k.parent : std::string(), entry.spelled, &kind) != kDosOk) {
        continue;
      }
    }
    changes.push_back(OverlayChange{entry.kind, entry.spelled, entry.source});
  }
  return changes;
}

DosError OverlayFileSystem::LinkTarget(std::string_view name, std::string* target) {
  *target = DiskLinkTarget(name);
  if (!target->empty()) return kDosOk;
  EntryKind kind = EntryKind::kOther;
  // With an empty target, kDosOk says the entry is no link, and an error that the name holds
  // nothing.
  return KindOf(name, &kind, nullptr);
}

// Compares keys alone, without asking the disk, so neither name needs to exist.
bool OverlayFileSystem::SameName(std::string_view a, std::string_view b) {
  return OverlayKeyOf(a).key == OverlayKeyOf(b).key;
}

}  // namespace keldrix
