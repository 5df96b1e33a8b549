// The temporaries ("*.kx~") that a stopped run of this program left beside
// the files it replaces, removed by a run that holds the board alone.
#pragma once

#include <string>

#include "ops/board.h"

namespace keldrix {

// Erases the temporaries of this program's names that a stopped run left: in
// RaPath every "*.kx~", beside the listing and in the current directory those
// of the listing, its backup and the work file of RENUM. Only a run that
// holds the board alone calls it, so no other run of this board writes one of
// them; one that cannot be erased (another program holds it open) is left.
// The FDB subdirectories' are left to EraseStaleFdbTemporaries: their reads
// begin here and go on meanwhile.
void EraseStaleTemporaries(Board& board, const std::string& listing_name);

// Erases every "*.kx~" of the FDB subdirectories, once the run that called
// EraseStaleTemporaries needs what their reads found; a later call, or one
// without it, does nothing.
void EraseStaleFdbTemporaries(Board& board);

}  // namespace keldrix
