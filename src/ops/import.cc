// The import (USE): every listing line merged with the FILES.RA record of its
// own area, found through an index of area numbers, into "files.tmp".
#include "ops/import.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>

#include "formats/area_line.h"
#include "formats/area_store.h"
#include "formats/fdb_names.h"
#include "formats/listing_file.h"
#include "formats/listing_layout.h"
#include "formats/renum_journal.h"
#include "ops/board_drive.h"
#include "ops/check.h"
#include "ops/commit.h"
#include "ops/dos_reach.h"
#include "ops/flag_half.h"
#include "ops/operations.h"
#include "ops/report_field.h"
#include "ops/stale_temporaries.h"
#include "platform/dos_name.h"
#include "platform/overlay_key.h"
#include "util/file_ops.h"
#include "util/known_directories.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

// Empties the listing's fields of a record; every other byte stays as the
// record held them, the flag half the listing does not carry too.
void ClearListingFields(AreaRecord& r, bool de_flag) {
  for (const ReportField& f : ListingFields(de_flag)) {
    switch (f.kind) {
      case FieldKind::kWord:
        r.SetWord(f.offset, 0);
        break;
      case FieldKind::kBit:
        r.SetByte(f.offset, static_cast<uint8_t>(r.Byte(f.offset) & ~f.bit));
        break;
      default:
        // A byte, or the length of a text.
        r.SetByte(f.offset, 0);
        break;
    }
  }
}

std::string AreaNumDetail(size_t line_number, std::string what) {
  const NumberColumn& c = kAreaNumColumn;
  return FaultDetail(line_number, {ColumnsText(c.label, c.column, c.width), std::move(what)});
}

}  // namespace

std::string WhatHoldsDirectoryName(FileSystem& fs, std::string_view path) {
  if (FileExists(fs, path)) return "a file holds the name " + std::string(path);
  std::string instead = WhatStandsInstead(fs, std::string(path), NodeKind::kDirectory);
  if (!instead.empty()) return std::string(path) + " is " + instead;
  return {};
}

std::string MakeDirectoryFault(const Board& board, std::string_view path, DosError error) {
  FileSystem& fs = board.fs;
  std::string drive = UnmappedDriveReason(board, path);
  if (!drive.empty()) return drive;
  std::string parent = DirectoryPart(path);
  if (!parent.empty() && !DirExists(fs, parent))
    return "the directory " + parent + " does not exist";
  std::string held = WhatHoldsDirectoryName(fs, path);
  if (!held.empty()) return held;
  if (error == kDosAccessDenied && !parent.empty()) {
    return "the directory " + parent + " may not be written";
  }
  return "DOS error " + LongToStr(error);
}

std::string TwoSpellingsOnTheWay(FileSystem& fs, std::string_view directory) {
  size_t from = ParseDosName(directory).drive != 0 ? 3 : 1;
  for (size_t cut = directory.find_first_of("\\/", from); cut != std::string_view::npos;
       cut = directory.find_first_of("\\/", cut + 1)) {
    std::string_view way = directory.substr(0, cut);
    std::vector<std::string> names;
    if (fs.Spellings(way, &names) != kDosOk || names.size() < 2) continue;
    return std::string(way) + " names " + LongToStr(static_cast<int32_t>(names.size())) +
           " directories, " + Enumeration(names) + ": remove one of them";
  }
  return {};
}

namespace {

[[noreturn]] void RefuseAreaDirectory(std::string_view path, size_t line_number, std::string why) {
  LineFault fault{ColumnsText("FilePath", kFilePathColumn, area::kStringCapacity), std::move(why)};
  FatalError("Error while creating " + std::string(path), FaultDetail(line_number, fault));
}

}  // namespace

DecodeOptions DecodeOptionsOf(const Board& board, const Options& options) {
  DecodeOptions decode;
  decode.de_flag = options.de_flag;
  decode.conversion_mode = board.config.IsConversionSysop();
  decode.archivers = &board.archivers;
  return decode;
}

