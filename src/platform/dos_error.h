// DOS error numbers, the codes every file-system operation answers with and
// the exit code of the I/O error stop.
#pragma once

namespace keldrix {

enum DosError : int {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  // The file is open in another program that does not share it as asked
  // (a sharing or lock violation on Windows). DOS answered such a call with
  // access denied, and the I/O error stop shows and exits with that number;
  // its own row names the file as held.
  kDosSharingViolation = 32,
  kDosLockViolation = 33,
  kDosDiskReadError = 100,
  kDosDiskWriteError = 101,
  kDosFileNotOpen = 103,
  // Not a DOS number: a name that matches two or more files on a host that
  // tells letter case apart. It never reaches the I/O error stop; the run
  // stops with a message that names the files.
  kDosAmbiguousName = 200,
};

// The number the I/O error stop shows for `error` and exits with.
constexpr int ShownDosNumber(DosError error) {
  return error == kDosSharingViolation ? kDosAccessDenied : error;
}

// What a failing host call was doing, for the choice of the DOS number
// where the host's error alone does not tell.
enum class Doing {
  kLookUp,  // finding or inspecting a name
  kChange,  // creating, removing or renaming a name, changing its mode or attributes
  kRead,
  kWrite,
};

}  // namespace keldrix
