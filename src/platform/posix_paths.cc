/*
 * Joins and splits host path strings and wraps the system calls that act on them. Failures come
 * back as values, never as exceptions of their own: an errno, false, or a DosError from
 * SyncDirectory. RenameWithoutReplacing does not sync, so a caller that needs the rename to last
 * calls SyncDirectory afterwards.
 */
#include "platform/posix_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix_errors.h"

namespace keldrix {

// An empty directory counts as the root: "" and "A" give "/A", as "/" and "A" do.
std::string JoinPath(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string JoinPath(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const std::string& part : parts) path = JoinPath(path, part);
  return path;
}

std::vector<std::string> SplitHostPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty pieces are skipped, so "//a/b/" gives "a" and "b"; "." and ".." stay components.
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool CurrentDirectory(std::string* path) {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) {
      *path = buffer.data();
      return true;
    }
    // ERANGE means only that the buffer is too small; any other error leaves *path untouched.
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
}

int StatOf(const std::string& path, struct stat* st) {
  return stat(path.c_str(), st) == 0 ? 0 : errno;
}

HostEntryType EntryTypeOf(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return kEntryFile;
  if (S_ISDIR(st.st_mode)) return kEntryDirectory;
  return kEntryUnknown;
}

int FollowedTypeOf(const std::string& path, HostEntryType* type) {
  struct stat st;
  int error = StatOf(path, &st);
  if (error == 0) *type = EntryTypeOf(st);
  return error;
}

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two mean the flag is not supported here, so the check below takes over; any other errno,
  // EEXIST included, is final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  struct stat st;
  // lstat, not stat, so that a dangling link also counts as existing.
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

DosError SyncDirectory(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory that cannot be opened for this (no read permission) keeps
  // the rename the host has done; there is nothing more to make durable.
  if (fd < 0) return kDosOk;
  DosError result = kDosOk;
  int rc;
  do {
    rc = fsync(fd);
  } while (rc != 0 && errno == EINTR);
  // EINVAL tells that this directory cannot be synced at all, which is passed over; errno is read
  // before close can change it.
  if (rc != 0 && errno != EINVAL) result = DosErrorOf(errno, Doing::kWrite);
  close(fd);
  return result;
}

}  // namespace keldrix
