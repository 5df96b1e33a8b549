// The renumbering's moves of FDB files: each area's HDR, IDX and TXT file
// goes to a temporary (FDB*.QVR) named by its new number, then every
// temporary gets its final name, so that no area's file is overwritten on the way.
#pragma once

#include <string_view>
#include <vector>

#include "formats/renum_journal.h"
#include "ops/board.h"

namespace keldrix {

// Stops the run while FDB temporaries that no journal accounts for are in
// the file base `base`: they hold the only copy of files some earlier
// renumbering moved, and are never erased.
void RefuseStrayTemporaries(FileSystem& fs, std::string_view base);
// Moves each renumbered area's FDB files to temporaries named by the new
// number, showing each move with `show`. A move found done already (after a
// broken-off run) is only finished.
void MoveToTemporaries(Board& board, std::string_view base, const std::vector<RenumMove>& moves,
                       bool show);
// Gives every FDB temporary its final name: first those of the planned
// moves, one by one, then any other a search still finds, so that a board
// of thousands of areas is not held as a list of names.
void RestoreTemporaries(FileSystem& fs, std::string_view base, const std::vector<RenumMove>& moves);

}  // namespace keldrix
