// The renumbering (RENUM): the listing's lines numbered 1, 2, 3 in their
// order, each area's FDB files moved to its new number and the listing
// rewritten, so that the import that follows carries every area's record along.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/area_index.h"
#include "formats/area_line.h"
#include "formats/area_record.h"
#include "formats/renum_journal.h"
#include "ops/board.h"
#include "ops/commit.h"
#include "ops/options.h"
#include "util/stop.h"

namespace keldrix {

class Import;

// The row below the stop of a renumbering whose moves have been undone.
inline constexpr std::string_view kRenumberingUndone =
    "- nothing has been changed, the FDB files and the listing are as before";

class Renumbering {
 public:
  Renumbering(Board& board, const Options& options)
      : board_(board),
        options_(options),
        commit_(board, options.make_backups),
        listing_name_(options.listing_name) {}

  // Plans the new numbers, writes the journal, moves the FDB files and
  // rewrites the listing; renumbered() tells whether anything changed and
  // the listing is to be imported. A renumbering that was broken off is
  // finished first.
  void RenumberListing();
  bool renumbered() const { return renumbered_; }
  // Whether this run put in place the new FILES.RA and FILES.RDX of a
  // renumbering broken off while they replaced the old: its areas carry
  // the numbers of old_numbers(), and no import follows.
  bool replacement_finished() const { return replacement_finished_; }
  // The listing: the one named on the command line, or the one of the
  // journal of a renumbering that was broken off.
  const std::string& listing_name() const { return listing_name_; }
  // Whether this run finishes a renumbering that was broken off.
  bool resumed() const { return resumed_; }
  // By new area number: the area's number before the renumbering, 0 for a new area.
  const std::vector<uint16_t>& old_numbers() const { return journal_.old_numbers; }
  // The lines of the renumbered listing as the plan decoded them, each with
  // its new number and its Upld and Move renumbered; empty for a
  // renumbering that was broken off and finished now, whose listing is
  // read anew. Called once.
  std::deque<DecodedAreaLine> TakeRenumberedLines();

  // Records that the new FILES.RA and FILES.RDX are about to replace the old.
  void MarkCommitting();
  // Removes the journal once the import of the renumbered listing is committed.
  void Finish();
  // After an import that stopped with an error message: erases the FDB files
  // it created and its new store, moves every FDB file back, puts the listing
  // back and removes the journal, so that the board is as before the
  // renumbering.
  void Undo(Import& import);
  // After an I/O fault of the moves, of the listing's rewrite, or of the
  // import (`import`, when it has begun) before FILES.RA is replaced: the
  // board is put back as Undo puts it, and the stop answered with a row
  // saying so. Where the undo fails too, the journal is left for the next
  // RENUM, and the row says that.
  IoStop UndoAfterFault(const IoStop& stop, Import* import);

 private:
  bool ResumeJournal();
  void Plan();
  void RefuseAgainstStoredRecords(const AreaIndex& store_index);
  void UndoMoves();
  void UndoVersion2Moves();
  void FinishVersion2Moves();
  void MoveAndRewrite(bool resumed);
  void WriteRenumberedListing();
  void KeepChangedListing(const std::string& work_file);
  void PutListingBack();

  Board& board_;
  const Options& options_;
  // The commit of the import that follows, as far as the renumbering tests
  // it, finishes it after a kill, or gives it up.
  Commit commit_;
  std::string listing_name_;
  std::string base_;
  std::string journal_name_;
  RenumJournal journal_;
  // By position from 1 (lines_[0] the first line): every line as the plan
  // decoded it, for the test of the flag half before anything moves and
  // for the import of the renumbered listing.
  std::deque<DecodedAreaLine> lines_;
  // The listing the plan read is code page 437, not UTF-8 or UTF-16.
  bool cp437_listing_ = false;
  // BoxReplacementOf the listing's header.
  char box_replacement_ = 0;
  bool renumbered_ = false;
  bool resumed_ = false;
  bool replacement_finished_ = false;
};

}  // namespace keldrix
