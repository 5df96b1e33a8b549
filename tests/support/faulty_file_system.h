// A file system that passes every call to another one and counts them, and
// can make the N-th call fail with a chosen DOS error or end the run there
// as a kill would; the seam of the tests that prove nothing is ever lost.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace keldrix {

// Thrown by the N-th call when it stands for a killed process: nothing
// catches it, so no clean-up of the program runs.
struct SimulatedKill {};

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // Call number `n` (counting from 1) answers `error` instead of being carried out.
  void FailAt(uint64_t n, DosError error) {
    fail_at_ = n;
    error_ = error;
    kill_ = false;
  }
  // Call number `n` throws SimulatedKill instead of being carried out (a
  // close only sets killed()); every later call, but for closing handles,
  // answers access denied.
  void KillAt(uint64_t n) {
    fail_at_ = n;
    kill_ = true;
  }
  // The first rename of a file whose name ends in `name` (letters of either
  // case) answers `error` instead of being carried out.
  void FailRenameOf(std::string name, DosError error) {
    fail_rename_of_ = std::move(name);
    error_ = error;
  }
  // The first making of a directory whose name ends in `name` (letters of
  // either case) answers `error` instead of being carried out, as a disk
  // with no room left would; every other call goes on as before.
  void FailMakeDirectoryOf(std::string name, DosError error) {
    fail_make_directory_of_ = std::move(name);
    make_directory_error_ = error;
  }
  uint64_t calls() const { return calls_; }
  bool killed() const { return killed_; }
  // The name of the call that failed or was killed ("Open", "SameFile" ...),
  // empty while none has.
  const std::string& failed_call() const { return failed_call_; }

  DosError Open(std::string_view name, OpenMode mode, FileId* id) override;
  DosError Read(FileId id, void* data, size_t size, size_t* count) override;
  DosError Write(FileId id, const void* data, size_t size, size_t* count) override;
  DosError Size(FileId id, uint64_t* size) override;
  DosError Seek(FileId id, uint64_t position) override;
  DosError Sync(FileId id) override;
  DosError Close(FileId id) override;
  DosError Lock(FileId id, LockMode mode) override;
  DosError OpenDirectory(std::string_view name, FileId* id) override;
  DosError Erase(std::string_view name) override;
  DosError EraseEntry(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError Link(std::string_view existing, std::string_view name) override;
  DosError MakeDirectory(std::string_view name) override;
  DosError EraseDirectory(std::string_view name) override;
  DosError ClearReadOnly(std::string_view name) override;
  DosError GetAttributes(std::string_view name, uint8_t* attributes) override;
  DosError Find(std::string_view pattern, uint8_t mask, std::vector<std::string>* names) override;
  bool SameFile(std::string_view a, std::string_view b) override;
  bool HasOwnDrives() const override { return inner_.HasOwnDrives(); }
  DosError CopyPermissions(std::string_view from, std::string_view to) override;
  DosError FollowLink(std::string_view name, std::string* target) override;
  DosError LinkTarget(std::string_view name, std::string* target) override;
  DosError Spellings(std::string_view name, std::vector<std::string>* names) override;

 private:
  // Counts the call; answers the error it is to fail with, or kDosOk.
  DosError Enter(const char* call);

  FileSystem& inner_;
  uint64_t calls_ = 0;
  uint64_t fail_at_ = 0;
  DosError error_ = kDosOk;
  bool kill_ = false;
  bool killed_ = false;
  std::string failed_call_;
  std::string fail_rename_of_;
  std::string fail_make_directory_of_;
  DosError make_directory_error_ = kDosOk;
};

}  // namespace keldrix
