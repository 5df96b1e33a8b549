// The temporaries ("*.kx~") that a stopped run of this program left beside
// the files it replaces, removed by a run that holds the board alone.
#pragma once

#include <string>

#include "ops/board.h"

namespace keldrix {

// Erases the temporaries of this program's names that a stopped run left: in
// RaPath every "*.kx~", beside the listing and in the current directory those
// of the listing, its backup and the work file of RENUM, a row telling each.
// Only a run that holds the board alone calls it (and the trial of a
// preview, on its overlay), so no other run of this board writes one of
// them; one that cannot be erased (another program holds it open) is left.
// The FDB subdirectories' are left to EraseStaleFdbTemporaries: their reads
// begin here and go on meanwhile.
void EraseStaleTemporaries(Board& board, const std::string& listing_name);

// Erases every "*.kx~" of the FDB subdirectories, once the run that called
// EraseStaleTemporaries needs what their reads found, a row telling each; a
// later call, or one without it, does nothing.
void EraseStaleFdbTemporaries(Board& board);

// The row of a file a stopped run left that this run has erased, as CHECK /F
// tells it: "- C:\RA\files.tmp has been erased".
std::string ErasedLeftoverRow(const std::string& name);
void TellErasedLeftover(Board& board, const std::string& name);

}  // namespace keldrix
