// The renumbering (RENUM): a plan of old numbers by new, checked whole
// before anything moves; each FDB file moved once, a cycle's through a
// temporary; the listing rewritten from the journal's copy, references
// included; and the moves undone when the import that follows refuses the listing.
#include "ops/renumber.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "formats/area_index.h"
#include "formats/area_line.h"
#include "formats/fdb_names.h"
#include "formats/listing_file.h"
#include "formats/listing_layout.h"
#include "formats/renum_journal.h"
#include "ops/commit.h"
#include "ops/fdb_moves.h"
#include "ops/flag_half.h"
#include "ops/import.h"
#include "ops/operations.h"
#include "ops/stale_temporaries.h"
#include "util/file_ops.h"
#include "util/known_directories.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr std::string_view kWorkFile = "keldrix.new";
constexpr uint32_t kMaxRenumberedAreas = 9999;

void RefuseWorkFileAsListing(FileSystem& fs, const std::string& listing_name) {
  if (NamesSameFile(fs, listing_name, kWorkFile)) {
    FatalError(listing_name + " is the work file of RENUM, please give the listing another name!");
  }
}

// A new number whose FDB files belong to no line would have them
// overwritten, or handed to the area of the line that takes the number,
// used or UNUSED, even when that area brings no FDB files along.
void RefuseTakingFdbFiles(FileSystem& fs, const std::string& listing_name, std::string_view base,
                          const RenumJournal& journal) {
  // By number: whether a line held it before, so that its FDB files belong to a line.
  std::vector<bool> has_line(0x10000);
  for (uint16_t old_number : journal.old_numbers) has_line[old_number] = old_number != 0;
  for (size_t n = 1; n < journal.old_numbers.size(); ++n) {
    uint16_t old_number = journal.old_numbers[n];
    if (old_number == n || has_line[n]) continue;
    std::string number = LongToStr(static_cast<int32_t>(n));
    for (std::string_view kind : kFdbKinds) {
      std::string target = FdbFileName(base, kind, number);
      if (old_number == 0) {
        if (FileExists(fs, target)) {
          FatalError(target + " belongs to no line of " + listing_name +
                     " and would be taken by the new area on line " +
                     LongToStr(static_cast<int32_t>(n + 1)) + ", please move it away first!");
        }
      } else if (FileExists(fs, target)) {
        FatalError(target + " belongs to no line of " + listing_name +
                   " and would be overwritten, please move it away first!");
      }
    }
  }
}

// What a refusal before the first move says has become of the renumbering:
// one begun by this run, or one broken off that this run was to finish.
constexpr std::string_view kNothingRenumbered = "nothing has been renumbered!";
constexpr std::string_view kNotFinished = "the renumbering that was broken off cannot be finished!";

// Stops the run when `name` is there and may not be replaced.
void RefuseReadOnly(FileSystem& fs, const std::string& name,
                    std::string_view outcome = kNothingRenumbered) {
  uint8_t attributes = 0;
  DosError error = fs.GetAttributes(name, &attributes);
  if (error == kDosFileNotFound || error == kDosPathNotFound) return;
  if (error != kDosOk) StopOnIoError(error, "query", name);
  if (attributes & (kAttrReadOnly | kAttrDirectory | kAttrVolumeLabel)) {
    FatalError(name + " may not be written, " + std::string(outcome));
  }
  RefuseHeldFile(fs, name, outcome);
  RefuseUnrenamableFile(fs, name, outcome);
}

[[noreturn]] void RefuseDirectoryOf(std::string directory,
                                    std::string_view outcome = kNothingRenumbered) {
  if (directory.empty()) directory = "the current directory";
  FatalError(directory + " may not be written, " + std::string(outcome));
}

