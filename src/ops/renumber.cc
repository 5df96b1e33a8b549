// The renumbering (RENUM): the listing's lines numbered 1, 2, 3 in their
// order, every renumbered area's FDB files moved to its new number, the
// listing rewritten and then imported. A journal beside the FDB files lets
// a renumbering that was broken off be finished by the next RENUM.
#include <optional>
#include <vector>

#include "formats/fdb_names.h"
#include "formats/listing_file.h"
#include "formats/listing_layout.h"
#include "formats/renum_journal.h"
#include "ops/operations.h"
#include "util/file_ops.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr std::string_view kWorkFile = "keldrix.new";
constexpr uint32_t kMaxRenumberedAreas = 9999;

std::string FdbDirectory(std::string_view base, std::string_view kind) {
  return std::string(base) + std::string(kind) + "\\";
}

ListingReader OpenListing(Run& run) {
  File file;
  if (File::TryOpen(run.fs, run.listing_name, OpenMode::kReadOnly, &file) != kDosOk) {
    FatalError("either " + run.listing_name + " disappeared, or you made a typo!");
  }
  return ListingReader(std::move(file));
}

// FDB temporaries that no journal accounts for hold the only copy of files
// that some earlier renumbering moved; they are never erased.
void RefuseStrayTemporaries(Run& run, std::string_view base) {
  for (std::string_view kind : kFdbKinds) {
    std::vector<std::string> names;
    int error = run.fs.Find(FdbTempPattern(base, kind), kAttrAny, &names);
    if (error != kDosOk && error != kDosPathNotFound) {
      StopOnIoError(error, "find", FdbTempPattern(base, kind));
    }
    if (!names.empty()) {
      FatalError(FdbDirectory(base, kind) + names.front() +
                 " is left from a renumbering that was broken off: give each FDB*.QVR in " +
                 FdbDirectory(base, kind) + " its ." + std::string(kind) +
                 " name again or move it away, then run RENUM again!");
    }
  }
}

void RefuseWorkFileAsListing(Run& run) {
  if (NamesSameFile(run.fs, run.listing_name, kWorkFile)) {
    FatalError(run.listing_name +
               " is the work file of RENUM, please give the listing another name!");
  }
}

// Reads the whole listing once before anything is moved: every line's
// number must be readable and the new numbers must fit the A# column. A
// line the import would refuse is refused here already, so that no FDB
// file is moved for a listing that cannot be imported.
RenumJournal PlanMoves(Run& run) {
  RenumJournal journal;
  journal.listing_name = run.listing_name;
  ListingReader listing = OpenListing(run);
  uint32_t position = 0;
  std::optional<FatalStop> refused;
  while (!listing.AtEnd()) {
    run.line_buf = listing.ReadLine();
    if (++position > kMaxRenumberedAreas) {
      FatalError(run.listing_name + " holds more than 9999 areas, RENUM numbers at most 9999!");
    }
    uint16_t old_number = ParseField(run.line_buf, 1, 4);
    if (old_number != position) {
      journal.moves.push_back({old_number, static_cast<uint16_t>(position)});
    }
    if (refused) continue;
    try {
      CheckListingLine(run, run.line_buf, LongToStr(old_number));
    } catch (const FatalStop& stop) {
      refused = stop;
    }
  }
  listing.Close();
  // A listing with nothing to renumber is not imported, whatever its lines hold.
  if (refused && !journal.moves.empty()) throw *refused;
  return journal;
}

// A new number whose FDB files belong to no line would have them overwritten.
void RefuseOverwritingFdbFiles(Run& run, std::string_view base, const RenumJournal& journal) {
  std::vector<bool> moved_away(0x10000);
  for (const RenumMove& move : journal.moves) moved_away[move.old_number] = true;
  std::vector<bool> taken(0x10000);
  for (const RenumMove& move : journal.moves) {
    if (taken[move.old_number]) continue;
    taken[move.old_number] = true;
    if (moved_away[move.new_number]) continue;
    for (std::string_view kind : kFdbKinds) {
      std::string target = FdbFileName(base, kind, LongToStr(move.new_number));
      if (FileExists(run.fs, FdbFileName(base, kind, LongToStr(move.old_number))) &&
          FileExists(run.fs, target)) {
        FatalError(target + " belongs to no line of " + run.listing_name +
                   " and would be overwritten, please move it away first!");
      }
    }
  }
}

// Moves each renumbered area's FDB files to temporaries named by the new
// number. A move found done already (after a broken-off run) is only finished.
void MoveToTemporaries(Run& run, std::string_view base, const RenumJournal& journal) {
  for (const RenumMove& move : journal.moves) {
    run.area_num_text = LongToStr(move.old_number);
    run.new_num_text = LongToStr(move.new_number);
    WriteLine(run.console, "renaming #" + run.area_num_text + " to #" + run.new_num_text);
    for (std::string_view kind : kFdbKinds) {
      std::string source = FdbFileName(base, kind, run.area_num_text);
      if (!FileExists(run.fs, source)) continue;
      std::string temp = FdbTempName(base, kind, run.new_num_text);
      if (FileExists(run.fs, temp)) {
        EraseFile(run.fs, source);
      } else {
        MoveFile(run.fs, source, temp);
      }
    }
  }
}

