/*
 * Renames the FDB files of renumbered areas without overwriting one that has yet to move.
 * PlanFdbMoves orders the renames into two lists, and WalkFdbMoves makes one list or takes it
 * back, reading from the disk which moves remain. The moving list goes before the closing list, as
 * each cycle's closing moves start at the name its opening move freed. The other route runs
 * MoveToTemporaries to its end and then RestoreTemporaries, so that every file passes through a
 * temporary.
 */
#include "ops/fdb_moves.h"

#include <string>
#include <utility>

#include "formats/fdb_names.h"
#include "util/file_ops.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

// Spells in `name`, reusing its room, the FDB file of `kind` in `directory`
// (as FdbDirectoriesOf gives it) for `number`, or its temporary: the same
// leaf with the extension QVR.
void SpellName(std::string* name, const std::string& directory, std::string_view kind,
               uint16_t number, bool temporary) {
  name->assign(directory);
  *name += FdbFileLeaf(temporary ? std::string_view("QVR") : kind, LongToStr(number));
}

}  // namespace

// The index into `old_numbers` is the new number and the value the old one. No two moving
// positions may share an old number: following p to old[p] would otherwise run into a loop that
// never comes back to its start.
FdbMovePlan PlanFdbMoves(const RenumJournal& journal) {
  const std::vector<uint16_t>& old = journal.old_numbers;
  // An old number of 0 moves nothing. A position past the end of the list does not move either,
  // which ends a chain whose last freed number lies beyond the list.
  auto moves_at = [&](size_t position) {
    return position < old.size() && old[position] != 0 && old[position] != position;
  };
  auto kinds_at = [&](size_t position) {
    return position < journal.fdb_kinds.size() ? journal.fdb_kinds[position] : uint8_t{0};
  };
  // By number: whether a line's files leave its names.
  std::vector<bool> left(0x10000);
  for (size_t p = 1; p < old.size(); ++p) {
    if (moves_at(p)) left[old[p]] = true;
  }
  std::vector<bool> planned(old.size());
  FdbMovePlan plan;
  auto add = [&](std::vector<FdbMove>& list, FdbMove move) {
    move.kinds = kinds_at(move.to);
    list.push_back(move);
  };
  auto add_row = [&](size_t position) {
    plan.rows.push_back({old[position], static_cast<uint16_t>(position)});
    planned[position] = true;
  };
  // A chain ends at a number no line's files leave: its last area moves
  // there first, then the one before it into the names that freed, and so on.
  for (size_t end = 1; end < old.size(); ++end) {
    // With old[2] = 3, old[3] = 5 and no position 5, the walk starts at 2, which no files leave:
    // it plans 3 to 2, then 5 to 3, and stops at 5.
    if (!moves_at(end) || left[end]) continue;
    for (size_t p = end; moves_at(p); p = old[p]) {
      uint32_t row = static_cast<uint32_t>(plan.rows.size());
      add_row(p);
      add(plan.moving, {old[p], static_cast<uint16_t>(p), false, false, 0, row, row + 1});
    }
  }
  // What is left are cycles, each met first at its smallest new number.
  for (size_t first = 1; first < old.size(); ++first) {
    if (!moves_at(first) || planned[first]) continue;
    uint16_t number = static_cast<uint16_t>(first);
    uint32_t rows_begin = static_cast<uint32_t>(plan.rows.size());
    add_row(first);
    // With old[1] = 2, old[2] = 3 and old[3] = 1, the opening sends 2 to the temporary of 1. The
    // closing list then holds 3 to 2, 1 to 3, and last the temporary to 1.
    for (size_t p = old[first]; p != first; p = old[p]) {
      add_row(p);
      add(plan.closing, {old[p], static_cast<uint16_t>(p), false, false, 0, 0, 0});
    }
    // The opening move carries the rows of the whole cycle, so the closing moves have empty row
    // ranges and a walk over them shows nothing.
    FdbMove opening = {
        old[first], number, false, true, 0, rows_begin, static_cast<uint32_t>(plan.rows.size())};
    add(plan.moving, opening);
    FdbMove closing = {number, number, true, false, 0, 0, 0};
    add(plan.closing, closing);
  }
  return plan;
}

