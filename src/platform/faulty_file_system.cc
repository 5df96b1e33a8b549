/*
 * Puts one gate, Enter(), in front of the wrapped file system's operations. One counter runs
 * across all kinds of call, so a chosen number picks a point in the whole sequence, and a refused
 * call never reaches the wrapped system.
 */
#include "platform/faulty_file_system.h"

namespace keldrix {

// The count runs from construction and arming does not reset it. After FailAt(3, 5) on a new
// object, calls 1 and 2 pass, call 3 answers 5 and call 4 passes again. A `fail_at_` of 0 matches
// no call, as the count is raised before the test.
int FaultyFileSystem::Enter() {
  if (killed_) return kDosAccessDenied;
  if (++calls_ != fail_at_) return kDosOk;
  if (kill_) {
    // Set before the throw, so that destructors run by the unwinding find their calls refused.
    killed_ = true;
    throw SimulatedKill{};
  }
  return error_;
}

int FaultyFileSystem::Open(std::string_view name, OpenMode mode, FileId* id) {
  if (int error = Enter()) return error;
  return inner_.Open(name, mode, id);
}

// On an injected error `*count` and the buffer stay as the caller left them.
int FaultyFileSystem::Read(FileId id, void* data, size_t size, size_t* count) {
  if (int error = Enter()) return error;
  return inner_.Read(id, data, size, count);
}

int FaultyFileSystem::Write(FileId id, const void* data, size_t size, size_t* count) {
  if (int error = Enter()) return error;
  return inner_.Write(id, data, size, count);
}

int FaultyFileSystem::Seek(FileId id, uint64_t position) {
  if (int error = Enter()) return error;
  return inner_.Seek(id, position);
}

int FaultyFileSystem::Size(FileId id, uint64_t* size) {
  if (int error = Enter()) return error;
  return inner_.Size(id, size);
}

int FaultyFileSystem::Sync(FileId id) {
  if (int error = Enter()) return error;
  return inner_.Sync(id);
}

int FaultyFileSystem::Close(FileId id) {
  // Handles are given back even after a kill, as the system does for a dead process.
  if (killed_) return inner_.Close(id);
  if (int error = Enter()) {
    // The inner handle is released even when the close is to fail, and its own result is dropped.
    // A kill in Enter() throws before this, leaving the handle open for a later Close.
    inner_.Close(id);
    return error;
  }
  return inner_.Close(id);
}

int FaultyFileSystem::Erase(std::string_view name) {
  if (int error = Enter()) return error;
  return inner_.Erase(name);
}

int FaultyFileSystem::Rename(std::string_view from, std::string_view to) {
  if (int error = Enter()) return error;
  return inner_.Rename(from, to);
}

int FaultyFileSystem::MakeDirectory(std::string_view name) {
  if (int error = Enter()) return error;
  return inner_.MakeDirectory(name);
}

int FaultyFileSystem::GetAttributes(std::string_view name, uint8_t* attributes) {
  if (int error = Enter()) return error;
  return inner_.GetAttributes(name, attributes);
}

int FaultyFileSystem::Find(std::string_view pattern, uint8_t mask,
                           std::vector<std::string>* names) {
  if (int error = Enter()) return error;
  return inner_.Find(pattern, mask, names);
}

// A bool has no room for the DOS error, so the injected number is lost here.
bool FaultyFileSystem::SameFile(std::string_view a, std::string_view b) {
  // A failing comparison cannot tell two names apart: they count as the same file.
  if (Enter() != kDosOk) return true;
  return inner_.SameFile(a, b);
}

int FaultyFileSystem::CopyPermissions(std::string_view from, std::string_view to) {
  if (int error = Enter()) return error;
  return inner_.CopyPermissions(from, to);
}

}  // namespace keldrix