void CheckFilePathForDos(const Board& board, const AreaRecord& fields, std::string_view path,
                         std::string_view area_num_text, size_t line_number,
                         std::vector<std::string>* warnings) {
  std::optional<LineFault> fault = FilePathDosFault(path);
  if (!fault) return;
  bool exists = DirExists(board.fs, OnBoardDrive(board.ra_path, path));
  if (!exists && fields.Byte(area::kDevice) == 0) {
    FatalError("Area " + std::string(area_num_text) + " has a FilePath DOS cannot open!",
               FaultDetail(line_number, *fault));
  }
  // A missing one on another device is left alone, as the import leaves it.
  if (exists && warnings != nullptr) {
    warnings->push_back("Area " + std::string(area_num_text) + ", " +
                        FaultDetail(0, UnreachableFault(path, std::move(*fault))));
  }
}

bool RefuseAreaDirectoryThatCannotBeMade(Board& board, KnownDirectories& known,
                                         const AreaRecord& fields, std::string_view path,
                                         size_t line_number, DirectoriesToMake& to_make) {
  if (fields.Byte(area::kDevice) != 0) return true;
  std::string directory = OnBoardDrive(board.ra_path, path);
  if (known.DirExists(directory)) return true;
  std::string drive = UnmappedDriveReason(board, directory);
  if (!drive.empty()) RefuseAreaDirectory(path, line_number, std::move(drive));
  std::string twins = TwoSpellingsOnTheWay(board.fs, directory);
  if (!twins.empty()) RefuseAreaDirectory(path, line_number, std::move(twins));
  std::string held = WhatHoldsDirectoryName(board.fs, directory);
  if (!held.empty()) RefuseAreaDirectory(path, line_number, std::move(held));
  OverlayKey key = OverlayKeyOf(directory);
  // A parent an earlier line makes is this run's own.
  std::string parent = DirectoryPart(directory);
  if (!parent.empty() && !(key.has_parent && to_make.count(key.parent) != 0)) {
    if (!DirExists(board.fs, parent)) {
      RefuseAreaDirectory(path, line_number, "the directory " + parent + " does not exist");
    }
    bool writable = true;
    if (board.fs.MayWrite(parent, &writable) == kDosOk && !writable) {
      RefuseAreaDirectory(path, line_number, "the directory " + parent + " may not be written");
    }
  }
  to_make.insert(std::move(key.key));
  return false;
}

namespace {

// The refusal of a text field of a code page 437 listing typed in UTF-8.
[[noreturn]] void RefuseTypedInUtf8(std::string_view area_num_text, const ListingColumn& column,
                                    std::string_view text, const Utf8InCp437& typed,
                                    size_t line_number) {
  std::string bytes(text.substr(typed.offset, typed.length));
  std::string meant(1, static_cast<char>(typed.meant));
  std::string label(column.label);
  FatalError(
      "Area " + std::string(area_num_text) + " has " + (label == "AreaName" ? "an " : "a ") +
          label + " typed in UTF-8!",
      FaultDetail(line_number,
                  {ColumnsText(label, column.first + typed.offset, typed.length),
                   bytes + " is " + meant + " in UTF-8, the listing is code page 437: type " +
                       meant + " as code page 437, or save all of the listing as UTF-8"}));
}

}  // namespace

void CheckAreaNameEncoding(const AreaRecord& fields, const AreaRecord& stored,
                           std::string_view area_num_text, size_t line_number,
                           char box_replacement) {
  std::string_view name = fields.StringView(area::kAreaName);
  std::string_view old_name = stored.StringView(area::kAreaName);
  if (name == old_name) return;
  if (std::optional<Utf8InCp437> typed = FindUtf8InCp437(name)) {
    RefuseTypedInUtf8(area_num_text, kAreaNameCol, name, *typed, line_number);
  }
  if (box_replacement == 0) return;
  for (size_t i = 0; i < name.size() && i < old_name.size(); ++i) {
    auto old_byte = static_cast<uint8_t>(old_name[i]);
    if (name[i] != box_replacement || old_byte < 0x80) continue;
    std::string replaced(1, box_replacement);
    FatalError("Area " + std::string(area_num_text) + " has an AreaName an editor changed!",
               FaultDetail(line_number,
                           {ColumnsText(kAreaNameCol.label, kAreaNameCol.first + i, 1),
                            "a '" + replaced + "' where FILES.RA holds '" +
                                std::string(1, old_name[i]) + "' (" + HexByte(old_byte) +
                                "), in a listing whose header holds '" + replaced +
                                "' for its box characters: an editor saved it as Windows-1252 or "
                                "Latin-1, which lack the character; save it as code page 437 or "
                                "UTF-8"}));
  }
}

