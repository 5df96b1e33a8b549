#include "platform/windows_file_system.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_name.h"
#include "platform/windows_errors.h"
#include "platform/windows_paths.h"

namespace keldrix {
namespace {

// The DOS attribute bits of Windows attributes (the low bits are the same).
constexpr DWORD kDosAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                                 FILE_ATTRIBUTE_ARCHIVE;

// Opens a file as a rename of it, or over it, opens it and closes it
// again: DELETE, of the name itself where it is a link. Every sharing is
// granted, so only an opening elsewhere that shares no deletion stands in
// the way (this program's own ones share it). Answers the Windows error.
DWORD RenameOpeningError(const std::wstring& path) {
  HANDLE handle =
      CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(handle);
  return ERROR_SUCCESS;
}

}  // namespace

WindowsFileSystem::WindowsFileSystem(std::map<char, std::string> drives) {
  for (auto& [letter, directory] : drives) {
    if (directory.empty()) continue;
    std::wstring path = FullPathOf(Cp437ToWide(directory));
    // "D:\" keeps its separator: "D:" alone is the current directory of D:.
    while (path.size() > 3 && IsWideSeparator(path.back())) path.pop_back();
    drives_[FoldCase(letter)] = path;
  }
}

WindowsFileSystem::~WindowsFileSystem() {
  for (const auto& [id, file] : open_) {
    if (file.handle != nullptr) CloseHandle(file.handle);
  }
}

WindowsFileSystem::OpenFile* WindowsFileSystem::Handle(FileId id) {
  auto it = open_.find(id);
  return it == open_.end() || it->second.handle == nullptr ? nullptr : &it->second;
}

bool WindowsFileSystem::LetGoOf(const std::wstring& path) {
  BY_HANDLE_FILE_INFORMATION target;
  if (!FileIdentity(path, &target)) return false;
  bool any = false;
  for (auto& [id, file] : open_) {
    BY_HANDLE_FILE_INFORMATION info;
    if (file.handle == nullptr || GetFileInformationByHandle(file.handle, &info) == 0 ||
        !SameIdentity(info, target)) {
      continue;
    }
    CloseHandle(file.handle);
    file.handle = nullptr;
    any = true;
  }
  return any;
}

DosError WindowsFileSystem::Open(std::string_view name, OpenMode mode, FileId* id) {
  WindowsName r = ResolveDosName(drives_, name);
  if (r.error != kDosOk) return r.error;
  if (r.names_directory) return kDosAccessDenied;
  bool writable = mode != OpenMode::kReadOnly;
  bool create = mode == OpenMode::kCreate || mode == OpenMode::kCreateNew;
  DWORD attributes = 0;
  DWORD error = 0;
  if (AttributesOf(r.path, &attributes, &error)) {
    // A reparse point (a symbolic link, a junction) counts as an entry,
    // wherever it leads.
    if (mode == OpenMode::kCreateNew) return kDosAccessDenied;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kDosAccessDenied;
    if (writable && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return kDosAccessDenied;
  } else if (error != ERROR_FILE_NOT_FOUND) {
    return DosErrorOf(error, Doing::kLookUp);
  } else if (!create) {
    return kDosFileNotFound;
  }

  DWORD access = writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  // A file held open here can still be replaced or erased by name, but for
  // one opened by OpenHeld.
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (share_delete_ ? FILE_SHARE_DELETE : 0);
  // An existing file that kCreate empties keeps its hidden and system
  // attributes, as on DOS (CREATE_ALWAYS would refuse such a file).
  DWORD disposition = mode == OpenMode::kCreate      ? OPEN_ALWAYS
                      : mode == OpenMode::kCreateNew ? CREATE_NEW
                                                     : OPEN_EXISTING;
  // A new file is never made through a reparse point that appeared meanwhile.
  DWORD flags =
      FILE_ATTRIBUTE_NORMAL | (mode == OpenMode::kCreateNew ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE handle = CreateFileW(r.path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND && create) return kDosPathNotFound;
    return DosErrorOf(error, create ? Doing::kChange : Doing::kLookUp);
  }
  if (mode == OpenMode::kCreate && GetLastError() == ERROR_ALREADY_EXISTS &&
      SetEndOfFile(handle) == 0) {
    error = GetLastError();
    CloseHandle(handle);
    return DosErrorOf(error, Doing::kWrite);
  }
  *id = next_id_++;
  open_[*id] = OpenFile{handle, writable};
  return kDosOk;
}

DosError WindowsFileSystem::OpenHeld(std::string_view name, OpenMode mode, FileId* id) {
  share_delete_ = false;
  DosError error = Open(name, mode, id);
  share_delete_ = true;
  return error;
}

DosError WindowsFileSystem::Read(FileId id, void* data, size_t size, size_t* count) {
  *count = 0;
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  char* bytes = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
    DWORD n = 0;
    if (ReadFile(file->handle, bytes + done, chunk, &n, nullptr) == 0) {
      DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      // What was read before the failure counts; the next read reports it.
      if (done > 0) break;
      return DosErrorOf(error, Doing::kRead);
    }
    if (n == 0) break;
    done += n;
  }
  *count = done;
  return kDosOk;
}

DosError WindowsFileSystem::Write(FileId id, const void* data, size_t size, size_t* count) {
  *count = 0;
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  if (!file->writable) return kDosAccessDenied;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
    DWORD n = 0;
    if (WriteFile(file->handle, bytes + done, chunk, &n, nullptr) == 0) {
      // A disk that filled up part-way has accepted `done` bytes: the
      // caller sees a short count, as on DOS.
      if (done > 0) break;
      return DosErrorOf(GetLastError(), Doing::kWrite);
    }
    if (n == 0) break;
    done += n;
  }
  *count = done;
  return kDosOk;
}

