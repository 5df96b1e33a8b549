// The journal a renumbering keeps beside the FDB files until the import of
// the renumbered listing is committed: how far it got, the plan of old area
// numbers by new number, and the listing the plan was made from, byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "util/file.h"

namespace keldrix {

class KnownDirectories;

// How far a renumbering got; each stage begins when the one before it is done.
enum class RenumStage : char {
  // The FDB files of chains move to their new names; the first file of each
  // cycle goes to a temporary (FDB*.QVR) named by its new number.
  kMoving = 'M',
  // The cycles are closed, their temporaries given their final names; the
  // listing is rewritten.
  kRestoring = 'R',
  kCommitting = 'C',     // the new FILES.RA and FILES.RDX are written, they replace the old
  kUndoing = 'U',        // the cycles are opened again, back to their temporaries
  kUndoRestoring = 'V',  // every moved file goes back to its old name, the listing too
};

// The version of the journal this program writes: 3. A journal of version 2
// (an earlier KELDRIX) moved every FDB file to a temporary named by its new
// number in stage M, gave the temporaries their final names in stage R, and
// went the same way back in stages U and V.
inline constexpr int kRenumJournalVersion = 3;

struct RenumMove {
  uint16_t old_number;
  uint16_t new_number;
};

struct RenumJournal {
  int version = kRenumJournalVersion;
  RenumStage stage = RenumStage::kMoving;
  std::string listing_name;
  // By line position from 1 (index 0 unused): the area's number before the
  // renumbering, 0 for a new area.
  std::vector<uint16_t> old_numbers;
  // By line position, as old_numbers: the FDB files the line's area had when
  // the journal was written, bit k for kFdbKinds[k]; 0 for a line that moves
  // nothing. Empty in a journal of version 2, which does not record them.
  std::vector<uint8_t> fdb_kinds;
  // Where the listing's bytes begin in the journal file, and how many.
  uint64_t listing_offset = 0;
  uint64_t listing_size = 0;

  // The FDB moves of the plan: every line whose old number is not 0 and
  // not its position.
  std::vector<RenumMove> Moves() const;
};

// FileBasePath + "KELDRIX.JNL".
std::string RenumJournalName(std::string_view file_base_path);

// The FDB kinds of every moving line's area (fdb_kinds), as the file base
// `base` holds them, tested through `known`.
void LookUpFdbKinds(KnownDirectories& known, std::string_view base, RenumJournal& journal);
// Writes the journal with a copy of the listing file, whole and flushed,
// before the first FDB file is moved. FDB kinds not given (fdb_kinds empty)
// are looked up beside the journal, the file base it is named in.
void WriteRenumJournal(FileSystem& fs, std::string_view name, RenumJournal& journal);
// Puts a journal of this program's version, with `journal`'s stage, plan and
// FDB kinds and the copy of the listing the journal `name` holds, in the
// place of that journal, flushed: at every moment one of the two stands whole.
void RewriteRenumJournal(FileSystem& fs, std::string_view name, RenumJournal& journal);
// Records the stage reached, flushed, in the journal's one stage byte.
void MarkRenumStage(FileSystem& fs, std::string_view name, RenumStage stage);
// What a journal file holds.
enum class JournalRead {
  kWhole,
  // The beginning of a journal this program was writing when the run
  // stopped: no FDB file had been moved yet.
  kCutShort,
  // Anything else: no journal of this program, or one damaged afterwards.
  kDamaged,
};

// Reads a journal and tells whether it is whole.
JournalRead ReadRenumJournal(FileSystem& fs, std::string_view name, RenumJournal* journal);
// Stops the run at a journal that is no whole journal nor one cut short
// while being written: the FDB files may be half renumbered.
[[noreturn]] void RefuseDamagedJournal(std::string_view name);
// The journal file positioned at the first byte of its listing.
File OpenJournalListing(FileSystem& fs, std::string_view name, const RenumJournal& journal);

}  // namespace keldrix
