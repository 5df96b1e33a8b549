// The DOS error number of a failed Windows call: what GetLastError() says,
// and what the call was doing where the error alone does not tell.
#pragma once

#include "platform/dos_error.h"

namespace keldrix {

// `error` is a Windows error (a DWORD).
DosError DosErrorOf(unsigned long error, Doing doing);

// The error of a directory on the way: a missing one is "path not found".
DosError PathErrorOf(unsigned long error);

}  // namespace keldrix
