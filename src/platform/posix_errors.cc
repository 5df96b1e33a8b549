/*
 * Maps errno values to DOS error numbers through a fixed table; what the call was doing decides
 * just for EIO and for values not listed.
 */
#include "platform/posix_errors.h"

#include <cerrno>

namespace keldrix {

DosError DosErrorOf(int error, Doing doing) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
    case ENOTEMPTY:
    case EXDEV:
      return kDosAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDosDiskWriteError;
    case EIO:
      // A kChange that meets EIO counts as a write error, while with an unlisted errno it falls to
      // the default below and is access denied.
      return doing == Doing::kRead || doing == Doing::kLookUp ? kDosDiskReadError
                                                              : kDosDiskWriteError;
    default:
      return doing == Doing::kWrite ? kDosDiskWriteError : kDosAccessDenied;
  }
}

DosError PathErrorOf(int error) {
  return error == ENOENT ? kDosPathNotFound : DosErrorOf(error, Doing::kLookUp);
}

}  // namespace keldrix