// Stops the run when the disk says that no file may be made beside `name`.
// Asked without a probe: a preview makes its files in memory, where any may
// be made.
void RefuseDirectorySaidUnwritable(FileSystem& fs, const std::string& name,
                                   std::string_view outcome = kNothingRenumbered) {
  std::string directory = DirectoryPart(name);
  bool writable = true;
  DosError asked = fs.MayWrite(directory.empty() ? "." : directory, &writable);
  if (asked == kDosOk && !writable) RefuseDirectoryOf(directory, outcome);
}

// Stops the run when no file may be made beside `name`: the disk is asked,
// then a replacement of it is made there and erased at once.
void RefuseUnwritableDirectory(FileSystem& fs, const std::string& name,
                               std::string_view outcome = kNothingRenumbered) {
  RefuseDirectorySaidUnwritable(fs, name, outcome);
  File probe;
  std::string temp;
  DosError error = CreateReplacement(fs, name, &probe, &temp);
  if (error == kDosAccessDenied) RefuseDirectoryOf(DirectoryPart(name), outcome);
  if (error != kDosOk) StopOnIoError(error, "create", temp);
  probe.Close();
  EraseFile(fs, temp);
}

// What the renumbering and its import write, tested before the first move:
// the listing and the work file beside it, FILES.RA, FILES.RDX and their
// temporaries and backups in RaPath. A run that could not finish them moves nothing.
void RefuseWhatCannotBeWritten(Board& board, const std::string& listing_name, Commit& commit,
                               std::string_view outcome = kNothingRenumbered) {
  std::vector<std::string> replaced = {listing_name};
  for (std::string& name : commit.ReplacedNames()) replaced.push_back(std::move(name));
  for (const std::string& name : replaced) RefuseReadOnly(board.fs, name, outcome);
  commit.ClearNames();
  if (RemoveLeftover(board.fs, kWorkFile)) TellErasedLeftover(board, std::string(kWorkFile));
  for (const std::string& name :
       {std::string(kWorkFile), listing_name, board.ra_path + "FILES.RA"}) {
    RefuseUnwritableDirectory(board.fs, name, outcome);
  }
  commit.RefuseUnreplaceable();
}

// The FDB files the moves rename, and the subdirectories they are renamed
// in, tested before the first move: a file that may not be replaced, or a
// subdirectory in which no file may be made, is refused by its name.
void RefuseUnmovableFdbFiles(FileSystem& fs, std::string_view base, const RenumJournal& journal,
                             std::string_view outcome = kNothingRenumbered) {
  std::vector<RenumMove> moves = journal.Moves();
  for (size_t k = 0; k < kFdbKinds.size(); ++k) {
    bool directory_tested = false;
    for (const RenumMove& move : moves) {
      if ((journal.fdb_kinds[move.new_number] & (1u << k)) == 0) continue;
      std::string source = FdbFileName(base, kFdbKinds[k], LongToStr(move.old_number));
      RefuseReadOnly(fs, source, outcome);
      if (!directory_tested) RefuseUnwritableDirectory(fs, source, outcome);
      directory_tested = true;
    }
  }
}

// An FDB file to move that the disk holds in two spellings (FDB6.HDR and
// fdb6.hdr) would stop the moves half-way, and which one the BBS opens
// cannot be told: it is refused before the first move, from the reads of
// the FDB directories.
void RefuseFdbFilesInTwoSpellings(KnownDirectories& known, const FdbDirectories& directories,
                                  const RenumJournal& journal) {
  for (const RenumMove& move : journal.Moves()) {
    std::string number = LongToStr(move.old_number);
    for (size_t k = 0; k < kFdbKinds.size(); ++k) {
      if ((journal.fdb_kinds[move.new_number] & (1u << k)) == 0) continue;
      FdbLeaf leaf(kFdbKinds[k], number);
      const DirectoryEntries* entries = known.Entries(directories[k]);
      if (entries != nullptr && entries->CountAlike(leaf.view()) >= 2) {
        StopOnTwoSpellings(known.fs(), directories[k] + std::string(leaf.view()));
      }
    }
  }
}

