// The overlay's open files: a handle reads the disk's file until its first
// write copies the content into memory, where every later read and write goes.
#include <algorithm>
#include <cstring>

#include "platform/overlay_file_system.h"
#include "platform/overlay_key.h"
#include "platform/whole_file.h"

namespace keldrix {

// Registers a handle for a name that has an entry. Content in memory is shared with the entry, so
// other handles on it see each write; an entry without content has its source on the disk opened
// instead. An id is spent only once that open has succeeded.
DosError OverlayFileSystem::OpenEntry(const Entry& entry, bool writable, FileId* id) {
  Handle handle;
  handle.writable = writable;
  handle.key = OverlayKeyOf(entry.spelled).key;
  if (entry.data) {
    handle.data = entry.data;
  } else {
    // Read-only is enough even for a writable handle, as its first write goes through CopyOnWrite
    // and not to the disk.
    DosError error = disk_.Open(entry.source, OpenMode::kReadOnly, &handle.disk_id);
    if (error != kDosOk) return error;
    handle.disk_name = entry.source;
  }
  *id = next_id_++;
  handles_[*id] = std::move(handle);
  return kDosOk;
}

OverlayFileSystem::Handle* OverlayFileSystem::HandleOf(FileId id) {
  auto it = handles_.find(id);
  return it == handles_.end() ? nullptr : &it->second;
}

DosError OverlayFileSystem::CopyOnWrite(Handle& handle) {
  auto data = std::make_shared<std::string>();
  // Read by name, not through disk_id, so that a handle opened for writing only can be copied too.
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
  Handle* found = HandleOf(id);
  if (found == nullptr) return kDosFileNotOpen;
  Handle& h = *found;
  if (!h.data) {
    DosError error = disk_.Read(h.disk_id, data, size, count);
    // Kept in step with the disk's position, so that after CopyOnWrite a write lands where the
    // last disk read ended.
    if (error == kDosOk) h.position += *count;
    return error;
  }
  // Position 30 in 40 bytes leaves 10, so a request for 64 reads 10; at or past the end 0 is left,
  // which tells the caller the file has ended.
  uint64_t available = h.position < h.data->size() ? h.data->size() - h.position : 0;
  *count = static_cast<size_t>(std::min<uint64_t>(size, available));
  std::memcpy(data, h.data->data() + h.position, *count);
  h.position += *count;
  return kDosOk;
}

DosError OverlayFileSystem::Write(FileId id, const void* data, size_t size, size_t* count) {
  Handle* found = HandleOf(id);
  if (found == nullptr) return kDosFileNotOpen;
  Handle& h = *found;
  if (!h.writable) return kDosAccessDenied;
  if (!h.data) {
    if (DosError error = CopyOnWrite(h); error != kDosOk) return error;
  }
  // A write past the end fills the gap with zero bytes: 5 bytes at position 20 of a 10-byte file
  // make 25, with bytes 10 to 19 zero.
  if (h.data->size() < h.position + size) h.data->resize(h.position + size);
  std::memcpy(h.data->data() + h.position, data, size);
  h.position += size;
  *count = size;
  return kDosOk;
}

DosError OverlayFileSystem::Size(FileId id, uint64_t* size) {
  const Handle* h = HandleOf(id);
  if (h == nullptr) return kDosFileNotOpen;
  if (!h->data) return disk_.Size(h->disk_id, size);
  *size = h->data->size();
  return kDosOk;
}

DosError OverlayFileSystem::Seek(FileId id, uint64_t position) {
  Handle* found = HandleOf(id);
  if (found == nullptr) return kDosFileNotOpen;
  Handle& h = *found;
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
  // The handle goes even when the disk's close failed, so the id is spent whatever the error
  // returned.
  handles_.erase(it);
  return error;
}

DosError OverlayFileSystem::Lock(FileId id, LockMode mode) {
  // The run an overlay serves is a trial within a run that holds the board
  // lock on the disk itself.
  (void)mode;
  return handles_.count(id) ? kDosOk : kDosFileNotOpen;
}

}  // namespace keldrix
