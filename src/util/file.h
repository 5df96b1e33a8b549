// An open file of the DOS file system whose every operation is tested at
// once: a failure ends the run by the I/O error stop, naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace keldrix {

// Stops the run with a message naming the files that a DOS name matches on
// a host that tells letter case apart (the case of kDosAmbiguousName):
// "C:\RA\files.ra names two files, FILES.RA and files.ra: remove one of them!".
[[noreturn]] void StopOnTwoSpellings(FileSystem& fs, std::string_view name);

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  // Closes without testing the close and without writing what write-behind
  // still collects; an orderly end calls Close().
  ~File();

  // Opens or creates the file; any failure is an I/O error stop.
  static File Open(FileSystem& fs, std::string_view name, OpenMode mode);
  // Opens or creates the file; answers the DOS error instead of stopping.
  static DosError TryOpen(FileSystem& fs, std::string_view name, OpenMode mode, File* file);
  // The same, holding the name while the file is open (FileSystem::OpenHeld).
  static DosError TryOpenHeld(FileSystem& fs, std::string_view name, OpenMode mode, File* file);

  // Opens a directory itself, for a lock on it; on a host that cannot lock
  // a directory the file stays closed.
  static DosError TryOpenDirectory(FileSystem& fs, std::string_view name, File* file);

  bool is_open() const { return fs_ != nullptr; }

  // Locks the file until it is closed, without waiting; answers the DOS
  // error, kDosLockViolation when another opening holds a conflicting lock.
  DosError TryLock(LockMode mode);

  // Reads in large blocks from now on, the whole file in one where it is
  // not too large; for a file that is only read. Its length is taken once.
  void EnableReadAhead();
  // Collects what is written into large blocks; Sync and Close write them
  // out, and a disk that does not take them all is a disk write error.
  void EnableWriteBehind();
  const std::string& name() const { return name_; }

  // Reads up to `size` bytes; answers how many were read (0 at the end).
  size_t ReadSome(void* data, size_t size);
  // Reads exactly `size` bytes; fewer is a disk read error (100).
  void ReadExactly(void* data, size_t size);
  // Writes up to `size` bytes; answers how many the disk accepted.
  size_t WriteSome(const void* data, size_t size);
  // Writes exactly `size` bytes; fewer is a disk write error (101).
  void WriteExactly(const void* data, size_t size);
  // Moves the read position to `position`; within the block read ahead it
  // asks the disk nothing.
  void Seek(uint64_t position);
  // Whether the read position has reached the file's length.
  bool AtEnd();
  // The file's length as the host tells it now, 0 where it tells none (a
  // pipe): a hint of the room a whole read of it needs.
  uint64_t LengthHint();
  void Sync();
  void Close();

 private:
  // Takes over a handle the file system has opened.
  void Adopt(FileSystem& fs, FileId id, std::string_view name);
  // What an open of `name` answered: the handle `id` taken over by `file`, or the error.
  static DosError TakeOpened(FileSystem& fs, std::string_view name, DosError error, FileId id,
                             File* file);
  [[noreturn]] void Stop(DosError code, std::string_view operation) const;
  size_t ReadFromDisk(void* data, size_t size);
  void WriteOut();

  FileSystem* fs_ = nullptr;
  FileId id_ = -1;
  std::string name_;
  uint64_t position_ = 0;
  bool read_ahead_ = false;
  std::vector<uint8_t> read_buffer_;
  size_t read_next_ = 0;
  size_t read_filled_ = 0;
  std::optional<uint64_t> size_;
  bool write_behind_ = false;
  std::vector<uint8_t> write_buffer_;
};

}  // namespace keldrix