DosError WindowsFileSystem::Size(FileId id, uint64_t* size) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  LARGE_INTEGER length;
  if (GetFileSizeEx(file->handle, &length) == 0) return DosErrorOf(GetLastError(), Doing::kRead);
  *size = static_cast<uint64_t>(length.QuadPart);
  return kDosOk;
}

DosError WindowsFileSystem::Seek(FileId id, uint64_t position) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(position);
  if (SetFilePointerEx(file->handle, distance, nullptr, FILE_BEGIN) == 0) {
    return DosErrorOf(GetLastError(), Doing::kRead);
  }
  return kDosOk;
}

DosError WindowsFileSystem::Sync(FileId id) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  // A file opened for reading has nothing to make durable (and Windows
  // refuses to flush it).
  if (!file->writable) return kDosOk;
  if (FlushFileBuffers(file->handle) == 0) {
    DWORD error = GetLastError();
    // A device that has nothing to make durable.
    if (error == ERROR_INVALID_FUNCTION) return kDosOk;
    return DosErrorOf(error, Doing::kWrite);
  }
  return kDosOk;
}

DosError WindowsFileSystem::Close(FileId id) {
  auto it = open_.find(id);
  if (it == open_.end()) return kDosFileNotOpen;
  HANDLE handle = it->second.handle;
  open_.erase(it);
  // A file let go for its replacement is closed already.
  if (handle != nullptr && CloseHandle(handle) == 0) {
    return DosErrorOf(GetLastError(), Doing::kWrite);
  }
  return kDosOk;
}

DosError WindowsFileSystem::Lock(FileId id, LockMode mode) {
  OpenFile* file = Handle(id);
  if (file == nullptr) return kDosFileNotOpen;
  // The first byte, whether or not the file has one: Windows lets the lock
  // go with the handle or the end of the process.
  OVERLAPPED at = {};
  DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (LockFileEx(file->handle, flags, 0, 1, 0, &at) != 0) return kDosOk;
  DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return kDosLockViolation;
  return DosErrorOf(error, Doing::kLookUp);
}

DosError WindowsFileSystem::AttributesOfEntry(std::string_view name, WindowsName* r,
                                              unsigned long* attributes) {
  *r = ResolveDosName(drives_, name);
  if (r->error != kDosOk) return r->error;
  if (r->names_directory) return kDosAccessDenied;
  DWORD found = 0;
  DWORD error = 0;
  if (!AttributesOf(r->path, &found, &error)) return DosErrorOf(error, Doing::kLookUp);
  *attributes = found;
  return kDosOk;
}

