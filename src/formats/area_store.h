// FILES.RA as a plain sequence of 168-byte area records and FILES.RDX as a
// sequence of 16-bit words, both read and written through checked files.
#pragma once

#include <cstdint>

#include "formats/area_record.h"
#include "util/file.h"

namespace keldrix {

// True when the read position has reached the length of the store; a store
// ending in a partial record is not at its end before that record.
bool AtEndOfStore(File& store);
// Reads the next record whole; a partial record is a disk read error (100).
void ReadAreaRecord(File& store, AreaRecord& record);
void WriteAreaRecord(File& store, const AreaRecord& record);
// Writes FILES.RDX for a store of `area_count` records: the words 1 to
// `area_count`, the position of each area in FILES.RA.
void WriteIndex(File& index, uint16_t area_count);

}  // namespace keldrix