// Whether the two files hold the same bytes from their read positions on;
// both are closed.
bool SameContent(File a, File b) {
  char block_a[kCopyBlockSize];
  char block_b[kCopyBlockSize];
  bool same = true;
  for (size_t n = 1; same && n != 0;) {
    n = a.ReadSome(block_a, sizeof block_a);
    size_t m = 0;
    while (m < n) {
      size_t got = b.ReadSome(block_b + m, n - m);
      if (got == 0) break;
      m += got;
    }
    // At the end of `a`, `b` must be at its end too.
    if (n == 0) m = b.ReadSome(block_b, 1);
    same = m == n && std::equal(block_a, block_a + n, block_b);
  }
  a.Close();
  b.Close();
  return same;
}

// The Upld and Move columns: which area's files go where; their fields.
constexpr const ListingColumn* kAreaLinkColumns[] = {&kUpldCol, &kMoveCol};
constexpr size_t kAreaLinkOffsets[] = {area::kUploadArea, area::kMoveArea};

// The Upld (0) or Move (1) of a decoded line.
uint16_t AreaLink(const DecodedAreaLine& line, size_t c) {
  return line.fields.Word(kAreaLinkOffsets[c]);
}

// By old number: the new number of its line, 0 for a number no line held.
std::vector<uint16_t> NewNumbersOf(const RenumJournal& journal) {
  std::vector<uint16_t> new_of_old(0x10000);
  for (size_t n = 1; n < journal.old_numbers.size(); ++n) {
    new_of_old[journal.old_numbers[n]] = static_cast<uint16_t>(n);
  }
  return new_of_old;
}

// Rewrites an Upld or Move column that names a renumbered area with the
// area's new number, right-aligned as the export writes it.
void RewriteAreaLinks(std::string& line, const std::vector<uint16_t>& new_of_old) {
  for (const ListingColumn* link : kAreaLinkColumns) {
    if (line.size() < link->last) continue;
    std::string copy = line;
    uint16_t value = ParseField(copy, link->first, link->width());
    uint16_t renumbered = new_of_old[value];
    if (value == 0 || renumbered == 0 || renumbered == value) continue;
    std::string text = LongToStr(renumbered);
    line.replace(link->first - 1, link->width(),
                 std::string(link->width() - text.size(), ' ') + text);
  }
}

}  // namespace

