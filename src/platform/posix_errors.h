// The DOS error number of a failed POSIX call: what errno says, and what
// the call was doing where errno alone does not tell.
#pragma once

#include "platform/dos_error.h"

namespace keldrix {

DosError DosErrorOf(int error, Doing doing);

// The error of a directory on the way: a missing one is "path not found".
DosError PathErrorOf(int error);

}  // namespace keldrix