void CheckFilePathEncoding(const Board& board, const AreaRecord& fields, std::string_view path,
                           std::string_view area_num_text, size_t line_number) {
  std::optional<Utf8InCp437> typed = FindUtf8InCp437(path);
  if (!typed || fields.Byte(area::kDevice) != 0) return;
  if (DirExists(board.fs, OnBoardDrive(board.ra_path, path))) return;
  RefuseTypedInUtf8(area_num_text, kFilePathCol, path, *typed, line_number);
}

// The record an area starts from: FILES.RA's record of the same area (of
// its number before a renumbering), or zero bytes when FILES.RA holds none.
uint16_t Import::SourceOf(uint16_t area) const {
  if (old_numbers_ != nullptr && area < old_numbers_->size()) return (*old_numbers_)[area];
  return area;
}

void Import::LoadRecordOf(uint16_t area) {
  store_index_.Read(board_.files_ra, SourceOf(area), record_);
}

void Import::WriteRecord() {
  board_.console.MoveToColumn(1);
  // Made in place: a row for each of up to 52999 records.
  constexpr std::string_view kBuilding = "building area #";
  char row[kBuilding.size() + 8];
  char* end = std::copy(kBuilding.begin(), kBuilding.end(), row);
  end = std::to_chars(end, row + sizeof row, area_count_).ptr;
  WriteText(board_.console, std::string_view(row, static_cast<size_t>(end - row)));
  WriteAreaRecord(files_tmp_, record_);
}

// The record of area AreaCount with its listing fields empty. A record that
// is unused already is kept as it stands: no line carries its fields, so an
// unedited listing changes nothing of it.
void Import::WriteGapRecord() {
  if (!record_.IsUnused()) ClearListingFields(record_, options_.de_flag);
  record_.SetWord(area::kAreaNum, area_count_);
  WriteRecord();
}

void Import::CreateMissingFdbFiles() {
  for (size_t k = 0; k < kFdbKinds.size(); ++k) {
    // What the checking pass found is still there: the board is held alone.
    if (line_fdb_present_ & (1u << k)) continue;
    const std::string& directory = fdb_directories_[k];
    FdbLeaf leaf(kFdbKinds[k], area_num_text_);
    if (known_.FileExists(directory, leaf.view())) continue;
    // Created only where no file of that name exists, so that an FDB file is
    // never emptied, whatever the existence test answered.
    std::string name = directory + std::string(leaf.view());
    File fdb = File::Open(board_.fs, name, OpenMode::kCreateNew);
    // No area comes twice: the name is not tested again, and the entries
    // of 9999 new FDB files need not be kept. Made once it is created, so
    // that a run stopped by its close takes it back too.
    fdb_made_[current_area_] |= static_cast<uint8_t>(1u << k);
    if (kFdbKinds[k] == "IDX") index_files_made_ = true;
    fdb.Close();
  }
}

void Import::EraseCreatedFdbFiles() {
  std::string base = board_.config.FileBasePath();
  for (size_t area = 1; area < fdb_made_.size(); ++area) {
    if (fdb_made_[area] == 0) continue;
    for (size_t k = 0; k < kFdbKinds.size(); ++k) {
      if (fdb_made_[area] & (1u << k)) {
        EraseFile(board_.fs,
                  FdbFileName(base, kFdbKinds[k], LongToStr(static_cast<int32_t>(area))));
      }
    }
    fdb_made_[area] = 0;
  }
}

bool Import::TakeBackWhatItMade() {
  bool made = !made_directories_.empty();
  for (uint8_t kinds : fdb_made_) made = made || kinds != 0;
  EraseCreatedFdbFiles();
  bool all_erased = true;
  for (auto dir = made_directories_.rbegin(); dir != made_directories_.rend(); ++dir) {
    std::string_view name = dir->name;
    if (name.size() > 3 && name.back() == '\\') name.remove_suffix(1);
    all_erased = board_.fs.EraseDirectory(name) == kDosOk && all_erased;
  }
  made_directories_.clear();
  return made && all_erased;
}

void Import::MakeAreaDirectory(std::string_view path, size_t line_number) {
  std::string directory = OnBoardDrive(board_.ra_path, path);
  // An earlier line may have made it.
  if (known_.DirExists(directory)) return;
  DosError error = board_.fs.MakeDirectory(directory);
  if (error != kDosOk) {
    RefuseAreaDirectory(path, line_number, MakeDirectoryFault(board_, directory, error));
  }
  known_.Made(directory, DirectoryEntries::Kind::kDirectory);
  made_directories_.push_back({AddBackslash(directory), current_area_});
}