// Reads the whole listing once before anything is moved: every line's
// number must be readable and the new numbers must fit the A# column. A
// line the import would refuse, a number on two lines and an Upld or Move
// naming an area without a line are refused here already, so that no FDB
// file is moved for a listing that cannot be imported.
void Renumbering::Plan() {
  journal_ = RenumJournal();
  journal_.listing_name = listing_name_;
  journal_.old_numbers.push_back(0);
  // The listing is written back in its place: a pipe or a device would be
  // replaced by a file.
  std::optional<NodeKind> kind = NodeKindOf(board_.fs, listing_name_);
  if (kind && *kind != NodeKind::kFile) {
    FatalError(listing_name_ + " is " + NodeKindText(*kind) +
               ", RENUM writes the listing back and needs a file!");
  }
  ListingReader listing(OpenListingFile(board_, listing_name_));
  CheckListingStart(listing_name_, listing.header(), listing.AtEnd());
  cp437_listing_ = !listing.encoding().utf8;
  box_replacement_ = cp437_listing_ ? BoxReplacementOf(listing.header()) : 0;
  uint32_t position = 0;
  bool changed = false;
  std::optional<FatalStop> refused;
  // By old number: the position of its line.
  std::vector<uint16_t> line_of(0x10000);
  DecodeOptions decode = DecodeOptionsOf(board_, options_);
  DirectoriesToMake directories_to_make;
  lines_.clear();
  while (!listing.AtEnd()) {
    std::string line = listing.ReadLine();
    if (++position > kMaxRenumberedAreas) {
      FatalError(listing_name_ + " holds more than 9999 areas, RENUM numbers at most 9999!");
    }
    // Line 1 is the header.
    size_t line_number = position + 1;
    if (std::optional<AreaLineFault> blank = BlankLineFault(line, line_number)) blank->Stop();
    const NumberColumn& c = kAreaNumColumn;
    uint16_t old_number = ParseField(line, c.column, c.width, c.label, line_number);
    journal_.old_numbers.push_back(old_number);
    changed = changed || old_number != position;
    if (refused) continue;
    try {
      decode.line_number = line_number;
      decode.tab_column = listing.TabColumn();
      decode.cut = listing.Cut();
      ParsedAreaLine parsed = ParseRenumberedLine(line, decode, old_number);
      if (parsed.fault) parsed.fault->Stop();
      const DecodedAreaLine& decoded = lines_.emplace_back(parsed.line);
      // Its import tells what DOS cannot reach.
      if (!decoded.unused) {
        CheckFilePathForDos(board_, decoded.fields, decoded.path(), LongToStr(old_number),
                            line_number, nullptr);
        if (cp437_listing_) {
          CheckFilePathEncoding(board_, decoded.fields, decoded.path(), LongToStr(old_number),
                                line_number);
        }
        RefuseAreaDirectoryThatCannotBeMade(board_, board_.known, decoded.fields, decoded.path(),
                                            line_number, directories_to_make);
      }
    } catch (const FatalStop& stop) {
      refused = stop;
      continue;
    }
    if (old_number == 0) continue;
    if (line_of[old_number] != 0) {
      std::string number = LongToStr(old_number);
      refused = FatalStop{"Area " + number + " stands on two lines of " + listing_name_ +
                              ", give a new area a blank A#!",
                          "line " + LongToStr(static_cast<int32_t>(position + 1)) + ", column 1: " +
                              number + ", as on line " + LongToStr(line_of[old_number] + 1)};
      continue;
    }
    line_of[old_number] = static_cast<uint16_t>(position);
  }
  listing.Close();
  // A listing with nothing to renumber is not imported, whatever its lines hold.
  if (!changed) {
    journal_.old_numbers.clear();
    lines_.clear();
    return;
  }
  if (refused) throw *refused;
  listing.RefuseAreaLineBehindCtrlZ();
  for (uint32_t n = 1; n <= position; ++n) {
    for (size_t c = 0; c < 2; ++c) {
      uint16_t target = AreaLink(lines_[n - 1], c);
      if (target == 0 || line_of[target] != 0) continue;
      uint16_t old_number = journal_.old_numbers[n];
      std::string line_number = LongToStr(static_cast<int32_t>(n + 1));
      std::string who =
          old_number != 0 ? "Area " + LongToStr(old_number) : "The new area on line " + line_number;
      FatalError(who + " has " + LongToStr(target) + " in its " +
                     std::string(kAreaLinkColumns[c]->label) + " column, an area no line of " +
                     listing_name_ + " holds!",
                 "line " + line_number + ", column " +
                     LongToStr(static_cast<int32_t>(kAreaLinkColumns[c]->first)) + ": " +
                     LongToStr(target));
    }
  }
}

// A listing made with MAKE /D and given without /D (or the other way round),
// and an AreaName typed in UTF-8 into a listing of code page 437, are
// refused as the import refuses them, each line against the record of its
// old number (zero bytes for a new area).
void Renumbering::RefuseAgainstStoredRecords(const AreaIndex& store_index) {
  FlagHalfCheck flag_half(options_.de_flag);
  AreaRecord record;
  for (size_t n = 1; n < journal_.old_numbers.size(); ++n) {
    uint16_t old_number = journal_.old_numbers[n];
    const DecodedAreaLine& line = lines_[n - 1];
    if (line.unused) continue;
    record = AreaRecord();
    if (old_number != 0) store_index.Read(board_.files_ra, old_number, record);
    if (cp437_listing_) {
      CheckAreaNameEncoding(line.fields, record, LongToStr(old_number), static_cast<size_t>(n) + 1,
                            box_replacement_);
    }
    if (old_number != 0) flag_half.Add(line.fields, record);
  }
  flag_half.Check(listing_name_);
}

