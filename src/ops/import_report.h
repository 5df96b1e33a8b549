// What an import reports once its new store is written, below its
// "building area #n" row.
#pragma once

#include <string>

#include "ops/board.h"

namespace keldrix {

class Import;

// Ends the row with ", finished..", then lists the areas that received a
// new IDX file, the rows of directories DOS cannot reach, and in light red
// what changed that the sysop may not have meant: FILES.RA against
// `new_store`, the directories and FDB files the import made. Those rows
// are left out without `unmeant_rows` (the preview's trial, whose own
// report shows every change).
void ReportImport(Board& board, const Import& import, const std::string& new_store,
                  bool unmeant_rows = true);

}  // namespace keldrix