void WalkFdbMoves(Board& board, std::string_view base, const FdbMovePlan& plan,
                  const std::vector<FdbMove>& moves, MoveWay way, bool show) {
  bool forward = way != MoveWay::kBack;
  FdbDirectories directories = FdbDirectoriesOf(base);
  std::string from, to;
  for (size_t i = 0; i < moves.size(); ++i) {
    // Going back needs the reverse order: the last move made vacates the name that the one before
    // it must return to.
    const FdbMove& move = moves[forward ? i : moves.size() - 1 - i];
    for (uint32_t r = move.rows_begin; show && r < move.rows_end; ++r) {
      WriteLine(board.console, "renaming #" + LongToStr(plan.rows[r].old_number) + " to #" +
                                   LongToStr(plan.rows[r].new_number));
    }
    for (size_t k = 0; k < kFdbKinds.size(); ++k) {
      if ((move.kinds & (1u << k)) == 0) continue;
      SpellName(&from, directories[k], kFdbKinds[k], move.from, move.from_temporary);
      SpellName(&to, directories[k], kFdbKinds[k], move.to, move.to_temporary);
      if (!forward) from.swap(to);
      // The moves before it are made (or those after it taken back): its
      // target is free unless it is made, its source there unless it was.
      if (way == MoveWay::kFirst || (FileExists(board.fs, from) && !FileExists(board.fs, to))) {
        RenameOrStop(board.fs, from, to);
      }
    }
  }
}

void RefuseStrayTemporaries(FileSystem& fs, std::string_view base) {
  for (std::string_view kind : kFdbKinds) {
    std::vector<std::string> names;
    DosError error = fs.Find(FdbTempPattern(base, kind), kAttrAny, &names);
    // A file base directory that does not exist holds no temporaries, so that error lets the run
    // go on.
    if (error != kDosOk && error != kDosPathNotFound) {
      StopOnIoError(error, "find", FdbTempPattern(base, kind));
    }
    if (!names.empty()) {
      FatalError(FdbDirectory(base, kind) + names.front() +
                     " is left from a renumbering that was broken off: give each FDB*.QVR in " +
                     FdbDirectory(base, kind) + " its ." + std::string(kind) +
                     " name again or move it away, then run RENUM again!",
                 std::string(kRunCheckRow));
    }
  }
}

// Must not run again once RestoreTemporaries has begun: a final name given there can equal the old
// number of another move, and its new files would be taken for a source.
void MoveToTemporaries(Board& board, std::string_view base, const std::vector<RenumMove>& moves,
                       bool show) {
  for (const RenumMove& move : moves) {
    std::string old_text = LongToStr(move.old_number);
    std::string new_text = LongToStr(move.new_number);
    if (show) WriteLine(board.console, "renaming #" + old_text + " to #" + new_text);
    for (std::string_view kind : kFdbKinds) {
      std::string source = FdbFileName(base, kind, old_text);
      if (!FileExists(board.fs, source)) continue;
      std::string temp = FdbTempName(base, kind, new_text);
      // A temporary already standing counts as the moved file, and the source still beside it is
      // erased.
      if (FileExists(board.fs, temp)) {
        EraseFile(board.fs, source);
      } else {
        MoveFile(board.fs, source, temp);
      }
    }
  }
}

void RestoreTemporaries(FileSystem& fs, std::string_view base,
                        const std::vector<RenumMove>& moves) {
  // A temporary not found here was given its final name by an earlier run or never existed, so
  // repeating the loop does no harm.
  for (const RenumMove& move : moves) {
    std::string number = LongToStr(move.new_number);
    for (std::string_view kind : kFdbKinds) {
      std::string temp = FdbTempName(base, kind, number);
      if (FileExists(fs, temp)) MoveFile(fs, temp, FdbFileName(base, kind, number));
    }
  }
  for (std::string_view kind : kFdbKinds) {
    std::vector<std::string> names;
    DosError error = fs.Find(FdbTempPattern(base, kind), kAttrAny, &names);
    if (error != kDosOk) StopOnIoError(error, "find", FdbTempPattern(base, kind));
    std::string directory = FdbDirectory(base, kind);
    for (const std::string& name : names) {
      MoveFile(fs, directory + name, directory + FdbFinalNameOfTemp(name, kind));
    }
  }
}

}  // namespace keldrix
