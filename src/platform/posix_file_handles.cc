// The files the POSIX file system holds open: reading, writing with the
// data handed to the disk as it goes, sizes, positions, flushes and locks.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_errors.h"
#include "platform/posix_file_system.h"

namespace keldrix {

DosError PosixFileSystem::Read(FileId id, void* data, size_t size, size_t* count) {
  *count = 0;
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  char* bytes = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(file->fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // What was read before the failure counts; the next read reports it.
      if (done > 0) break;
      return DosErrorOf(errno, Doing::kRead);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  *count = done;
  return kDosOk;
}

DosError PosixFileSystem::Write(FileId id, const void* data, size_t size, size_t* count) {
  *count = 0;
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  if (!file->writable) return kDosAccessDenied;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(file->fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A disk that filled up part-way has accepted `done` bytes: the
      // caller sees a short count, as on DOS.
      if (done > 0) break;
      return DosErrorOf(errno, Doing::kWrite);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  *count = done;
  if (file->created) StartWriteBack(file, done);
  return kDosOk;
}

void PosixFileSystem::StartWriteBack(OpenFile* file, size_t written) {
  // A large new file goes to the disk while the rest of it is still being
  // made, so that the flush before it replaces another has little left to
  // wait for. Only a hint: a failure shows in the flush.
  constexpr uint64_t kWriteBackStep = uint64_t{1} << 18;
  file->written += written;
  if (file->written - file->handed_to_disk < kWriteBackStep) return;
#ifdef SYNC_FILE_RANGE_WRITE
  sync_file_range(file->fd, static_cast<off_t>(file->handed_to_disk),
                  static_cast<off_t>(file->written - file->handed_to_disk), SYNC_FILE_RANGE_WRITE);
#endif
  file->handed_to_disk = file->written;
}

DosError PosixFileSystem::Size(FileId id, uint64_t* size) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  struct stat st;
  if (fstat(file->fd, &st) != 0) return DosErrorOf(errno, Doing::kRead);
  *size = static_cast<uint64_t>(st.st_size);
  return kDosOk;
}

DosError PosixFileSystem::Seek(FileId id, uint64_t position) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  if (lseek(file->fd, static_cast<off_t>(position), SEEK_SET) < 0) {
    return DosErrorOf(errno, Doing::kRead);
  }
  return kDosOk;
}

DosError PosixFileSystem::Sync(FileId id) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  int rc;
  do {
    rc = fdatasync(file->fd);
  } while (rc != 0 && errno == EINTR);
  // EINVAL: a device or pipe that has nothing to make durable.
  if (rc != 0 && errno != EINVAL) return DosErrorOf(errno, Doing::kWrite);
  return kDosOk;
}

DosError PosixFileSystem::Close(FileId id) {
  auto it = open_.find(id);
  if (it == open_.end()) return kDosFileNotOpen;
  int fd = it->second.fd;
  open_.erase(it);
  // The descriptor is gone after close() even when it fails, so EINTR is
  // not retried.
  if (close(fd) != 0 && errno != EINTR) return DosErrorOf(errno, Doing::kWrite);
  return kDosOk;
}

DosError PosixFileSystem::Lock(FileId id, LockMode mode) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  // flock: the lock belongs to this opening, goes with its close or the end
  // of the process, and conflicts with the locks of other openings, in this
  // process too.
  int operation = (mode == LockMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  int rc;
  do {
    rc = flock(file->fd, operation);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return kDosOk;
  if (errno == EWOULDBLOCK) return kDosLockViolation;
  return DosErrorOf(errno, Doing::kLookUp);
}

}  // namespace keldrix
