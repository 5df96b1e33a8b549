/*
 * Turns DOS names into Windows path strings and asks Windows about what stands at them.
 * ResolveDosName works on the text of a name, folding ".." itself, and looks at the disk just for
 * a name that ends with a dot. The other functions take or read what they are given and keep no
 * state between calls; a handle opened here is closed before the function returns. Failures come
 * back as a bool or an error number, except in FullPathOf, which hands back the path it was given.
 */
#include "platform/windows_paths.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_name.h"
#include "platform/windows_errors.h"

namespace keldrix {

bool IsWideSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// An empty directory gives the bare name, so a relative path stays relative instead of becoming
// "\name". A root such as "C:\" gets no second separator.
std::wstring JoinPath(const std::wstring& directory, const std::wstring& name) {
  if (directory.empty()) return name;
  if (IsWideSeparator(directory.back())) return directory + name;
  return directory + L"\\" + name;
}

namespace {

constexpr uint32_t kTagSymbolicLink = 0xA000000C;
constexpr uint32_t kTagJunction = 0xA0000003;

// Reads a little-endian word byte by byte, so `data` needs no alignment; the caller checks that
// offset + 1 is inside the data.
uint32_t WordAt(const unsigned char* data, size_t offset) {
  return static_cast<uint32_t>(data[offset] | (data[offset + 1] << 8));
}

// The low word comes first: the bytes 0C 00 00 A0 give 0xA000000C.
uint32_t LongAt(const unsigned char* data, size_t offset) {
  return WordAt(data, offset) | (WordAt(data, offset + 2) << 16);
}

// UTF-16 text in code page 437, a character it lacks as "?".
std::string Cp437OfUtf16(const unsigned char* data, size_t bytes) {
  std::string text;
  // The bound drops an odd last byte instead of reading past the end. Each 16-bit unit is
  // converted alone, so a surrogate pair counts as two characters.
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    wchar_t c = static_cast<wchar_t>(WordAt(data, i));
    std::string one;
    text += WideToCp437(std::wstring_view(&c, 1), &one) ? one : "?";
  }
  return text;
}

}  // namespace

std::string ReparsePointTarget(const unsigned char* data, size_t size) {
  if (size < 8) return "a reparse point";
  uint32_t tag = LongAt(data, 0);
  // Both kinds hold four words of name offsets and lengths at 8; a symbolic
  // link has four bytes of flags before its names, a junction none.
  size_t names = tag == kTagSymbolicLink ? 20 : 16;
  // The size test covers the four words at 8 to 15 that are read below; shorter data gets the tag
  // text.
  if ((tag == kTagSymbolicLink || tag == kTagJunction) && size >= names) {
    // Offsets and lengths are in bytes, the offsets counted from the start of the names: a
    // junction's print name at offset 20 begins at byte 36 of the data.
    size_t offset = names + WordAt(data, 12);
    size_t length = WordAt(data, 14);
    if (length == 0) {  // no print name: the substitute name
      offset = names + WordAt(data, 8);
      length = WordAt(data, 10);
    }
    // Both values come from 16-bit words, so the sum cannot overflow. A name that would run past
    // the data is not read, and the tag is shown instead.
    if (offset + length <= size) return Cp437OfUtf16(data + offset, length);
  }
  char text[32];
  std::snprintf(text, sizeof text, "reparse tag 0x%08X", static_cast<unsigned>(tag));
  return text;
}