void Import::MergeLine(size_t line_number) {
  record_.SetWord(area::kAreaNum, current_area_);
  LayListingFields(line_->fields, record_, options_.de_flag);
  std::string_view path = line_->path();
  // FILES.RA keeps the FilePath as typed; the directory is made on the
  // board's drive. One the checking pass found is there still: the board is
  // held alone.
  if (!line_directory_there_) MakeAreaDirectory(path, line_number);
  StoreFilePath(record_, path);
}

// Only RENUM numbers a line by its place; the refusal of a line with a blank
// A# names a number USE could take: the one after the line before, when the
// next line leaves it free.
void Import::RefuseBlankAreaNumber(ListingReader& listing, uint16_t previous,
                                   size_t line_number) const {
  uint16_t next = 0;
  try {
    while (next == 0 && !listing.AtEnd()) {
      std::string_view typed = TypedAreaNumber(listing.ReadLine());
      if (typed.empty()) continue;
      std::optional<int32_t> number = ParseNumber(typed);
      bool in_range = number && *number > 0 && static_cast<size_t>(*number) <= kMaxAreaNumber;
      // A number out of range leaves the line before as the last one.
      next = in_range ? static_cast<uint16_t>(*number) : static_cast<uint16_t>(kMaxAreaNumber + 1);
    }
  } catch (const FatalStop&) {
    // A later line that cannot be read names no number.
  }
  uint32_t free = previous + 1u;
  std::string hint;
  if (free <= kMaxAreaNumber && (next == 0 || free < next)) {
    hint = LongToStr(static_cast<int32_t>(free)) + " is free here";
  } else if (next != 0 && next <= kMaxAreaNumber) {
    hint = "no number is free between " + LongToStr(previous) + " and " + LongToStr(next);
  } else {
    hint = "no number is free here";
  }
  FatalError(listing_name_ + " has a line without an area number!",
             AreaNumDetail(line_number, "blank; USE needs the area's number (" + hint +
                                            "), or run RENUM, which numbers blank lines by "
                                            "their place"));
}

// Reads and decodes the lines behind the header, up to the first line the
// import refuses: that stop is kept in `*refusal`, for the lines before it
// are tested first. Nothing here asks the disk, which reads the FDB
// directories meanwhile, but to begin the reads of the area directories'
// parents.
void Import::ParseLines(ListingReader& listing, std::exception_ptr* refusal) {
  DecodeOptions decode = DecodeOptionsOf(board_, options_);
  std::string_view read_ahead_parent;
  // Line 1 is the header.
  size_t line_number = 1;
  try {
    while (!listing.AtEnd()) {
      const std::string& line = listing.ReadLine();
      decode.line_number = ++line_number;
      decode.tab_column = listing.TabColumn();
      decode.cut = listing.Cut();
      ParsedAreaLine parsed = ParseAreaLine(line, decode);
      if (parsed.fault) {
        if (parsed.fault->blank_area_number) {
          RefuseBlankAreaNumber(listing, decode.previous_area, line_number);
        }
        parsed.fault->Stop();
      }
      const DecodedAreaLine& decoded = lines_.emplace_back(parsed.line);
      decode.previous_area = decoded.area;
      ReadAheadParentOf(decoded, &read_ahead_parent);
    }
    listing.RefuseAreaLineBehindCtrlZ();
  } catch (const FatalStop&) {
    *refusal = std::current_exception();
  }
}

// The writing pass tests the area's directory in its parent, which the
// host reads meanwhile; most areas share one. A FilePath that starts with a
// separator takes the drive of RaPath, which the writing pass works out.
void Import::ReadAheadParentOf(const DecodedAreaLine& line, std::string_view* last) {
  std::string_view path = line.path();
  std::string_view parent = path.substr(0, path.find_last_of("\\/") + 1);
  if (line.unused || path.empty() || IsDosSeparator(path[0]) || parent == *last) return;
  known_.ReadAheadParentOf(path);
  *last = parent;
}

void Import::SetDecodedLines(std::deque<DecodedAreaLine> lines) {
  lines_ = std::move(lines);
  lines_given_ = true;
}

