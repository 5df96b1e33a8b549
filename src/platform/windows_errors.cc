/*
 * Folds the many Windows error codes into a few DOS ones, mostly by the code alone. What the call
 * was doing decides just for codes without a case, and PathErrorOf changes a single answer before
 * handing the rest on.
 */
#include "platform/windows_errors.h"

#include <windows.h>

namespace keldrix {

// Call it after a failure: ERROR_SUCCESS has no case, so 0 with Doing::kLookUp answers
// kDosAccessDenied.
DosError DosErrorOf(unsigned long error, Doing doing) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kDosFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
      return kDosPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kDosTooManyOpenFiles;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kDosSharingViolation;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_DIR_NOT_EMPTY:
    case ERROR_CANNOT_MAKE:
    case ERROR_PRIVILEGE_NOT_HELD:
      return kDosAccessDenied;
    case ERROR_HANDLE_EOF:
    case ERROR_READ_FAULT:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
      return kDosDiskReadError;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_WRITE_FAULT:
    case ERROR_FILE_TOO_LARGE:
      return kDosDiskWriteError;
    case ERROR_INVALID_HANDLE:
      return kDosFileNotOpen;
    default:
      // ERROR_GEN_FAILURE, for one, ends here: a disk read error under kRead, a disk write error
      // under kWrite, otherwise access denied.
      switch (doing) {
        case Doing::kRead:
          return kDosDiskReadError;
        case Doing::kWrite:
          return kDosDiskWriteError;
        default:
          return kDosAccessDenied;
      }
  }
}

DosError PathErrorOf(unsigned long error) {
  // With kLookUp, an unlisted error becomes kDosAccessDenied.
  return error == ERROR_FILE_NOT_FOUND ? kDosPathNotFound : DosErrorOf(error, Doing::kLookUp);
}

}  // namespace keldrix