// Each character is read only after the one before it proved to be a dot, so nothing past the
// terminating zero is touched.
bool IsDotEntry(const wchar_t* name) {
  return (name[0] == L'.' && name[1] == 0) || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

// The first call answers the size with the terminating zero, the second the length without it: 6,
// then 5 for "C:\RA". A length that is not below the size means the path no longer fits, as when
// the current directory changed in between.
std::wstring FullPathOf(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

// Backup semantics are what lets a directory be opened, and full sharing keeps this open from
// disturbing other users of the file. A link is followed, so the identity is that of its target.
// `*info` counts only when the answer is true.
bool FileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(handle, info) != 0;
  CloseHandle(handle);
  return ok;
}

// A file index is unique only within its volume, so the serial number has to match too.
bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool AttributesOf(const std::wstring& path, DWORD* attributes, DWORD* error) {
  *attributes = GetFileAttributesW(path.c_str());
  if (*attributes != INVALID_FILE_ATTRIBUTES) return true;
  *error = GetLastError();
  return false;
}

DWORD RenameWithPosixSemantics(const std::wstring& from, const std::wstring& to) {
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // With write access the renamed file can be flushed, which puts the
  // rename on the disk as well; a read-only file is renamed all the same.
  bool flush = true;
  HANDLE handle = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE | GENERIC_WRITE, kShare, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    flush = false;
    handle =
        CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShare, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  std::wstring target = FullPathOf(to);
  size_t name_bytes = target.size() * sizeof(wchar_t);
  // The structure already has room for one character of the name and the vector starts zeroed, so
  // a zero follows the copied name.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  // The first member is a union of ReplaceIfExists and the Flags of
  // FileRenameInfoEx, which older headers do not name.
  DWORD flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  std::memcpy(info, &flags, sizeof flags);
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, target.data(), name_bytes);
  constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  DWORD error = ERROR_SUCCESS;
  if (SetFileInformationByHandle(handle, kFileRenameInfoEx, info,
                                 static_cast<DWORD>(buffer.size())) == 0) {
    // Taken before CloseHandle, which could overwrite the last error.
    error = GetLastError();
  } else if (flush) {
    // The answer does not depend on the flush: the rename is done by now.
    FlushFileBuffers(handle);
  }
  CloseHandle(handle);
  return error;
}

bool RenameNotSupported(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_NOT_SUPPORTED || error == ERROR_CALL_NOT_IMPLEMENTED;
}

WindowsName ResolveDosName(const std::map<char, std::wstring>& drives, std::string_view name) {
  WindowsName r;
  // Windows calls stop at a zero character, so a name holding one would reach a different, shorter
  // name.
  if (name.find('\0') != std::string_view::npos) {
    r.error = kDosPathNotFound;
    return r;
  }
  DosName parsed = ParseDosName(name);
  std::wstring root;  // empty: relative to the current directory
  size_t first = 0;
  bool unc =
      parsed.drive == 0 && name.size() >= 2 && IsDosSeparator(name[0]) && IsDosSeparator(name[1]);
  if (parsed.drive != 0) {
    // A plain drive's root ends with a separator and a mapped directory has none; JoinPath copes
    // with both.
    auto drive = drives.find(parsed.drive);
    root = drive != drives.end() ? drive->second
                                 : std::wstring{static_cast<wchar_t>(parsed.drive), L':', L'\\'};
  } else if (unc) {
    // \\server\share\...: the share is the root.
    if (parsed.components.size() < 2) {
      r.error = kDosPathNotFound;
      return r;
    }
    root = L"\\\\" + Cp437ToWide(parsed.components[0]) + L"\\" + Cp437ToWide(parsed.components[1]) +
           L"\\";
    // Server and share are used up by the root, so no ".." can remove them: "\\srv\share\a\..\.."
    // ends at "\\srv\share\".
    first = 2;
  } else if (parsed.rooted) {
    root = L"\\";
  }

  std::vector<std::wstring> parts;
  bool last_was_parent = false;
  // Folds ".." in the text without checking that the directory before it exists. Relative
  // "A\..\..\B" drops A, keeps the second ".." and gives "..\B"; under a root the surplus ".." is
  // dropped.
  for (size_t i = first; i < parsed.components.size(); ++i) {
    const std::string& component = parsed.components[i];
    last_was_parent = component == "..";
    if (!last_was_parent) {
      parts.push_back(Cp437ToWide(component));
    } else if (!parts.empty() && parts.back() != L"..") {
      parts.pop_back();
    } else if (root.empty()) {
      // Above the current directory, which Windows resolves.
      parts.push_back(L"..");
    }
    // Never above a root, nor above the directory a drive is mapped to.
  }
  r.names_directory = parts.empty() || last_was_parent;
  r.path = root;
  for (const std::wstring& part : parts) r.path = JoinPath(r.path, part);
  // A relative name folded to nothing, such as "A\..", is the current directory; an empty path
  // would name nothing.
  if (r.path.empty()) r.path = L".";

  // Such a name must lead to an existing directory: a plain file answers kDosPathNotFound. `path`
  // stays filled in beside the error.
  if (EndsWithDot(name)) {
    DWORD attributes = 0;
    DWORD error = 0;
    if (!AttributesOf(r.path, &attributes, &error)) {
      r.error = PathErrorOf(error);
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      r.error = kDosPathNotFound;
    }
  }
  return r;
}

}  // namespace keldrix
