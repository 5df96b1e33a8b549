// The renumbering's moves of FDB files, planned so that each file moves once,
// to a name that is free when it moves: a chain of areas moves from its free
// end back; a cycle (areas that take each other's numbers) sends one file to
// a temporary (FDB*.QVR, named by its new number), moves the others, and
// gives the temporary its final name last.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/renum_journal.h"
#include "ops/board.h"

namespace keldrix {

// One area's FDB files moved from the names of one number to those of another.
struct FdbMove {
  uint16_t from = 0;
  uint16_t to = 0;
  // The files leave, or go to, the temporaries named by the number.
  bool from_temporary = false;
  bool to_temporary = false;
  // The kinds the area has: bit k for kFdbKinds[k].
  uint8_t kinds = 0;
  // The rows "renaming #a to #b" shown with the move: rows_begin to rows_end of the plan.
  uint32_t rows_begin = 0;
  uint32_t rows_end = 0;
};

// The moves of a journal's plan, in the order they are made. Which of them
// are made is told by the stage and the disk: every move carries files the
// area had, so where its source stands and its target is free it is still
// to be made, and the other way round it was made.
struct FdbMovePlan {
  // Stage M: the chains, then the first file of each cycle to its temporary.
  std::vector<FdbMove> moving;
  // Stage R: the rest of each cycle, its temporary last.
  std::vector<FdbMove> closing;
  std::vector<RenumMove> rows;
};

FdbMovePlan PlanFdbMoves(const RenumJournal& journal);

enum class MoveWay {
  // Forward over moves none of which is made yet: no file is looked at first.
  kFirst,
  kForward,
  kBack,
};

// Makes `moves` in their order, or takes them back in the reverse order,
// passing over each file moved already (or never moved), so that a walk
// broken off is finished by walking again. Shows the rows of the moves
// when `show`.
void WalkFdbMoves(Board& board, std::string_view base, const FdbMovePlan& plan,
                  const std::vector<FdbMove>& moves, MoveWay way, bool show);

// Stops the run while FDB temporaries that no journal accounts for are in
// the file base `base`: they hold the only copy of files some earlier
// renumbering moved, and are never erased.
void RefuseStrayTemporaries(FileSystem& fs, std::string_view base);

// For a journal of version 2, whose plan moved every file through a
// temporary: moves each renumbered area's FDB files to temporaries named by
// the new number, showing each move with `show`. A move found done already
// (after a broken-off run) is only finished.
void MoveToTemporaries(Board& board, std::string_view base, const std::vector<RenumMove>& moves,
                       bool show);
// Gives every FDB temporary its final name: first those of the planned
// moves, one by one, then any other a search still finds, so that a board
// of thousands of areas is not held as a list of names.
void RestoreTemporaries(FileSystem& fs, std::string_view base, const std::vector<RenumMove>& moves);

}  // namespace keldrix