std::deque<DecodedAreaLine> Renumbering::TakeRenumberedLines() {
  std::vector<uint16_t> new_of_old = NewNumbersOf(journal_);
  uint16_t position = 0;
  for (DecodedAreaLine& line : lines_) {
    line.area = ++position;
    if (line.unused) continue;
    for (size_t c = 0; c < std::size(kAreaLinkOffsets); ++c) {
      uint16_t value = AreaLink(line, c);
      uint16_t renumbered = new_of_old[value];
      if (value != 0 && renumbered != 0) line.fields.SetWord(kAreaLinkOffsets[c], renumbered);
    }
  }
  return std::move(lines_);
}

// Writes the renumbered listing from the journal's copy to the work file,
// then puts it in the place of the listing.
void Renumbering::WriteRenumberedListing() {
  std::vector<uint16_t> new_of_old = NewNumbersOf(journal_);
  // A work file a stopped run left is removed first, whatever its mode.
  File work_file = CreateAnew(board_.fs, kWorkFile);
  ListingReader listing(OpenJournalListing(board_.fs, journal_name_, journal_));
  ListingWriter work(std::move(work_file), listing.encoding());
  work.WriteAsRead(listing.header());
  uint32_t position = 0;
  while (!listing.AtEnd()) {
    std::string line = listing.ReadLine();
    std::string number = LongToStr(static_cast<int32_t>(++position)).substr(0, 4);
    number.append(4 - number.size(), ' ');
    std::string linked = line;
    if (!IsUnusedLine(line)) RewriteAreaLinks(linked, new_of_old);
    // Only the columns that change are written anew; the rest is copied as
    // it stands.
    work.WriteAsRead(
        listing.AsReadWith(number + linked.substr(std::min<size_t>(4, linked.size()))));
  }
  listing.Close();
  work.Close();
  KeepChangedListing(std::string(kWorkFile));
  MoveFile(board_.fs, kWorkFile, listing_name_);
}

// A listing that holds neither the text the renumbering was made from nor
// the renumbered one was edited meanwhile: it is kept beside it.
void Renumbering::KeepChangedListing(const std::string& work_file) {
  const std::string& name = listing_name_;
  if (!FileExists(board_.fs, name)) return;
  if (SameContent(File::Open(board_.fs, name, OpenMode::kReadOnly),
                  OpenJournalListing(board_.fs, journal_name_, journal_)) ||
      SameContent(File::Open(board_.fs, name, OpenMode::kReadOnly),
                  File::Open(board_.fs, work_file, OpenMode::kReadOnly))) {
    return;
  }
  std::string backup = ListingBackupName(name);
  KeepCopy(board_.fs, name, backup);
  WriteLine(board_.console, "- " + name + " had been changed, it is kept as " + backup);
}

void Renumbering::PutListingBack() {
  // A listing that still holds the text the renumbering was made from was
  // never replaced: nothing is written, so an undo needs no room on the disk.
  if (FileExists(board_.fs, listing_name_) &&
      SameContent(File::Open(board_.fs, listing_name_, OpenMode::kReadOnly),
                  OpenJournalListing(board_.fs, journal_name_, journal_))) {
    return;
  }
  std::string temp = ReplacementName(listing_name_);
  File out = CreateAnew(board_.fs, temp);
  File in = OpenJournalListing(board_.fs, journal_name_, journal_);
  char block[kCopyBlockSize];
  for (size_t n; (n = in.ReadSome(block, sizeof block)) != 0;) out.WriteExactly(block, n);
  in.Close();
  out.Sync();
  out.Close();
  CommitReplacement(board_.fs, temp, listing_name_);
}

