/*
 * Checks how a POSIX errno is turned into a DOS error number. One test runs a table pairing each
 * errno with the operation under way; the other covers the variant that is given the errno alone.
 */
#include "platform/posix_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace keldrix {
namespace {

struct ErrorCase {
  int error;
  Doing doing;
  DosError expected;
};

TEST(DosErrorOf, TellsTheFailureOfACallByWhatItWasDoing) {
  // The operation can decide the result: EOVERFLOW is expected as a disk write error under kWrite
  // but as access denied under kRead.
  const ErrorCase cases[] = {
      {ENOENT, Doing::kLookUp, kDosFileNotFound},
      {ENOTDIR, Doing::kLookUp, kDosPathNotFound},
      {ELOOP, Doing::kChange, kDosPathNotFound},
      {EMFILE, Doing::kLookUp, kDosTooManyOpenFiles},
      {EACCES, Doing::kRead, kDosAccessDenied},
      {EROFS, Doing::kWrite, kDosAccessDenied},
      {EXDEV, Doing::kChange, kDosAccessDenied},
      {ENOSPC, Doing::kWrite, kDosDiskWriteError},
      {EDQUOT, Doing::kChange, kDosDiskWriteError},
      // A failing disk: the read or the write the call was making.
      {EIO, Doing::kRead, kDosDiskReadError},
      {EIO, Doing::kLookUp, kDosDiskReadError},
      {EIO, Doing::kWrite, kDosDiskWriteError},
      {EIO, Doing::kChange, kDosDiskWriteError},
      // An errno with no DOS meaning of its own.
      {EOVERFLOW, Doing::kWrite, kDosDiskWriteError},
      {EOVERFLOW, Doing::kRead, kDosAccessDenied},
  };
  for (const ErrorCase& c : cases) {
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the message tells which row
    // failed.
    EXPECT_EQ(DosErrorOf(c.error, c.doing), c.expected)
        << "errno " << c.error << " doing " << static_cast<int>(c.doing);
  }
}

TEST(PathErrorOf, TakesAMissingDirectoryOnTheWayAsPathNotFound) {
  // The table above expects kDosFileNotFound for ENOENT under kLookUp; here the same errno means a
  // missing directory.
  EXPECT_EQ(PathErrorOf(ENOENT), kDosPathNotFound);
  EXPECT_EQ(PathErrorOf(ENOTDIR), kDosPathNotFound);
  EXPECT_EQ(PathErrorOf(EACCES), kDosAccessDenied);
  EXPECT_EQ(PathErrorOf(EIO), kDosDiskReadError);
}

}  // namespace
}  // namespace keldrix
