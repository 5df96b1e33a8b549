/*
 * Answers DOS file calls from one sorted map of folded full path to node, with no disk behind it.
 * A call that takes a name passes it through Resolve, which makes the key and checks the
 * directories on the way, and then looks the node up or follows its links. Open puts a handle in a
 * second map, and the handle shares the node's content object, so it goes on working when the name
 * is renamed or erased. The same object stands for the file's identity: hard links, locks, holds
 * and SameFile compare its pointer.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_name.h"

namespace keldrix {
namespace {

std::string DriveKey(char drive) { return std::string(1, drive) + ":"; }

}  // namespace

MemoryFileSystem::MemoryFileSystem() { AddDrive('C'); }

void MemoryFileSystem::AddDrive(char letter) {
  std::string key = DriveKey(FoldCase(letter));
  nodes_[key] = Node{key, true, kAttrDirectory, 0755, nullptr, {}};
}

void MemoryFileSystem::SetCurrentDirectory(std::string_view name) {
  Resolved r = Resolve(name);
  current_directory_ = r.key;
}

// Checks each directory before the last component but leaves a missing last one to the caller,
// since Open, Rename, Link and MakeDirectory need the key of an entry still to be made. For
// "C:\a\b" the entry "C:\a" must be there as a directory, while "b" may be missing.
MemoryFileSystem::Resolved MemoryFileSystem::Resolve(std::string_view name) const {
  Resolved r;
  DosName parsed = ParseDosName(name);
  char current_drive = current_directory_[0];
  char drive = parsed.drive != 0 ? parsed.drive : current_drive;
  std::vector<std::string> components;
  // One current directory serves all drives: with it on C:, "D:x" means "D:\x".
  if (!parsed.rooted && drive == current_drive) {
    DosName current = ParseDosName(current_directory_);
    components = current.components;
  }
  for (const std::string& c : parsed.components) {
    // ".." is taken off the text before anything is looked up, so "none\..\x" resolves without a
    // directory "none", and at the root it has no effect: "C:\..\x" is "C:\x".
    if (c == "..") {
      if (!components.empty()) components.pop_back();
    } else {
      components.push_back(c);
    }
  }
  std::string key = DriveKey(drive);
  const Node* node = Lookup(key);
  if (node == nullptr) {
    r.error = kDosPathNotFound;
    return r;
  }
  std::string spelled = node->spelled;
  for (size_t i = 0; i < components.size(); ++i) {
    if (i + 1 == components.size()) {
      // Taken before the last component joins the key. For a drive root the loop does not run and
      // parent_key stays empty, which is how other methods tell a root. The directories keep the
      // spelling they were made with; only the last component is spelled as the caller wrote it.
      r.parent_key = key;
      r.spelled = spelled;
      r.spelled += '\\';
      r.spelled += components[i];
    }
    key += '\\';
    key += FoldedName(components[i]);
    if (i + 1 < components.size()) {
      node = Lookup(key);
      // A link on the way is refused even when it leads to a directory, because the link's own
      // node is not one.
      if (node == nullptr || !node->directory) {
        r.error = kDosPathNotFound;
        return r;
      }
      spelled = node->spelled;
    }
  }
  if (components.empty()) r.spelled = spelled;
  r.key = key;
  // "\." names a directory only.
  if (EndsWithDot(name)) {
    const Node* last = Lookup(key);
    if (last == nullptr || !last->directory) r.error = kDosPathNotFound;
  }
  return r;
}

MemoryFileSystem::Node* MemoryFileSystem::Lookup(const std::string& key) {
  auto it = nodes_.find(key);
  return it == nodes_.end() ? nullptr : &it->second;
}

const MemoryFileSystem::Node* MemoryFileSystem::Lookup(const std::string& key) const {
  auto it = nodes_.find(key);
  return it == nodes_.end() ? nullptr : &it->second;
}

const MemoryFileSystem::Node* MemoryFileSystem::Followed(const std::string& key,
                                                         Resolved* r) const {
  const Node* node = Lookup(key);
  // Eight links in a row are followed and a ninth ends the search, which also stops links that
  // lead round in a circle. A relative target starts from the current directory, not from the
  // link's own. For an entry that is no link, *r is left as the caller passed it.
  for (int hops = 0; node != nullptr && !node->link.empty(); ++hops) {
    if (hops == 8) return nullptr;
    *r = Resolve(node->link);
    if (r->error != kDosOk) return nullptr;
    node = Lookup(r->key);
  }
  return node;
}

uint64_t MemoryFileSystem::UsedSpace() const {
  uint64_t used = 0;
  for (const auto& [key, node] : nodes_) {
    if (node.data) used += node.data->size();
  }
  return used;
}

DosError MemoryFileSystem::Open(std::string_view name, OpenMode mode, FileId* id) {
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return r.error;
  if (r.parent_key.empty()) return kDosAccessDenied;  // a drive root
  Node* node = Lookup(r.key);
  if (node != nullptr && !node->link.empty()) {
    // Nothing is made anew through a link; any other open goes where it leads.
    if (mode == OpenMode::kCreateNew) return kDosAccessDenied;
    std::string target = node->link;
    return Open(target, mode, id);
  }
  if (node != nullptr && node->directory) return kDosAccessDenied;
  // Every mode but kReadOnly counts as writing, so a read-only file is refused before kCreate
  // could empty it.
  bool writable = mode != OpenMode::kReadOnly;
  if (node != nullptr && writable && (node->attributes & kAttrReadOnly)) return kDosAccessDenied;
  if (mode == OpenMode::kCreateNew && node != nullptr) return kDosAccessDenied;
  if (mode == OpenMode::kCreate || mode == OpenMode::kCreateNew) {
    if (node == nullptr) {
      node = &nodes_[r.key];
      node->spelled = r.spelled;
      node->attributes = kAttrArchive;
      node->data = std::make_shared<std::string>();
    } else {
      // An emptied file keeps its data object, like an inode.
      node->data->clear();
    }
  } else if (node == nullptr) {
    return kDosFileNotFound;
  }
  *id = next_id_++;
  open_[*id] = OpenFile{node->data, 0, writable, std::nullopt};
  return kDosOk;
}

DosError MemoryFileSystem::Read(FileId id, void* data, size_t size, size_t* count) {
  auto it = open_.find(id);
  if (it == open_.end()) return kDosFileNotOpen;
  OpenFile& f = it->second;
  // The position may lie behind the end, after Seek or after another open emptied the file; the
  // read then succeeds with a count of 0.
  uint64_t available = f.position < f.data->size() ? f.data->size() - f.position : 0;
  *count = static_cast<size_t>(std::min<uint64_t>(size, available));
  std::memcpy(data, f.data->data() + f.position, *count);
  f.position += *count;
  return kDosOk;
}

DosError MemoryFileSystem::Write(FileId id, const void* data, size_t size, size_t* count) {
  auto it = open_.find(id);
  if (it == open_.end()) return kDosFileNotOpen;
  OpenFile& f = it->second;
  *count = 0;
  if (!f.writable) return kDosAccessDenied;
  // Only growth needs space, and a full disk is no error but a short count. With 10 bytes free, a
  // file of 100 and 30 bytes written at position 90, the end is 120 and the growth 20, so 30 - (20
  // - 10) = 20 bytes are accepted.
  size_t accepted = size;
  if (disk_space_) {
    uint64_t end = f.position + size;
    uint64_t growth = end > f.data->size() ? end - f.data->size() : 0;
    uint64_t used = UsedSpace();
    uint64_t free_space = used < *disk_space_ ? *disk_space_ - used : 0;
    if (growth > free_space) accepted = size - static_cast<size_t>(growth - free_space);
  }
  if (f.data->size() < f.position + accepted) f.data->resize(f.position + accepted);
  std::memcpy(f.data->data() + f.position, data, accepted);
  f.position += accepted;
  *count = accepted;
  return kDosOk;
}

DosError MemoryFileSystem::Size(FileId id, uint64_t* size) {
  auto it = open_.find(id);
  if (it == open_.end()) return kDosFileNotOpen;
  *size = it->second.data->size();
  return kDosOk;
}

DosError MemoryFileSystem::Seek(FileId id, uint64_t position) {
  auto it = open_.find(id);
  if (it == open_.end()) return kDosFileNotOpen;
  it->second.position = position;
  return kDosOk;
}

DosError MemoryFileSystem::Sync(FileId id) { return open_.count(id) ? kDosOk : kDosFileNotOpen; }

DosError MemoryFileSystem::Close(FileId id) { return open_.erase(id) ? kDosOk : kDosFileNotOpen; }

// Answers at once instead of waiting. Locks that are not exclusive stand together; an exclusive
// one stands alone. The handle's own lock is passed over, so a second call changes its mode, and a
// refused call leaves it as it was.
DosError MemoryFileSystem::Lock(FileId id, LockMode mode) {
  auto it = open_.find(id);
  if (it == open_.end()) return kDosFileNotOpen;
  // Locks belong to the file, not to its name: every open file on the same
  // data counts.
  for (const auto& [other_id, other] : open_) {
    if (other_id == id || other.data != it->second.data || !other.lock) continue;
    if (mode == LockMode::kExclusive || *other.lock == LockMode::kExclusive) {
      return kDosLockViolation;
    }
  }
  it->second.lock = mode;
  return kDosOk;
}

DosError MemoryFileSystem::OpenDirectory(std::string_view name, FileId* id) {
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return r.error;
  Node* node = Lookup(r.key);
  if (node == nullptr) return kDosPathNotFound;
  if (!node->directory) return kDosAccessDenied;
  // A directory's locks meet at one data object, as a file's do.
  if (!node->data) node->data = std::make_shared<std::string>();
  *id = next_id_++;
  open_[*id] = OpenFile{node->data, 0, false, std::nullopt};
  return kDosOk;
}

// The checks fall on the entry at the end of the links, the erasing on the name given: a link to a
// read-only or held file is refused, and one that leads nowhere is not found.
DosError MemoryFileSystem::Erase(std::string_view name) {
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return r.error;
  Resolved followed = r;
  const Node* node = Followed(r.key, &followed);
  if (node == nullptr) return kDosFileNotFound;
  if (node->directory || (node->attributes & kAttrReadOnly)) return kDosAccessDenied;
  if (IsHeld(node)) return kDosSharingViolation;
  // A link is erased itself, as the host erases it.
  nodes_.erase(r.key);
  return kDosOk;
}

// Unlike Erase, judges the entry itself and ignores its read-only attribute, so it also removes a
// link that leads nowhere.
DosError MemoryFileSystem::EraseEntry(std::string_view name) {
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return r.error;
  if (r.parent_key.empty()) return kDosAccessDenied;
  Node* node = Lookup(r.key);
  if (node == nullptr) return kDosFileNotFound;
  if (node->directory) return kDosAccessDenied;
  if (IsHeld(node)) return kDosSharingViolation;
  nodes_.erase(r.key);
  return kDosOk;
}

DosError MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
  Resolved source = Resolve(from);
  if (source.error != kDosOk) return source.error;
  Resolved target = Resolve(to);
  if (target.error != kDosOk) return target.error;
  Node* node = Lookup(source.key);
  if (node == nullptr) return kDosFileNotFound;
  if (node->directory) return kDosAccessDenied;
  // One key means one entry, and nothing changes, the spelling included. Without this return a
  // read-only file renamed to itself would be refused as its own target.
  if (source.key == target.key) return kDosOk;
  Node* existing = Lookup(target.key);
  if (existing != nullptr && (existing->directory || (existing->attributes & kAttrReadOnly))) {
    return kDosAccessDenied;
  }
  if (IsHeld(node) || IsHeld(existing)) return kDosSharingViolation;
  // Copied first, because the erase destroys what `node` points to. The content pointer goes
  // along, so open handles, locks and hard links stay with the file.
  Node moved = *node;
  // A replaced file keeps the name it was spelled with.
  moved.spelled = existing != nullptr ? existing->spelled : target.spelled;
  nodes_.erase(source.key);
  nodes_[target.key] = moved;
  return kDosOk;
}

DosError MemoryFileSystem::TestRename(std::string_view name) {
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return r.error;
  const Node* node = Lookup(r.key);
  if (node == nullptr) return kDosFileNotFound;
  if (node->directory) return kDosAccessDenied;
  return IsHeld(node) ? kDosSharingViolation : kDosOk;
}

DosError MemoryFileSystem::Link(std::string_view existing, std::string_view name) {
  if (!links_supported_) return kDosInvalidFunction;
  Resolved source = Resolve(existing);
  if (source.error != kDosOk) return source.error;
  Resolved target = Resolve(name);
  if (target.error != kDosOk) return target.error;
  const Node* node = Lookup(source.key);
  if (node == nullptr) return kDosFileNotFound;
  if (node->directory || Lookup(target.key) != nullptr) return kDosAccessDenied;
  // The new name shares the content; its attributes and mode are the file's.
  Node linked = *node;
  // The node is a copy: a later change of attributes or mode stays with one name, while a write
  // shows under both.
  linked.spelled = target.spelled;
  nodes_[target.key] = linked;
  return kDosOk;
}

DosError MemoryFileSystem::MakeDirectory(std::string_view name) {
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return r.error;
  if (r.parent_key.empty() || Lookup(r.key) != nullptr) return kDosAccessDenied;
  nodes_[r.key] = Node{r.spelled, true, kAttrDirectory, 0755, nullptr, {}};
  return kDosOk;
}

DosError MemoryFileSystem::EraseDirectory(std::string_view name) {
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return r.error;
  const Node* node = Lookup(r.key);
  if (node == nullptr) return kDosPathNotFound;
  if (r.parent_key.empty() || !node->directory) return kDosAccessDenied;
  // A directory that holds anything stays.
  std::string inside = r.key + "\\";
  // The keys are sorted, so the first one not below "C:\1\" is the directory's first entry, if it
  // has any. The separator keeps a neighbour such as "C:\12" from counting as content of "C:\1".
  auto next = nodes_.lower_bound(inside);
  if (next != nodes_.end() && next->first.compare(0, inside.size(), inside) == 0) {
    return kDosAccessDenied;
  }
  nodes_.erase(r.key);
  return kDosOk;
}

DosError MemoryFileSystem::ClearReadOnly(std::string_view name) {
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return r.error;
  Node* node = const_cast<Node*>(Followed(r.key, &r));
  if (node == nullptr) return kDosFileNotFound;
  node->attributes &= static_cast<uint8_t>(~kAttrReadOnly);
  // The owner's write bit comes back with the attribute: 0444 becomes 0644.
  node->mode |= 0200;
  return kDosOk;
}

DosError MemoryFileSystem::GetAttributes(std::string_view name, uint8_t* attributes) {
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return r.error;
  const Node* node = Followed(r.key, &r);
  if (node == nullptr) return kDosFileNotFound;
  *attributes = node->attributes;
  return kDosOk;
}

template <typename Visit>
DosError MemoryFileSystem::VisitChildren(const std::string& directory, std::string* key,
                                         Visit visit) const {
  // The added "x" need not exist: it makes Resolve return the directory itself as parent_key, and
  // an empty name then stands for the current directory.
  Resolved r = Resolve(directory + "x");
  if (r.error != kDosOk) return r.error;
  const Node* dir = Lookup(r.parent_key);
  if (dir == nullptr || !dir->directory) return kDosPathNotFound;
  *key = r.parent_key;
  std::string prefix = r.parent_key + "\\";
  // The walk holds iterators into the map, so `visit` must not erase entries. A further separator
  // behind the prefix marks an entry deeper down, which is passed over.
  for (const auto& [child, node] : nodes_) {
    if (child.compare(0, prefix.size(), prefix) != 0) continue;
    if (child.find('\\', prefix.size()) == std::string::npos) visit(child, node);
  }
  return kDosOk;
}

DosError MemoryFileSystem::Find(std::string_view pattern, uint8_t mask,
                                std::vector<std::string>* names) {
  names->clear();
  std::string wildcard = FilePart(pattern);
  std::string key;
  DosError error =
      VisitChildren(DirectoryPart(pattern), &key, [&](const std::string& child, const Node& node) {
        Resolved followed;
        // A link that leads nowhere is left out, as a host leaves it out.
        if (!node.link.empty() && Followed(child, &followed) == nullptr) return;
        // An entry is left out when it has one of these three attributes and the mask does not: a
        // hidden file is missing with mask 0 and listed with kAttrHidden. For a link the link's
        // own attributes count.
        uint8_t special = node.attributes & (kAttrHidden | kAttrSystem | kAttrDirectory);
        if ((special & ~mask) != 0) return;
        std::string entry = FilePart(node.spelled);
        if (MatchesWildcard(wildcard, entry)) names->push_back(entry);
      });
  // A host answers in the byte order of the names as they are spelled.
  std::sort(names->begin(), names->end());
  return error;
}

DosError MemoryFileSystem::ReadDirectory(std::string_view directory, EntryDetail detail,
                                         DirectoryEntries* entries) {
  using Kind = DirectoryEntries::Kind;
  using Writing = DirectoryEntries::Writing;
  *entries = DirectoryEntries();
  std::string name(directory);
  // VisitChildren needs the separator: from "C:\a" it would make "C:\ax" and read the root
  // instead.
  if (!name.empty() && !IsDosSeparator(name.back())) name += '\\';
  std::string key;
  DosError error = VisitChildren(name, &key, [&](const std::string&, const Node& node) {
    // Links come first, because their nodes are not marked as directories and would pass for
    // files.
    Kind kind = !node.link.empty()                     ? Kind::kUnsure
                : node.directory                       ? Kind::kDirectory
                : (node.attributes & kAttrVolumeLabel) ? Kind::kOther
                                                       : Kind::kFile;
    Writing writing = Writing::kAsk;
    if (detail == EntryDetail::kKindsAndWriting && kind != Kind::kUnsure) {
      bool read_only = node.attributes & (kAttrReadOnly | kAttrVolumeLabel);
      writing = read_only ? Writing::kNo : Writing::kYes;
    }
    entries->Append(FilePart(node.spelled), kind, writing);
  });
  if (error != kDosOk) return error;
  ++directory_reads_[key];
  entries->set_identity(key);
  entries->set_complete(true);
  return kDosOk;
}

size_t MemoryFileSystem::DirectoryReads(std::string_view name) const {
  Resolved r = Resolve(std::string(name) + "x");
  auto reads = directory_reads_.find(r.parent_key);
  return reads == directory_reads_.end() ? 0 : reads->second;
}

bool MemoryFileSystem::SameFile(std::string_view a, std::string_view b) {
  Resolved ra = Resolve(a);
  Resolved rb = Resolve(b);
  if (ra.error != kDosOk || rb.error != kDosOk) return false;
  const Node* na = Followed(ra.key, &ra);
  const Node* nb = Followed(rb.key, &rb);
  if (na == nullptr || nb == nullptr) return false;
  // Two names of one file (hard links) share its content.
  return na == nb || (!na->directory && na->data != nullptr && na->data == nb->data);
}

DosError MemoryFileSystem::CopyPermissions(std::string_view from, std::string_view to) {
  Resolved source = Resolve(from);
  Resolved target = Resolve(to);
  if (source.error != kDosOk) return source.error;
  if (target.error != kDosOk) return target.error;
  const Node* s = Followed(source.key, &source);
  Node* t = const_cast<Node*>(Followed(target.key, &target));
  if (s == nullptr || t == nullptr) return kDosFileNotFound;
  t->mode = s->mode;
  t->attributes =
      static_cast<uint8_t>((t->attributes & ~kAttrReadOnly) | (s->attributes & kAttrReadOnly));
  return kDosOk;
}

// Answers kDosOk on every path: `target` starts as the name given and changes only when the links
// reach an entry, whose spelled full name it then holds.
DosError MemoryFileSystem::FollowLink(std::string_view name, std::string* target) {
  *target = std::string(name);
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return kDosOk;
  const Node* node = Lookup(r.key);
  if (node == nullptr || node->link.empty()) return kDosOk;
  Resolved followed = r;
  // A link that leads nowhere is replaced itself, as a file of its own.
  const Node* end = Followed(r.key, &followed);
  if (end != nullptr) *target = end->spelled;
  return kDosOk;
}

// Goes one step only and gives the text as AddLink took it; an entry that is no link answers
// kDosOk with an empty target.
DosError MemoryFileSystem::LinkTarget(std::string_view name, std::string* target) {
  target->clear();
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return r.error;
  const Node* node = Lookup(r.key);
  if (node == nullptr) return kDosFileNotFound;
  *target = node->link;
  return kDosOk;
}

void MemoryFileSystem::AddLink(std::string_view name, std::string_view target) {
  AddDirectory(DirectoryPart(name));
  Resolved r = Resolve(name);
  if (r.error != kDosOk || r.parent_key.empty()) return;
  // The text in `link` alone marks a link, so `target` must not be empty: the node has no content
  // object that file calls could use.
  Node node;
  node.spelled = r.spelled;
  node.attributes = kAttrArchive;
  node.link = std::string(target);
  nodes_[r.key] = node;
}

void MemoryFileSystem::AddDirectory(std::string_view name) {
  DosName parsed = ParseDosName(name);
  std::string path = parsed.drive != 0 ? std::string(1, parsed.drive) + ":" : std::string();
  for (const std::string& c : parsed.components) {
    path += "\\" + c;
    // Made from the top down, as each step needs its parent. The error is dropped, since a
    // directory that is there already answers kDosAccessDenied.
    MakeDirectory(path);
  }
}

void MemoryFileSystem::AddFile(std::string_view name, std::string content) {
  AddDirectory(DirectoryPart(name));
  FileId id = 0;
  // A failure passes silently, as for a directory or a read-only file of that name. The content is
  // then set past Write, so the limit of SetDiskSpace does not apply.
  if (Open(name, OpenMode::kCreate, &id) != kDosOk) return;
  *open_[id].data = std::move(content);
  Close(id);
}

void MemoryFileSystem::SetAttributes(std::string_view name, uint8_t attributes) {
  // A kAttrDirectory bit set here is seen by Find but makes no directory: Open and ReadDirectory
  // go by the `directory` flag.
  if (Node* node = Lookup(Resolve(name).key)) node->attributes = attributes;
}

void MemoryFileSystem::SetHeld(std::string_view name, bool held) {
  Node* node = Lookup(Resolve(name).key);
  if (node == nullptr || node->directory) return;
  if (held) {
    // The set shares ownership, so the object lives, and its address stays taken, for as long as
    // the hold.
    held_.insert(node->data);
  } else {
    held_.erase(node->data);
  }
}

void MemoryFileSystem::SetMode(std::string_view name, int mode) {
  if (Node* node = Lookup(Resolve(name).key)) node->mode = mode;
}

std::optional<int> MemoryFileSystem::Mode(std::string_view name) const {
  const Node* node = Lookup(Resolve(name).key);
  if (node == nullptr) return std::nullopt;
  return node->mode;
}

std::optional<std::string> MemoryFileSystem::Content(std::string_view name) const {
  Resolved r = Resolve(name);
  if (r.error != kDosOk) return std::nullopt;
  const Node* node = Followed(r.key, &r);
  if (node == nullptr || node->directory) return std::nullopt;
  return *node->data;
}

std::vector<std::string> MemoryFileSystem::List() const {
  std::vector<std::string> names;
  // The order is that of the folded keys, not of the spelled names.
  for (const auto& [key, node] : nodes_) names.push_back(node.spelled);
  return names;
}

}  // namespace keldrix