// Moves every FDB file of the plan back to its old number, the cycles
// first, then puts the listing back and removes the journal.
void Renumbering::UndoMoves() {
  // The moves back change the FDB directories: a later test reads them anew.
  board_.known.Clear();
  if (journal_.version < 3) {
    UndoVersion2Moves();
  } else {
    FdbMovePlan plan = PlanFdbMoves(journal_);
    if (journal_.stage == RenumStage::kUndoing) {
      WalkFdbMoves(board_, base_, plan, plan.closing, MoveWay::kBack, false);
      MarkRenumStage(board_.fs, journal_name_, RenumStage::kUndoRestoring);
      journal_.stage = RenumStage::kUndoRestoring;
    }
    WalkFdbMoves(board_, base_, plan, plan.moving, MoveWay::kBack, false);
  }
  PutListingBack();
  EraseFile(board_.fs, journal_name_);
}

// A journal of version 2 goes back as it came: every file to a temporary
// named by its old number, then every temporary to its final name.
void Renumbering::UndoVersion2Moves() {
  std::vector<RenumMove> moves = journal_.Moves();
  for (RenumMove& move : moves) std::swap(move.old_number, move.new_number);
  if (journal_.stage == RenumStage::kUndoing) {
    MoveToTemporaries(board_, base_, moves, false);
    MarkRenumStage(board_.fs, journal_name_, RenumStage::kUndoRestoring);
    journal_.stage = RenumStage::kUndoRestoring;
  }
  RestoreTemporaries(board_.fs, base_, moves);
}

// A journal of version 2 that was moving forward is finished as it began:
// every file to a temporary named by its new number, then every temporary
// to its final name. It is then written anew in this version, every move
// made, with the kinds each area has under its new number.
void Renumbering::FinishVersion2Moves() {
  std::vector<RenumMove> moves = journal_.Moves();
  if (journal_.stage == RenumStage::kMoving) {
    MoveToTemporaries(board_, base_, moves, true);
    MarkRenumStage(board_.fs, journal_name_, RenumStage::kRestoring);
  }
  RestoreTemporaries(board_.fs, base_, moves);
  journal_.stage = RenumStage::kRestoring;
  journal_.fdb_kinds.assign(journal_.old_numbers.size(), 0);
  for (const RenumMove& move : moves) {
    std::string number = LongToStr(move.new_number);
    for (size_t k = 0; k < kFdbKinds.size(); ++k) {
      if (FileExists(board_.fs, FdbFileName(base_, kFdbKinds[k], number))) {
        journal_.fdb_kinds[move.new_number] |= static_cast<uint8_t>(1u << k);
      }
    }
  }
  RewriteRenumJournal(board_.fs, journal_name_, journal_);
}

bool ReadPendingJournal(Board& board, const std::string& name, RenumJournal* journal) {
  if (!FileExists(board.fs, name)) return false;
  // The journal is only ever made anew, never through a link: a link there
  // is someone else's, and what it leads to is neither read nor erased.
  std::string target;
  if (board.fs.LinkTarget(name, &target) == kDosOk && !target.empty()) {
    FatalError(name + " is a link to " + target + ", not a journal of RENUM; remove it");
  }
  JournalRead read = ReadRenumJournal(board.fs, name, journal);
  if (read == JournalRead::kDamaged) RefuseDamagedJournal(name);
  bool moved_nothing = read == JournalRead::kCutShort ||
                       (journal->stage == RenumStage::kMoving && journal->Moves().empty());
  if (!moved_nothing) return true;
  EraseFile(board.fs, name);
  WriteLine(board.console,
            "- " + name + " records no move of a renumbering, it has been discarded");
  *journal = RenumJournal();
  return false;
}

