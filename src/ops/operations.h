// The three jobs of the program over the run state: the export (MAKE), the
// import with its commit (USE), and the renumbering (RENUM).
#pragma once

#include "shell/run.h"

namespace keldrix {

// Writes every record of FILES.RA to the listing ListingName.
void ExportListing(Run& run);
// Builds the new area store "files.tmp" from the listing ListingName.
void ImportListing(Run& run);
// Tests a listing line as the import will, without writing anything: its
// layout and every field; a fault ends the run through FatalError.
void CheckListingLine(const Run& run, std::string line, std::string_view area_num_text);
// Writes "rdx.tmp", reports new IDX files, keeps backups on /B and puts the
// new store and index in the places of FILES.RA and FILES.RDX.
void CommitImport(Run& run);
// Numbers the listing's lines consecutively, moving the FDB files along,
// and asks for the import of the rewritten listing.
void Renumber(Run& run);
// Carries out USE or RENUM on an overlay of the disk, which keeps every
// write in memory, and shows what the run would change.
void PreviewOperations(Run& run);
// Removes the renumbering's journal once the import of its listing is committed.
void FinishRenumbering(Run& run);

}  // namespace keldrix