// Tests every line as the import will before anything is written, and
// keeps the lines for the import: a listing refused on any line makes no
// directory and no FDB file. Without `listing` the lines are given already.
void Import::CheckLines(ListingReader* listing) {
  std::exception_ptr refusal;
  // Lines a renumbering gives were checked by it.
  bool cp437_listing = listing != nullptr && !listing->encoding().utf8;
  char box_replacement = cp437_listing ? BoxReplacementOf(listing->header()) : 0;
  if (listing != nullptr) {
    ParseLines(*listing, &refusal);
    // What the tests and the writing pass need of the text is in the lines.
    listing->Close();
  } else {
    std::string_view read_ahead_parent;
    for (const DecodedAreaLine& line : lines_) ReadAheadParentOf(line, &read_ahead_parent);
  }
  EraseStaleFdbTemporaries(board_);
  // The FDB files the import makes or keeps are below FileBasePath.
  std::string base_warning = FileBasePathWarning(board_.config.FileBasePath());
  if (!base_warning.empty()) dos_warnings_.push_back(std::move(base_warning));
  FlagHalfCheck flag_half(options_.de_flag);
  AreaRecord record;
  fdb_present_.assign(lines_.size(), 0);
  directory_there_.assign(lines_.size(), false);
  FirstFdbFilesToMake first_made{};
  DirectoriesToMake directories_to_make;
  size_t line_number = 1;
  for (const DecodedAreaLine& checked : lines_) {
    ++line_number;
    if (checked.unused) continue;
    uint16_t number = checked.area;
    // Of four digits at most: no heap.
    std::string number_text = LongToStr(number);
    CheckFilePathForDos(board_, checked.fields, checked.path(), number_text, line_number,
                        &dos_warnings_);
    if (cp437_listing) {
      CheckFilePathEncoding(board_, checked.fields, checked.path(), number_text, line_number);
    }
    directory_there_[line_number - 2] = RefuseAreaDirectoryThatCannotBeMade(
        board_, known_, checked.fields, checked.path(), line_number, directories_to_make);
    store_index_.Read(board_.files_ra, SourceOf(number), record);
    if (cp437_listing) {
      CheckAreaNameEncoding(checked.fields, record, number_text, line_number, box_replacement);
    }
    flag_half.Add(checked.fields, record);
    uint8_t present =
        RefuseFdbNamesHeldOtherwise(known_, fdb_directories_, number_text, kAllFdbKinds);
    fdb_present_[line_number - 2] = present;
    NoteFdbFilesToMake(first_made, number, present);
  }
  if (refusal) std::rethrow_exception(refusal);
  flag_half.Check(listing_name_);
  RefuseFdbDirectoriesToMakeIn(board_.fs, fdb_directories_, first_made);
}

void Import::ImportLine(size_t line_number) {
  current_area_ = line_->area;
  area_num_text_ = LongToStr(current_area_);
  // Numbers without a line get the record of their area with its listing fields empty.
  while (area_count_ + 1 < current_area_) {
    ++area_count_;
    LoadRecordOf(area_count_);
    WriteGapRecord();
  }
  ++area_count_;
  listed_[current_area_] = true;
  bool unused = line_->unused;
  if (!unused) CreateMissingFdbFiles();
  LoadRecordOf(current_area_);
  if (unused) {
    WriteGapRecord();
    return;
  }
  MergeLine(line_number);
  WriteRecord();
}

void Import::ReadListing() {
  std::string journal_name = RenumJournalName(AddBackslash(board_.config.FileBasePath()));
  RenumJournal journal;
  if (options_.command == Command::kUse && ReadPendingJournal(board_, journal_name, &journal)) {
    FatalError("a renumbering was broken off, run RENUM again to finish it!",
               std::string(kRunCheckRow));
  }
  std::optional<ListingReader> listing;
  if (!lines_given_) listing.emplace(OpenListingFile(board_, listing_name_));
  // The FDB directories are read while the listing is (a run that erased
  // their stale temporaries has begun their reads already).
  fdb_directories_ = FdbDirectoriesOf(board_.config.FileBasePath());
  for (const std::string& directory : fdb_directories_) known_.ReadAhead(directory);
  if (listing) CheckListingStart(listing_name_, listing->header(), listing->AtEnd());
  store_index_ = AreaIndex::Build(board_.files_ra);
  CheckLines(listing ? &*listing : nullptr);
  Commit commit(board_, options_.make_backups);
  commit.RefuseUnreplaceable();
  commit.ClearNames();
  files_tmp_ = commit.CreateNewStore();
  // Line 1 is the header.
  size_t line_number = 1;
  for (size_t i = 0; i < lines_.size(); ++i) {
    line_ = &lines_[i];
    line_fdb_present_ = fdb_present_[i];
    line_directory_there_ = directory_there_[i];
    ImportLine(++line_number);
  }
  line_ = nullptr;
  lines_.clear();
  std::vector<uint8_t>().swap(fdb_present_);
  std::vector<bool>().swap(directory_there_);
  known_.Clear();
  if (old_numbers_ == nullptr) KeepUnusedRecordsBehindTheLastLine();
}

