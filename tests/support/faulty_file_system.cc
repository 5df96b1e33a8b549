/*
 * Stands between the program and another file system, to make a chosen call go wrong. Calls pass
 * through Enter, which counts them and decides whether this one fails, ends the run or goes on to
 * `inner_`; HasOwnDrives goes through uncounted. Faults are chosen by call number, or by the end
 * of a name for Rename and MakeDirectory. A test can run once without a fault to learn calls(),
 * then repeat the run with the fault at each number in turn.
 */
#include "support/faulty_file_system.h"

#include "platform/dos_name.h"

namespace keldrix {

// The count starts with the object, not with FailAt or KillAt, so `n` includes calls already made.
// An armed number matches once: after FailAt(3, error) the third call fails and the fourth goes
// through, so a retry can succeed. While `fail_at_` is 0 nothing matches, since the first call is
// number 1.
DosError FaultyFileSystem::Enter(const char* call) {
  // Calls after the kill are neither counted nor recorded, so calls() and failed_call() keep
  // pointing at the call that was killed.
  if (killed_) return kDosAccessDenied;
  if (++calls_ != fail_at_) return kDosOk;
  failed_call_ = call;
  if (kill_) {
    // Set before the throw, so that calls made by destructors while the stack unwinds are refused
    // and cannot change the disk.
    killed_ = true;
    throw SimulatedKill{};
  }
  return error_;
}

DosError FaultyFileSystem::Open(std::string_view name, OpenMode mode, FileId* id) {
  // The test relies on kDosOk being zero. On a fault `inner_` is not reached and `id` is not
  // written; the other calls with this line work the same way.
  if (DosError error = Enter("Open")) return error;
  return inner_.Open(name, mode, id);
}

DosError FaultyFileSystem::Read(FileId id, void* data, size_t size, size_t* count) {
  if (DosError error = Enter("Read")) return error;
  return inner_.Read(id, data, size, count);
}

DosError FaultyFileSystem::Write(FileId id, const void* data, size_t size, size_t* count) {
  if (DosError error = Enter("Write")) return error;
  return inner_.Write(id, data, size, count);
}

DosError FaultyFileSystem::Seek(FileId id, uint64_t position) {
  if (DosError error = Enter("Seek")) return error;
  return inner_.Seek(id, position);
}

DosError FaultyFileSystem::Size(FileId id, uint64_t* size) {
  if (DosError error = Enter("Size")) return error;
  return inner_.Size(id, size);
}

DosError FaultyFileSystem::Sync(FileId id) {
  if (DosError error = Enter("Sync")) return error;
  return inner_.Sync(id);
}

DosError FaultyFileSystem::Close(FileId id) {
  // Handles are given back even after a kill, as the system does for a dead process.
  if (killed_) return inner_.Close(id);
  // A kill that lands on a close, which a destructor may make, does not
  // throw: the handle goes and every later call fails, as after a kill.
  if (kill_ && calls_ + 1 == fail_at_) {
    ++calls_;
    failed_call_ = "Close";
    killed_ = true;
    inner_.Close(id);
    return kDosAccessDenied;
  }
  if (DosError error = Enter("Close")) {
    // The caller sees the error, but the handle is closed below all the same; otherwise it would
    // stay open in `inner_`, as a caller need not close it twice.
    inner_.Close(id);
    return error;
  }
  return inner_.Close(id);
}

DosError FaultyFileSystem::Lock(FileId id, LockMode mode) {
  if (DosError error = Enter("Lock")) return error;
  return inner_.Lock(id, mode);
}

DosError FaultyFileSystem::OpenDirectory(std::string_view name, FileId* id) {
  if (DosError error = Enter("OpenDirectory")) return error;
  return inner_.OpenDirectory(name, id);
}

DosError FaultyFileSystem::Erase(std::string_view name) {
  if (DosError error = Enter("Erase")) return error;
  return inner_.Erase(name);
}

DosError FaultyFileSystem::EraseEntry(std::string_view name) {
  if (DosError error = Enter("EraseEntry")) return error;
  return inner_.EraseEntry(name);
}

namespace {

// Whether `name` ends in `end`, letters of either case alike; never for an
// empty `end`.
bool EndsIn(std::string_view name, std::string_view end) {
  // The size test must come before the substr, whose start would wrap round for a name shorter
  // than `end` and make it throw.
  return !end.empty() && name.size() >= end.size() &&
         EqualsIgnoringCase(name.substr(name.size() - end.size()), end);
}

}  // namespace

DosError FaultyFileSystem::Rename(std::string_view from, std::string_view to) {
  if (DosError error = Enter("Rename")) return error;
  // The numbered fault comes first; a rename it stops leaves the name armed for the next one. Both
  // kinds of fault answer `error_`, so the later of FailAt and FailRenameOf sets the code for
  // both.
  if (EndsIn(from, fail_rename_of_)) {
    // Emptying the name disarms the fault, as EndsIn never matches an empty end.
    fail_rename_of_.clear();
    failed_call_ = "Rename";
    return error_;
  }
  return inner_.Rename(from, to);
}

DosError FaultyFileSystem::Link(std::string_view existing, std::string_view name) {
  if (DosError error = Enter("Link")) return error;
  return inner_.Link(existing, name);
}

DosError FaultyFileSystem::MakeDirectory(std::string_view name) {
  if (DosError error = Enter("MakeDirectory")) return error;
  if (EndsIn(name, fail_make_directory_of_)) {
    fail_make_directory_of_.clear();
    failed_call_ = "MakeDirectory";
    // This fault has an error code of its own, so it can be armed beside FailAt without changing
    // that one's answer.
    return make_directory_error_;
  }
  return inner_.MakeDirectory(name);
}

DosError FaultyFileSystem::EraseDirectory(std::string_view name) {
  if (DosError error = Enter("EraseDirectory")) return error;
  return inner_.EraseDirectory(name);
}

DosError FaultyFileSystem::ClearReadOnly(std::string_view name) {
  if (DosError error = Enter("ClearReadOnly")) return error;
  return inner_.ClearReadOnly(name);
}

DosError FaultyFileSystem::GetAttributes(std::string_view name, uint8_t* attributes) {
  if (DosError error = Enter("GetAttributes")) return error;
  return inner_.GetAttributes(name, attributes);
}

DosError FaultyFileSystem::Find(std::string_view pattern, uint8_t mask,
                                std::vector<std::string>* names) {
  if (DosError error = Enter("Find")) return error;
  return inner_.Find(pattern, mask, names);
}

bool FaultyFileSystem::SameFile(std::string_view a, std::string_view b) {
  // A failing comparison cannot tell two names apart: they count as the same file.
  if (Enter("SameFile") != kDosOk) return true;
  return inner_.SameFile(a, b);
}

DosError FaultyFileSystem::CopyPermissions(std::string_view from, std::string_view to) {
  if (DosError error = Enter("CopyPermissions")) return error;
  return inner_.CopyPermissions(from, to);
}

DosError FaultyFileSystem::FollowLink(std::string_view name, std::string* target) {
  if (DosError error = Enter("FollowLink")) return error;
  return inner_.FollowLink(name, target);
}

DosError FaultyFileSystem::LinkTarget(std::string_view name, std::string* target) {
  if (DosError error = Enter("LinkTarget")) return error;
  return inner_.LinkTarget(name, target);
}

DosError FaultyFileSystem::Spellings(std::string_view name, std::vector<std::string>* names) {
  if (DosError error = Enter("Spellings")) return error;
  return inner_.Spellings(name, names);
}

}  // namespace keldrix