// Gives every FDB temporary its final name: first those of the planned
// moves, one by one, then any other a search still finds, so that a board
// of thousands of areas is not held as a list of names.
void RestoreTemporaries(Run& run, std::string_view base, const RenumJournal& journal) {
  for (const RenumMove& move : journal.moves) {
    std::string number = LongToStr(move.new_number);
    for (std::string_view kind : kFdbKinds) {
      std::string temp = FdbTempName(base, kind, number);
      if (FileExists(run.fs, temp)) MoveFile(run.fs, temp, FdbFileName(base, kind, number));
    }
  }
  for (std::string_view kind : kFdbKinds) {
    std::vector<std::string> names;
    int error = run.fs.Find(FdbTempPattern(base, kind), kAttrAny, &names);
    if (error != kDosOk) StopOnIoError(error, "find", FdbTempPattern(base, kind));
    std::string directory = FdbDirectory(base, kind);
    for (const std::string& name : names) {
      MoveFile(run.fs, directory + name, directory + FdbFinalNameOfTemp(name, kind));
    }
  }
}

// Whether every line already carries its position as its number: the
// listing has been rewritten by the renumbering that is being finished.
bool ListingIsConsecutive(Run& run) {
  ListingReader listing = OpenListing(run);
  uint32_t position = 0;
  bool consecutive = true;
  while (!listing.AtEnd() && consecutive) {
    run.line_buf = listing.ReadLine();
    consecutive = ParseField(run.line_buf, 1, 4) == ++position;
  }
  listing.Close();
  return consecutive;
}

// Writes the listing with every line numbered by its position to the work
// file, then moves the work file over the listing. Only the first four
// columns change: the rest of each line is copied as it stands, in the
// listing's own encoding.
void RewriteListing(Run& run) {
  File work_file = File::Open(run.fs, kWorkFile, OpenMode::kCreate);
  ListingReader listing = OpenListing(run);
  ListingWriter work(std::move(work_file), listing.encoding());
  work.WriteAsRead(listing.header());
  run.area_count = 0;
  while (!listing.AtEnd()) {
    listing.ReadLine();
    ++run.area_count;
    run.new_num_text = LongToStr(run.area_count).substr(0, 4);
    std::string line = run.new_num_text;
    line.append(4 - run.new_num_text.size(), ' ');
    line += listing.AsRead(5);
    work.WriteAsRead(line);
  }
  listing.Close();
  work.Close();
  MoveFile(run.fs, kWorkFile, run.listing_name);
}

bool ResumeJournal(Run& run, const std::string& journal_name, RenumJournal* journal) {
  if (!FileExists(run.fs, journal_name)) return false;
  if (!ReadRenumJournal(run.fs, journal_name, journal)) {
    // A journal cut short was being written when the run stopped: nothing
    // had been moved yet.
    EraseFile(run.fs, journal_name);
    return false;
  }
  run.listing_name = journal->listing_name;
  WriteLine(run.console,
            "- finishing the renumbering of " + run.listing_name + " that was broken off");
  return true;
}

}  // namespace

void Renumber(Run& run) {
  std::string base = AddBackslash(run.config.FileBasePath());
  run.config.SetFileBasePath(base);
  std::string journal_name = RenumJournalName(base);
  RenumJournal journal;
  if (!ResumeJournal(run, journal_name, &journal)) {
    RefuseStrayTemporaries(run, base);
    RefuseWorkFileAsListing(run);
    journal = PlanMoves(run);
    if (journal.moves.empty()) {
      WriteLine(run.console, "There's nothing to renumber..");
      return;
    }
    RefuseOverwritingFdbFiles(run, base, journal);
    WriteRenumJournal(run.fs, journal_name, journal);
  }
  if (!journal.restoring) {
    MoveToTemporaries(run, base, journal);
    MarkRenumRestoring(run.fs, journal_name);
  }
  run.console.NewLine();
  WriteLine(run.console, "- moving FDB index-files");
  RestoreTemporaries(run, base, journal);
  WriteLine(run.console, "- compiling a new " + run.listing_name);
  run.console.NewLine();
  if (!ListingIsConsecutive(run)) RewriteListing(run);
  run.renumbered = true;
  run.import_requested = true;
}

void FinishRenumbering(Run& run) {
  if (run.renumbered) EraseFile(run.fs, RenumJournalName(run.config.FileBasePath()));
}

}  // namespace keldrix
