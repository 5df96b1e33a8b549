// The preview (/P) of USE and RENUM: the run is carried out on an overlay of
// the disk with a console nobody sees; this shows what it would change.
#pragma once

#include <string>

#include "ops/board.h"
#include "ops/options.h"
#include "platform/overlay_file_system.h"

namespace keldrix {

// Shows on `board`'s console what the run carried out on `overlay` over
// `trial` would change on `board`'s disk: FILES.RA area by area and field
// by field, then the other files. `renumbered_listing` is the listing RENUM
// renumbered, empty when it changed no numbers.
void WritePreviewReport(Board& board, OverlayFileSystem& overlay, const Board& trial,
                        const Options& options, const std::string& renumbered_listing);

}  // namespace keldrix