DosError WindowsFileSystem::Erase(std::string_view name) {
  WindowsName r;
  DWORD attributes = 0;
  if (DosError error = AttributesOfEntry(name, &r, &attributes)) return error;
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return kDosAccessDenied;
  }
  if (DeleteFileW(r.path.c_str()) == 0) return DosErrorOf(GetLastError(), Doing::kChange);
  return kDosOk;
}

DosError WindowsFileSystem::EraseEntry(std::string_view name) {
  WindowsName r;
  DWORD attributes = 0;
  // The attributes of a reparse point are its own, not those of its target.
  if (DosError error = AttributesOfEntry(name, &r, &attributes)) return error;
  bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (!link) return kDosAccessDenied;
    // A link to a directory is removed as a directory, which leaves the
    // directory it leads to as it is.
    if (RemoveDirectoryW(r.path.c_str()) == 0) return DosErrorOf(GetLastError(), Doing::kChange);
    return kDosOk;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      SetFileAttributesW(r.path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) == 0) {
    return DosErrorOf(GetLastError(), Doing::kChange);
  }
  if (DeleteFileW(r.path.c_str()) == 0) return DosErrorOf(GetLastError(), Doing::kChange);
  return kDosOk;
}

DosError WindowsFileSystem::LinkTarget(std::string_view name, std::string* target) {
  target->clear();
  WindowsName r;
  DWORD attributes = 0;
  if (DosError error = AttributesOfEntry(name, &r, &attributes)) {
    return r.names_directory ? kDosOk : error;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return kDosOk;
  HANDLE handle = CreateFileW(
      r.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return DosErrorOf(GetLastError(), Doing::kLookUp);
  std::vector<unsigned char> data(16 * 1024);
  DWORD size = 0;
  BOOL read = DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                              static_cast<DWORD>(data.size()), &size, nullptr);
  DWORD error = read ? 0 : GetLastError();
  CloseHandle(handle);
  if (!read) return DosErrorOf(error, Doing::kLookUp);
  *target = ReparsePointTarget(data.data(), size);
  return kDosOk;
}

DosError WindowsFileSystem::ClearReadOnly(std::string_view name) {
  WindowsName r;
  DWORD attributes = 0;
  if (DosError error = AttributesOfEntry(name, &r, &attributes)) return error;
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return kDosOk;
  if (SetFileAttributesW(r.path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) == 0) {
    return DosErrorOf(GetLastError(), Doing::kChange);
  }
  return kDosOk;
}

DosError WindowsFileSystem::Rename(std::string_view from, std::string_view to) {
  WindowsName source = ResolveDosName(drives_, from);
  if (source.error != kDosOk) return source.error;
  if (source.names_directory) return kDosAccessDenied;
  DWORD attributes = 0;
  DWORD error = 0;
  if (!AttributesOf(source.path, &attributes, &error)) return DosErrorOf(error, Doing::kLookUp);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kDosAccessDenied;

  WindowsName target = ResolveDosName(drives_, to);
  if (target.error != kDosOk) return target.error;
  if (target.names_directory) return kDosAccessDenied;
  error = 0;
  if (AttributesOf(target.path, &attributes, &error)) {
    // Two spellings of one file: there is nothing to rename.
    BY_HANDLE_FILE_INFORMATION a, b;
    if (FileIdentity(source.path, &a) && FileIdentity(target.path, &b) && SameIdentity(a, b)) {
      return kDosOk;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      return kDosAccessDenied;
    }
  } else if (error != ERROR_FILE_NOT_FOUND) {
    return DosErrorOf(error, Doing::kLookUp);
  }

  bool replaces = error == 0;
  error = RenameWithPosixSemantics(source.path, target.path);
  if (RenameNotSupported(error)) error = MoveReplacing(source.path, target.path, replaces);
  if (error == ERROR_SUCCESS) return kDosOk;
  // Windows answers access denied where another program holds the file
  // to be replaced: that is told as the hold it is.
  if (replaces && error == ERROR_ACCESS_DENIED &&
      RenameOpeningError(target.path) == ERROR_SHARING_VIOLATION) {
    return kDosSharingViolation;
  }
  return DosErrorOf(error, Doing::kChange);
}

DWORD WindowsFileSystem::MoveReplacing(const std::wstring& from, const std::wstring& to,
                                       bool replaces) {
  // A replacement is on the disk when the call returns.
  constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(from.c_str(), to.c_str(), kFlags) != 0) return ERROR_SUCCESS;
  DWORD error = GetLastError();
  // The old way refuses to replace a file that is open. When that is the
  // program's own handle (FILES.RA, read to the end, replaced by the new
  // one), the handle is let go: it answers "file not open" from then on,
  // rather than reading the new content.
  if (!replaces || error != ERROR_ACCESS_DENIED || !LetGoOf(to)) return error;
  return MoveFileExW(from.c_str(), to.c_str(), kFlags) != 0 ? ERROR_SUCCESS : GetLastError();
}

