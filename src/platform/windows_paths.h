// Windows paths: DOS names taken to them, joined and made full, and what a
// file is, its attributes and renames asked of Windows.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace keldrix {

// A DOS name taken to a Windows path.
struct WindowsName {
  DosError error = kDosOk;
  // The Windows path of the name.
  std::wstring path;
  // The name ends at a directory reached on the way (a drive root, "\",
  // "C:\RA\..") rather than at an entry of a directory.
  bool names_directory = false;
};

// `drives` maps upper-case drive letters to full Windows paths; a drive not
// among them is the Windows drive of its letter.
WindowsName ResolveDosName(const std::map<char, std::wstring>& drives, std::string_view name);

bool IsWideSeparator(wchar_t c);
std::wstring JoinPath(const std::wstring& directory, const std::wstring& name);
// "." or "..".
bool IsDotEntry(const wchar_t* name);
std::wstring FullPathOf(const std::wstring& path);

// The identity of an existing file or directory (volume and file index).
bool FileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info);
bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b);
// The attributes of a name; `*error` is the Windows error when there are none.
bool AttributesOf(const std::wstring& path, DWORD* attributes, DWORD* error);

// Where the data of a reparse point (as FSCTL_GET_REPARSE_POINT reads it)
// leads: the name a symbolic link or a junction shows, in code page 437;
// the tag in hexadecimal for any other kind ("reparse tag 0x8000001B").
std::string ReparsePointTarget(const unsigned char* data, size_t size);

// Renames with the POSIX semantics of Windows 10 (NTFS): the name is replaced
// in one step even while the file it named is open somewhere, and handles on
// the old file read on. Answers the Windows error, ERROR_SUCCESS when done.
DWORD RenameWithPosixSemantics(const std::wstring& from, const std::wstring& to);
// Errors of a system or file system that has no POSIX rename (before
// Windows 10 1809, FAT, network drives, Wine).
bool RenameNotSupported(DWORD error);

}  // namespace keldrix
