// Why a file of the board cannot be opened, said so that the sysop can set
// it right: the second row below "... is not available!" and below a runtime error.
#pragma once

#include <string>
#include <string_view>

#include "shell/run.h"
#include "util/stop.h"

namespace keldrix {

// The reason `name` (shown as `shown`, e.g. "FILES.RA") could not be opened
// with `error`: RA not set, the drive not mapped, the directory missing, no
// permission, or no such file.
std::string UnavailableReason(const Run& run, std::string_view name, std::string_view shown,
                              DosError error);

// The row below a runtime error: the name's drive is not mapped, its
// directory may not be searched or (for a name the command makes) written,
// or FILES.RA, FILES.RDX or CONFIG.RA may not be read or written; empty otherwise.
std::string RuntimeErrorReason(const Run& run, const IoStop& stop);

}  // namespace keldrix
