// DOS error numbers, the codes every file-system operation answers with and
// the exit code of the I/O error stop.
#pragma once

namespace keldrix {

enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosDiskReadError = 100,
  kDosDiskWriteError = 101,
  kDosFileNotOpen = 103,
};

}  // namespace keldrix
