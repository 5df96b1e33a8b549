// The preview (/P) of USE and RENUM: the run is carried out on an overlay of
// the disk with a console nobody sees; this shows what it would change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ops/board.h"
#include "ops/options.h"
#include "platform/overlay_file_system.h"

namespace keldrix {

// Shows on `board`'s console what the run carried out on `overlay` over
// `trial` would change on `board`'s disk: FILES.RA area by area and field
// by field, then the other files. `renumbered_from` holds, by line, the
// number each area had before RENUM renumbered it, as the run's journal
// holds them; empty when no numbers changed. `resumed_listing` names the
// listing of a renumbering that was broken off, which the run finishes
// instead of renumbering the listing as it stands; empty when none was.
void WritePreviewReport(Board& board, OverlayFileSystem& overlay, const Board& trial,
                        const Options& options, const std::vector<uint16_t>& renumbered_from,
                        const std::string& resumed_listing);

}  // namespace keldrix