bool Renumbering::ResumeJournal() {
  if (!ReadPendingJournal(board_, journal_name_, &journal_)) return false;
  listing_name_ = journal_.listing_name;
  resumed_ = true;
  WriteLine(board_.console,
            "- finishing the renumbering of " + listing_name_ + " that was broken off");
  return true;
}

void Renumbering::RenumberListing() {
  // Before a journal is finished or the FDB files are looked up.
  EraseStaleFdbTemporaries(board_);
  base_ = AddBackslash(board_.config.FileBasePath());
  board_.config.SetFileBasePath(base_);
  journal_name_ = RenumJournalName(base_);
  bool resumed = ResumeJournal();
  if (resumed &&
      (journal_.stage == RenumStage::kUndoing || journal_.stage == RenumStage::kUndoRestoring)) {
    // The import had refused the renumbered listing: the undo is finished,
    // then the listing is renumbered afresh.
    UndoMoves();
    WriteLine(board_.console, "- it has been undone, the FDB files and the listing are as before");
    resumed = false;
  }
  if (resumed && journal_.stage == RenumStage::kCommitting) {
    commit_.Replace();
    replacement_finished_ = true;
    EraseFile(board_.fs, journal_name_);
    // The import was done by the run broken off: this closes the run as
    // its "finished.." would have.
    WriteLine(board_.console, "- the renumbered FILES.RA and FILES.RDX stand, finished..");
    return;
  }
  // A renumbering broken off before its commit is finished only where the
  // rest of it can be done, tested before the next move as for one begun now.
  if (resumed) {
    RefuseWhatCannotBeWritten(board_, listing_name_, commit_, kNotFinished);
    // The moves of a journal of this version, made or not, as they were planned.
    if (!journal_.fdb_kinds.empty()) {
      RefuseFdbFilesInTwoSpellings(board_.known, FdbDirectoriesOf(base_), journal_);
      RefuseUnmovableFdbFiles(board_.fs, base_, journal_, kNotFinished);
    }
  }
  if (!resumed) {
    RefuseStrayTemporaries(board_.fs, base_);
    RefuseWorkFileAsListing(board_.fs, listing_name_);
    Plan();
    if (journal_.old_numbers.empty()) {
      WriteLine(board_.console, "There's nothing to renumber..");
      return;
    }
    RefuseTakingFdbFiles(board_.fs, listing_name_, base_, journal_);
    // FILES.RA holding two records of one area, or a listing whose flag
    // columns hold the other half, is refused by the import; both are found
    // before anything moves.
    RefuseAgainstStoredRecords(AreaIndex::Build(board_.files_ra));
    RefuseWhatCannotBeWritten(board_, listing_name_, commit_);
    KnownDirectories& known = board_.known;
    FdbDirectories directories = FdbDirectoriesOf(base_);
    LookUpFdbKinds(known, base_, journal_);
    RefuseFdbFilesInTwoSpellings(known, directories, journal_);
    RefuseUnmovableFdbFiles(board_.fs, base_, journal_);
    // The import makes the FDB files a used area lacks under its new
    // number; an UNUSED line's area only receives those moved to it.
    FirstFdbFilesToMake first_made{};
    for (size_t n = 1; n < journal_.old_numbers.size(); ++n) {
      bool unused = lines_[n - 1].unused;
      uint8_t made = unused ? journal_.fdb_kinds[n] : kAllFdbKinds;
      std::string number = LongToStr(static_cast<int32_t>(n));
      uint8_t present = RefuseFdbNamesHeldOtherwise(known, directories, number, made);
      if (unused) continue;
      // An area that moves has the files it brings along.
      if (journal_.old_numbers[n] != n) present = journal_.fdb_kinds[n];
      NoteFdbFilesToMake(first_made, static_cast<uint16_t>(n), present);
    }
    for (size_t k = 0; k < kFdbKinds.size(); ++k) {
      if (first_made[k] != 0) {
        RefuseUnwritableDirectory(board_.fs,
                                  FdbFileName(base_, kFdbKinds[k], LongToStr(first_made[k])));
      }
    }
    // The journal is made in FileBasePath before the first move.
    RefuseDirectorySaidUnwritable(board_.fs, journal_name_);
    try {
      WriteRenumJournal(board_.fs, journal_name_, journal_);
    } catch (IoStop& stop) {
      // Nothing has moved, and a journal not written whole is erased.
      if (stop.outcome.empty()) stop.outcome = std::string(kRenumberingUndone);
      throw;
    }
  }
  // The moves change the FDB directories: the import reads them anew.
  board_.known.Clear();
  try {
    MoveAndRewrite(resumed);
  } catch (const IoStop& stop) {
    throw UndoAfterFault(stop, nullptr);
  }
  renumbered_ = true;
}