DosError WindowsFileSystem::TestRename(std::string_view name) {
  WindowsName r;
  DWORD attributes = 0;
  if (DosError error = AttributesOfEntry(name, &r, &attributes)) return error;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kDosAccessDenied;
  DWORD error = RenameOpeningError(r.path);
  return error == ERROR_SUCCESS ? kDosOk : DosErrorOf(error, Doing::kChange);
}

DosError WindowsFileSystem::Link(std::string_view existing, std::string_view name) {
  WindowsName source;
  DWORD attributes = 0;
  if (DosError error = AttributesOfEntry(existing, &source, &attributes)) return error;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kDosAccessDenied;
  // A second name of a link would name the link, not the file it leads to:
  // such a file is kept by a copy.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return kDosInvalidFunction;
  WindowsName target = ResolveDosName(drives_, name);
  if (target.error != kDosOk) return target.error;
  if (target.names_directory) return kDosAccessDenied;
  DWORD error = 0;
  if (AttributesOf(target.path, &attributes, &error)) return kDosAccessDenied;
  if (error != ERROR_FILE_NOT_FOUND) return PathErrorOf(error);
  if (CreateHardLinkW(target.path.c_str(), source.path.c_str(), nullptr) != 0) return kDosOk;
  error = GetLastError();
  switch (error) {
    // Made by another run meanwhile: the caller takes a name of its own.
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return kDosAccessDenied;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return kDosPathNotFound;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDosDiskWriteError;
    // A disk without hard links (FAT, ERROR_INVALID_FUNCTION), a share that
    // refuses them in a way of its own, a file with the most links there
    // may be: told as a host that cannot, so that a copy is made.
    default:
      return kDosInvalidFunction;
  }
}

DosError WindowsFileSystem::MakeDirectory(std::string_view name) {
  WindowsName r = ResolveDosName(drives_, name);
  if (r.error != kDosOk) return r.error;
  if (r.names_directory) return kDosAccessDenied;
  if (CreateDirectoryW(r.path.c_str(), nullptr) == 0) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? kDosPathNotFound : DosErrorOf(error, Doing::kChange);
  }
  return kDosOk;
}

DosError WindowsFileSystem::EraseDirectory(std::string_view name) {
  WindowsName r = ResolveDosName(drives_, name);
  if (r.error != kDosOk) return r.error;
  if (RemoveDirectoryW(r.path.c_str()) == 0) {
    DWORD error = GetLastError();
    // One that holds anything, or a file of that name, stays.
    if (error == ERROR_DIR_NOT_EMPTY || error == ERROR_DIRECTORY) return kDosAccessDenied;
    return DosErrorOf(error, Doing::kChange);
  }
  return kDosOk;
}

DosError WindowsFileSystem::AttributesOfName(std::string_view name, WindowsName* r,
                                             unsigned long* attributes) {
  *r = ResolveDosName(drives_, name);
  if (r->error != kDosOk) return r->error;
  DWORD found = 0;
  DWORD error = 0;
  if (!AttributesOf(r->path, &found, &error)) {
    return r->names_directory ? PathErrorOf(error) : DosErrorOf(error, Doing::kLookUp);
  }
  *attributes = found;
  return kDosOk;
}

DosError WindowsFileSystem::GetAttributes(std::string_view name, uint8_t* attributes) {
  WindowsName r;
  DWORD host = 0;
  if (DosError error = AttributesOfName(name, &r, &host)) return error;
  *attributes = static_cast<uint8_t>(host & kDosAttributes);
  return kDosOk;
}