// The unused records that follow the last line's area in FILES.RA are kept
// as it holds them: a listing that leaves unused areas out (MAKE /S) ends
// before them, and comes back byte for byte. From the first used area on,
// the areas behind the last line are dropped.
void Import::KeepUnusedRecordsBehindTheLastLine() {
  while (area_count_ < kMaxAreaNumber && store_index_.Holds(area_count_ + 1)) {
    LoadRecordOf(area_count_ + 1);
    if (!record_.IsUnused()) return;
    ++area_count_;
    WriteGapRecord();
  }
}

uint8_t RefuseFdbNamesHeldOtherwise(KnownDirectories& known, const FdbDirectories& directories,
                                    std::string_view area_num_text, uint8_t made) {
  uint8_t present = 0;
  for (size_t k = 0; k < kFdbKinds.size(); ++k) {
    const std::string& directory = directories[k];
    FdbLeaf leaf(kFdbKinds[k], area_num_text);
    if (known.FileExists(directory, leaf.view())) {
      present |= static_cast<uint8_t>(1u << k);
    } else if (known.MayHoldOther(directory, leaf.view())) {
      std::string name = directory + std::string(leaf.view());
      if (made & (1u << k)) {
        RefuseNoFileAt(known.fs(), name);
      } else {
        RefuseDanglingLink(known.fs(), name);
      }
    }
  }
  return present;
}

void NoteFdbFilesToMake(FirstFdbFilesToMake& first, uint16_t area, uint8_t present) {
  for (size_t k = 0; k < kFdbKinds.size(); ++k) {
    if ((present & (1u << k)) == 0 && first[k] == 0) first[k] = area;
  }
}

void RefuseFdbDirectoriesToMakeIn(FileSystem& fs, const FdbDirectories& directories,
                                  const FirstFdbFilesToMake& first) {
  for (size_t k = 0; k < kFdbKinds.size(); ++k) {
    if (first[k] == 0) continue;
    const std::string& directory = directories[k];
    std::string name = directory + FdbFileLeaf(kFdbKinds[k], LongToStr(first[k]));
    bool writable = true;
    DosError error = fs.MayWrite(directory, &writable);
    if (error == kDosFileNotFound || error == kDosPathNotFound) {
      StopOnIoError(kDosPathNotFound, "create", name);
    }
    if (error == kDosOk && !writable) StopOnIoError(kDosAccessDenied, "create", name);
  }
}

File OpenListingFile(const Board& board, const std::string& listing_name) {
  File file;
  DosError error = File::TryOpen(board.fs, listing_name, OpenMode::kReadOnly, &file);
  if (error == kDosOk) return file;
  std::string message = "either " + listing_name + " disappeared, or you made a typo!";
  if (error == kDosFileNotFound || error == kDosPathNotFound) {
    FatalError(message, UnmappedDriveReason(board, listing_name));
  }
  FatalError(message, error == kDosAccessDenied
                          ? listing_name + " is there, but may not be read (access denied)"
                          : "DOS error " + LongToStr(error) + " on open of " + listing_name);
}

void CheckListingStart(const std::string& listing_name, const std::string& header,
                       bool no_line_follows) {
  if (IsAreaOrUnusedLine(header)) {
    FatalError(listing_name + " lacks its header line!",
               FaultDetail(1, {{},
                               "the line of area " + std::string(TypedAreaNumber(header)) +
                                   " stands where the header belongs"}));
  }
  if (no_line_follows) {
    FatalError(listing_name + " holds no area line!",
               header.empty() ? "the file is empty"
                              : "line 1 is taken for the header and no line follows it");
  }
}

}  // namespace keldrix