void Renumbering::MoveAndRewrite(bool resumed) {
  if (journal_.version < 3) FinishVersion2Moves();
  FdbMovePlan plan = PlanFdbMoves(journal_);
  // A run that has just written the journal knows that no move is made yet.
  MoveWay way = resumed ? MoveWay::kForward : MoveWay::kFirst;
  if (journal_.stage == RenumStage::kMoving) {
    WalkFdbMoves(board_, base_, plan, plan.moving, way, true);
    MarkRenumStage(board_.fs, journal_name_, RenumStage::kRestoring);
    journal_.stage = RenumStage::kRestoring;
  }
  board_.console.NewLine();
  WriteLine(board_.console, "- moving FDB index-files");
  WalkFdbMoves(board_, base_, plan, plan.closing, way, false);
  WriteLine(board_.console, "- compiling a new " + listing_name_);
  WriteRenumberedListing();
  board_.console.NewLine();
}

IoStop Renumbering::UndoAfterFault(const IoStop& stop, Import* import) {
  IoStop undone = stop;
  try {
    if (renumbered_ && import != nullptr) {
      Undo(*import);
    } else if (journal_.version < 3) {
      // A journal of an earlier version met the fault while its moves were
      // finished: it stays, to be finished by the next RENUM.
      throw stop;
    } else {
      FdbMovePlan plan = PlanFdbMoves(journal_);
      // A kill from here on leaves a journal whose stage finishes the
      // renumbering forward; the journal goes once every file is back.
      if (journal_.stage == RenumStage::kRestoring) {
        if (FileExists(board_.fs, kWorkFile)) EraseFile(board_.fs, kWorkFile);
        PutListingBack();
        WalkFdbMoves(board_, base_, plan, plan.closing, MoveWay::kBack, false);
        MarkRenumStage(board_.fs, journal_name_, RenumStage::kMoving);
        journal_.stage = RenumStage::kMoving;
      }
      WalkFdbMoves(board_, base_, plan, plan.moving, MoveWay::kBack, false);
      EraseFile(board_.fs, journal_name_);
    }
    undone.outcome = std::string(kRenumberingUndone);
  } catch (const IoStop&) {
    undone.outcome = "- the renumbering could not be undone, run RENUM again to finish it";
  }
  renumbered_ = false;
  return undone;
}

void Renumbering::MarkCommitting() {
  if (!renumbered_) return;
  MarkRenumStage(board_.fs, journal_name_, RenumStage::kCommitting);
  journal_.stage = RenumStage::kCommitting;
}

void Renumbering::Finish() {
  if (renumbered_) EraseFile(board_.fs, journal_name_);
}

void Renumbering::Undo(Import& import) {
  import.TakeBackWhatItMade();
  MarkRenumStage(board_.fs, journal_name_, RenumStage::kUndoing);
  journal_.stage = RenumStage::kUndoing;
  // The new store is given up before the listing is put back, so that on
  // a full disk its room is there for the listing.
  commit_.GiveUpNewStore(import.files_tmp());
  UndoMoves();
  renumbered_ = false;
}

}  // namespace keldrix
