// The DOS file system on a Windows host: DOS names are Windows names (drive
// letters and "\" are native, letter case is ignored by the system), a
// KELDRIX_DRIVE_<letter> mapping puts a letter on a host directory instead,
// and every failure answers a DOS error number.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace keldrix {

struct WindowsName;

class WindowsFileSystem : public FileSystem {
 public:
  // `drives` maps upper-case drive letters to host directories, in code page
  // 437 as the program spells every name (KELDRIX_DRIVE_C=D:\bbs\c gives
  // 'C' -> "D:\bbs\c"). A letter not in the map is the Windows drive itself.
  explicit WindowsFileSystem(std::map<char, std::string> drives);
  ~WindowsFileSystem() override;

  DosError Open(std::string_view name, OpenMode mode, FileId* id) override;
  DosError OpenHeld(std::string_view name, OpenMode mode, FileId* id) override;
  DosError Read(FileId id, void* data, size_t size, size_t* count) override;
  DosError Write(FileId id, const void* data, size_t size, size_t* count) override;
  DosError Size(FileId id, uint64_t* size) override;
  DosError Seek(FileId id, uint64_t position) override;
  DosError Sync(FileId id) override;
  DosError Close(FileId id) override;
  DosError Lock(FileId id, LockMode mode) override;
  DosError Erase(std::string_view name) override;
  DosError EraseEntry(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError TestRename(std::string_view name) override;
  DosError Link(std::string_view existing, std::string_view name) override;
  DosError MakeDirectory(std::string_view name) override;
  DosError EraseDirectory(std::string_view name) override;
  DosError ClearReadOnly(std::string_view name) override;
  DosError GetAttributes(std::string_view name, uint8_t* attributes) override;
  DosError Find(std::string_view pattern, uint8_t mask, std::vector<std::string>* names) override;
  DosError MayWrite(std::string_view name, bool* writable) override;
  bool SameFile(std::string_view a, std::string_view b) override;
  bool HasOwnDrives() const override { return true; }
  DosError CopyPermissions(std::string_view from, std::string_view to) override;
  DosError LinkTarget(std::string_view name, std::string* target) override;

 private:
  struct OpenFile {
    void* handle = nullptr;  // a Windows HANDLE; none once the file was let go
    bool writable = false;
  };

  // Whether the file Open opens is shared for deletion (and renaming).
  bool share_delete_ = true;

  // The open file of an id; nullptr when the id is not open or its file was
  // let go for a replacement.
  OpenFile* Handle(FileId id);
  // Resolves a name that is to be an existing entry, file or directory, and
  // reads its Windows attributes.
  DosError AttributesOfEntry(std::string_view name, WindowsName* r, unsigned long* attributes);
  // Resolves any name, a directory reached on the way ("C:\\") included, and
  // reads its Windows attributes.
  DosError AttributesOfName(std::string_view name, WindowsName* r, unsigned long* attributes);
  // Closes the handles of this object on the file at `path`, so that Windows
  // lets the file be replaced; answers whether there were any.
  bool LetGoOf(const std::wstring& path);
  // Renames `from` over `to` the way of Windows before POSIX renames,
  // letting go of this object's handles on a file it `replaces`; answers
  // the Windows error, ERROR_SUCCESS when done.
  unsigned long MoveReplacing(const std::wstring& from, const std::wstring& to, bool replaces);

  // Upper-case letter -> the full Windows path of its directory, with no
  // separator at the end.
  std::map<char, std::wstring> drives_;
  std::map<FileId, OpenFile> open_;
  FileId next_id_ = 1;
};

}  // namespace keldrix
