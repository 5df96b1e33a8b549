// The board lock: one import or renumbering at a time on a board, and no
// export while one runs, through a lock on "keldrix.lck" in RaPath.
#pragma once

#include "shell/run.h"

namespace keldrix {

// The lock file's name in RaPath.
constexpr std::string_view kBoardLockName = "keldrix.lck";

// Takes the board for the run: USE and RENUM hold the lock alone, MAKE and
// a preview share it with other exports. A lock that another run holds stops the run at once
// with a message; it is let go when the run ends, however it ends. MAKE in a
// directory it may not write runs without the lock when there is no lock
// file, and so does a run whose RaPath does not exist (the FILES.RA test says so).
void TakeBoardLock(Run& run);

}  // namespace keldrix
