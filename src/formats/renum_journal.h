// The journal a renumbering keeps beside the FDB files while it moves them:
// the listing, the planned moves from old to new numbers, and how far it got.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace keldrix {

struct RenumMove {
  uint16_t old_number;
  uint16_t new_number;
};

struct RenumJournal {
  std::string listing_name;
  std::vector<RenumMove> moves;
  // Every move to an FDB temporary is done; the temporaries get their final names next.
  bool restoring = false;
};

// FileBasePath + "KELDRIX.JNL".
std::string RenumJournalName(std::string_view file_base_path);

// Writes the journal whole and flushes it before the first file is moved.
void WriteRenumJournal(FileSystem& fs, std::string_view name, const RenumJournal& journal);
// Records that every move to an FDB temporary is done.
void MarkRenumRestoring(FileSystem& fs, std::string_view name);
// Reads a journal; false when it is not one this program wrote whole.
bool ReadRenumJournal(FileSystem& fs, std::string_view name, RenumJournal* journal);

}  // namespace keldrix
