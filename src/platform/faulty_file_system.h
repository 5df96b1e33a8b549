// A file system that passes every call to another one and counts them, and
// can make the N-th call fail with a chosen DOS error or end the run there
// as a kill would; the seam of the tests that prove nothing is ever lost.
#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace keldrix {

// Thrown by the N-th call when it stands for a killed process: nothing
// catches it, so no clean-up of the program runs.
struct SimulatedKill {};

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // Call number `n` (counting from 1) answers `error` instead of being carried out.
  void FailAt(uint64_t n, int error) {
    fail_at_ = n;
    error_ = error;
    kill_ = false;
  }
  // Call number `n` throws SimulatedKill instead of being carried out; every
  // later call, but for closing handles, answers access denied.
  void KillAt(uint64_t n) {
    fail_at_ = n;
    kill_ = true;
  }
  uint64_t calls() const { return calls_; }
  bool killed() const { return killed_; }

  int Open(std::string_view name, OpenMode mode, FileId* id) override;
  int Read(FileId id, void* data, size_t size, size_t* count) override;
  int Write(FileId id, const void* data, size_t size, size_t* count) override;
  int Size(FileId id, uint64_t* size) override;
  int Seek(FileId id, uint64_t position) override;
  int Sync(FileId id) override;
  int Close(FileId id) override;
  int Erase(std::string_view name) override;
  int Rename(std::string_view from, std::string_view to) override;
  int MakeDirectory(std::string_view name) override;
  int GetAttributes(std::string_view name, uint8_t* attributes) override;
  int Find(std::string_view pattern, uint8_t mask, std::vector<std::string>* names) override;
  bool SameFile(std::string_view a, std::string_view b) override;
  int CopyPermissions(std::string_view from, std::string_view to) override;

 private:
  // Counts the call; answers the error it is to fail with, or kDosOk.
  int Enter();

  FileSystem& inner_;
  uint64_t calls_ = 0;
  uint64_t fail_at_ = 0;
  int error_ = kDosOk;
  bool kill_ = false;
  bool killed_ = false;
};

}  // namespace keldrix