DosError WindowsFileSystem::Find(std::string_view pattern, uint8_t mask,
                                 std::vector<std::string>* names) {
  names->clear();
  std::string wildcard = FilePart(pattern);
  WindowsName r = ResolveDosName(drives_, DirectoryPart(pattern));
  if (r.error != kDosOk) return r.error;
  DWORD attributes = 0;
  DWORD error = 0;
  if (!AttributesOf(r.path, &attributes, &error)) return PathErrorOf(error);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return kDosPathNotFound;

  // Every entry is read and matched here, by the DOS rules, rather than by
  // the Windows pattern, which also matches the short names.
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(JoinPath(r.path, L"*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    // A drive root holds no "." entry: an empty one finds nothing at all.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return kDosOk;
    return PathErrorOf(error);
  }
  // Hidden and system entries are found only when the mask asks for them,
  // directories only when it has the directory bit.
  DWORD excluded = (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY) &
                   ~static_cast<DWORD>(mask);
  do {
    if (IsDotEntry(entry.cFileName)) continue;
    if ((entry.dwFileAttributes & excluded) != 0) continue;
    std::string entry_name;
    // A name that code page 437 cannot spell cannot be opened by the program.
    if (!WideToCp437(entry.cFileName, &entry_name)) continue;
    if (!MatchesWildcard(wildcard, entry_name)) continue;
    names->push_back(std::move(entry_name));
  } while (FindNextFileW(search, &entry) != 0);
  error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    names->clear();
    return PathErrorOf(error);
  }
  std::sort(names->begin(), names->end());
  return kDosOk;
}

DosError WindowsFileSystem::MayWrite(std::string_view name, bool* writable) {
  *writable = false;
  WindowsName r;
  DWORD attributes = 0;
  if (DosError error = AttributesOfName(name, &r, &attributes)) return error;
  bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A file's read-only attribute refuses every write; that of a directory
  // is a mark Explorer sets and Windows ignores.
  if (!directory && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return kDosOk;
  // The access list answers when the file is opened for writing, or the
  // directory for making files in it. Only a refusal of that access says
  // no: a file another program holds open is no matter of permission.
  HANDLE handle = CreateFileW(r.path.c_str(), directory ? FILE_ADD_FILE : FILE_WRITE_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, directory ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *writable = GetLastError() != ERROR_ACCESS_DENIED;
    return kDosOk;
  }
  CloseHandle(handle);
  *writable = true;
  return kDosOk;
}

bool WindowsFileSystem::SameFile(std::string_view a, std::string_view b) {
  WindowsName ra = ResolveDosName(drives_, a);
  WindowsName rb = ResolveDosName(drives_, b);
  if (ra.error != kDosOk || rb.error != kDosOk) return false;
  BY_HANDLE_FILE_INFORMATION ia, ib;
  return FileIdentity(ra.path, &ia) && FileIdentity(rb.path, &ib) && SameIdentity(ia, ib);
}

DosError WindowsFileSystem::CopyPermissions(std::string_view from, std::string_view to) {
  WindowsName source = ResolveDosName(drives_, from);
  if (source.error != kDosOk) return source.error;
  WindowsName target = ResolveDosName(drives_, to);
  if (target.error != kDosOk) return target.error;
  DWORD from_attributes = 0;
  DWORD to_attributes = 0;
  DWORD error = 0;
  if (!AttributesOf(source.path, &from_attributes, &error) ||
      !AttributesOf(target.path, &to_attributes, &error)) {
    return DosErrorOf(error, Doing::kLookUp);
  }
  // On Windows a file's permissions are its read-only, hidden and system
  // attributes; its access list comes from the directory both files are in.
  constexpr DWORD kCopied = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  DWORD wanted = (to_attributes & FILE_ATTRIBUTE_ARCHIVE) | (from_attributes & kCopied);
  if ((to_attributes & (kCopied | FILE_ATTRIBUTE_ARCHIVE)) == wanted) return kDosOk;
  if (SetFileAttributesW(target.path.c_str(), wanted == 0 ? FILE_ATTRIBUTE_NORMAL : wanted) == 0) {
    return DosErrorOf(GetLastError(), Doing::kChange);
  }
  return kDosOk;
}

}  // namespace keldrix
