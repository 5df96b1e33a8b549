// The temporaries ("*.kx~") that a stopped run of this program left beside
// the files it replaces, removed by a run that holds the board alone.
#pragma once

#include <string>

#include "ops/board.h"

namespace keldrix {

// Erases the temporaries of this program's names that a stopped run left: in
// RaPath and the FDB subdirectories every "*.kx~", beside the listing and in
// the current directory those of the listing, its backup and the work file
// of RENUM. Only a run that holds the board alone calls it, so no other run
// of this board writes one of them; one that cannot be erased (another
// program holds it open) is left.
void EraseStaleTemporaries(Board& board, const std::string& listing_name);

}  // namespace keldrix
