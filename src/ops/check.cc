// The check of a board (CHECK): everything read through the file system,
// nothing written; each fault found becomes a finding of its area.
#include "ops/check.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "formats/area_line.h"
#include "formats/area_store.h"
#include "formats/fdb_names.h"
#include "formats/listing_layout.h"
#include "formats/renum_journal.h"
#include "ops/board_drive.h"
#include "ops/commit.h"
#include "ops/dos_reach.h"
#include "ops/operations.h"
#include "ops/report_field.h"
#include "platform/dos_name.h"
#include "util/file_ops.h"
#include "util/little_endian.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr uint8_t kFileEntries = kAttrAny & ~kAttrDirectory;

std::string Num(uint64_t n) { return std::to_string(n); }

// The area an FDB file name of `kind` is of ("FDB12.HDR" or "fdb12.hdr" in
// HDR is 12, as the board names them, without leading zeros); 0 for any
// other name.
uint32_t FdbAreaOf(std::string_view name, std::string_view extension) {
  if (name.size() < 5 || !EqualsIgnoringCase(name.substr(0, 3), "FDB")) return 0;
  size_t dot = name.find('.');
  if (dot == std::string_view::npos || !EqualsIgnoringCase(name.substr(dot + 1), extension)) {
    return 0;
  }
  std::string_view digits = name.substr(3, dot - 3);
  if (digits.empty() || digits.size() > 5 || digits[0] == '0') return 0;
  uint32_t area = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    area = area * 10 + static_cast<uint32_t>(c - '0');
  }
  return area;
}

// The size of a file, read without touching it; 0 when it cannot be opened.
uint64_t SizeOf(FileSystem& fs, const std::string& name) {
  FileId id = -1;
  if (fs.Open(name, OpenMode::kReadOnly, &id) != kDosOk) return 0;
  uint64_t size = 0;
  fs.Size(id, &size);
  fs.Close(id);
  return size;
}

// Why a directory is not there: " does not exist", what holds its name (a
// file, a link that leads nowhere), or the drive it is on is not mapped.
std::string NotThere(const Board& board, const std::string& directory) {
  std::string instead =
      WhatStandsInstead(board.fs, WithoutFinalSeparator(directory), NodeKind::kDirectory);
  if (!instead.empty()) return " is " + instead;
  std::string unmapped = UnmappedDriveReason(board, directory);
  if (unmapped.empty()) unmapped = TwoSpellingsOnTheWay(board.fs, WithoutFinalSeparator(directory));
  return unmapped.empty() ? " does not exist" : " cannot be found: " + unmapped;
}

}  // namespace

// A named pipe is not opened: the open would wait for a writer.
std::string HoldingOf(FileSystem& fs, const std::string& name) {
  NodeKind kind = NodeKind::kFile;
  if (fs.GetNodeKind(name, &kind) == kDosOk && kind != NodeKind::kFile) return NodeKindText(kind);
  return CountOf(SizeOf(fs, name), "byte");
}

std::string Enumeration(const std::vector<std::string>& items) {
  std::string text;
  for (size_t k = 0; k < items.size(); ++k) {
    if (k > 0) text += k + 1 == items.size() ? " and " : ", ";
    text += items[k];
  }
  return text;
}

std::string Shown(const std::string& name) {
  return DirectoryPart(name).empty() ? name + " in the current directory" : name;
}

uint32_t Check::AreaOf(size_t k) const {
  uint32_t number = records_[k].Word(area::kAreaNum);
  return number != 0 ? number : static_cast<uint32_t>(k + 1);
}

const AreaRecord* Check::RecordOf(uint32_t area) const {
  if (area >= positions_.size() || positions_[area].empty()) return nullptr;
  return &records_[positions_[area].front() - 1];
}

// RENUM numbers the lines of the listing MAKE writes by their place, the
// record at place `number` its line: it refuses to give that area the
// number of FDB files no line held.
uint32_t Check::RenumberedOnto(uint32_t number) const {
  if (RecordOf(number) != nullptr || number > records_.size()) return 0;
  return AreaOf(number - 1);
}

bool Check::IsUsedArea(uint32_t area) const {
  const AreaRecord* record = RecordOf(area);
  return record != nullptr && !record->IsUnused();
}

// Every record of FILES.RA, and the bytes of a partial one behind them.
void Check::ReadStore() {
  File& store = board_.files_ra;
  store.Seek(0);
  for (;;) {
    AreaRecord record;
    size_t filled = 0;
    while (filled < AreaRecord::kSize) {
      size_t got = store.ReadSome(record.bytes.data() + filled, AreaRecord::kSize - filled);
      if (got == 0) break;
      filled += got;
    }
    if (filled < AreaRecord::kSize) {
      partial_bytes_ = filled;
      break;
    }
    records_.push_back(record);
  }
  IndexPositions();
}

void Check::IndexPositions() {
  positions_.clear();
  for (size_t k = 0; k < records_.size(); ++k) {
    uint32_t area = AreaOf(k);
    // A position past the last area number names no area at all.
    if (area > 0xFFFF) continue;
    if (positions_.size() <= area) positions_.resize(area + 1);
    positions_[area].push_back(static_cast<uint32_t>(k + 1));
  }
}

DirectoryEntries Check::ReadFiles(const std::string& directory, DirectoryRead& read, bool* exists,
                                  DirectoryEntries* no_files) {
  DirectoryEntries files;
  DosError error = read.Finish(&files);
  if (error != kDosOk) {
    // A host that reads no directory whole, or a directory whose names
    // cannot be looked at, lists its files in a search.
    std::vector<std::string> names;
    error = board_.fs.Find(directory + "*.*", kFileEntries, &names);
    for (const std::string& name : names) files.Append(name, DirectoryEntries::Kind::kFile);
  }
  *exists = error == kDosOk;
  std::vector<std::string> left_out;
  files.ForEach([&](const DirectoryEntries::Entry& entry) {
    using Kind = DirectoryEntries::Kind;
    EntryKind kind = EntryKind::kOther;
    bool directory_or_nothing =
        entry.kind == Kind::kDirectory ||
        (entry.kind == Kind::kUnsure &&
         (board_.fs.GetEntryKind(directory + std::string(entry.name), &kind) != kDosOk ||
          kind == EntryKind::kDirectory));
    if (directory_or_nothing) left_out.emplace_back(entry.name);
  });
  for (const std::string& name : left_out) {
    files.Remove(name);
    no_files->Append(name, DirectoryEntries::Kind::kOther);
  }
  return files;
}

std::string Check::JournalName() const {
  return RenumJournalName(AddBackslash(board_.config.FileBasePath()));
}

void Check::StartFdbDirectoryReads() {
  fdb_names_ = FdbDirectoriesOf(AddBackslash(board_.config.FileBasePath()));
  // The three are read side by side.
  for (const std::string& directory : fdb_names_) {
    fdb_reads_.push_back(board_.fs.StartDirectoryRead(directory, EntryDetail::kKindsAndWriting));
  }
}

void Check::ReadFdbDirectories() {
  for (size_t k = 0; k < fdb_names_.size(); ++k) {
    bool exists = false;
    fdb_no_files_.emplace_back();
    fdb_directories_.push_back(
        ReadFiles(fdb_names_[k], *fdb_reads_[k], &exists, &fdb_no_files_[k]));
    fdb_directory_exists_.push_back(exists);
  }
  fdb_reads_.clear();
}

// What a journal beside the FDB directories means: a renumbering to finish,
// one that moved nothing (which USE and RENUM discard), or a damaged one.
void Check::ReadJournal() {
  std::string name = JournalName();
  uint8_t attributes = 0;
  if (board_.fs.GetAttributes(name, &attributes) != kDosOk) return;
  // A named pipe is not opened: the read would wait for a writer. USE and
  // RENUM take it for no journal.
  NodeKind kind = NodeKind::kFile;
  if (board_.fs.GetNodeKind(name, &kind) == kDosOk && kind != NodeKind::kFile) {
    journal_ = JournalState::kNoFile;
    journal_node_ = NodeKindText(kind);
    return;
  }
  RenumJournal journal;
  JournalRead read = ReadRenumJournal(board_.fs, name, &journal);
  if (read == JournalRead::kDamaged) {
    journal_ = JournalState::kDamaged;
  } else if (read == JournalRead::kCutShort ||
             (journal.stage == RenumStage::kMoving && journal.Moves().empty())) {
    journal_ = JournalState::kNoMove;
  } else {
    journal_ = JournalState::kPending;
  }
}

// The temporaries of stopped runs: "files.tmp", "rdx.tmp", "rdx.old" and
// replacements ("*.kx~") in RaPath, replacements in the FDB directories,
// and the work file "keldrix.new" and replacements in the current directory.
void Check::ReadLeftovers() {
  // "*.kx~", tested without the cost of a wildcard match on every FDB file.
  auto is_replacement = [](const std::string& name) {
    return name.size() > 4 &&
           EqualsIgnoringCase(std::string_view(name).substr(name.size() - 4), ".KX~");
  };
  std::vector<std::string> names;
  if (board_.fs.Find(board_.ra_path + "*.*", kFileEntries, &names) == kDosOk) {
    for (const std::string& name : names) {
      std::string folded = FoldedName(name);
      if (folded == "FILES.TMP" || folded == "RDX.TMP" || folded == "RDX.OLD" ||
          is_replacement(folded)) {
        leftovers_.push_back(board_.ra_path + name);
      }
    }
  }
  for (size_t k = 0; k < kFdbKinds.size(); ++k) {
    std::vector<std::string> found;
    fdb_directories_[k].ForEach([&](const DirectoryEntries::Entry& entry) {
      std::string name(entry.name);
      if (is_replacement(name)) found.push_back(fdb_names_[k] + name);
    });
    // In the order of a search.
    std::sort(found.begin(), found.end());
    leftovers_.insert(leftovers_.end(), found.begin(), found.end());
  }
  if (board_.fs.SameFile(board_.ra_path + ".", ".")) return;
  if (board_.fs.Find("*.*", kFileEntries, &names) != kDosOk) return;
  for (const std::string& name : names) {
    std::string folded = FoldedName(name);
    if (folded == "KELDRIX.NEW" || is_replacement(folded)) leftovers_.push_back(name);
  }
}

void Check::ReadBoard() {
  StartFdbDirectoryReads();
  ReadStore();
  // By its used record, where an unused one of its number stands before it.
  for (uint32_t area = 1; area < positions_.size(); ++area) {
    if (positions_[area].empty()) continue;
    const AreaRecord& named = records_[KeeperOf(area) - 1];
    if (!named.IsUnused()) findings_.NameArea(area, named.String(area::kAreaName));
  }
  ReadFdbDirectories();
  ReadJournal();
  ReadLeftovers();
}

namespace {

// "5", "2-4 and 7": the numbers, ascending, as ranges; of many, the first
// eight and how many more ("... 16 and 3 more"), to keep the row short.
std::string NumberRanges(const std::vector<uint32_t>& numbers) {
  constexpr size_t kShown = 8;
  std::vector<std::string> ranges;
  size_t more = 0;
  for (size_t k = 0; k < numbers.size();) {
    size_t last = k;
    while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
    if (ranges.size() < kShown) {
      ranges.push_back(last == k ? Num(numbers[k]) : Num(numbers[k]) + "-" + Num(numbers[last]));
    } else {
      ++more;
    }
    k = last + 1;
  }
  if (more != 0) ranges.push_back(Num(more) + " more");
  return Enumeration(ranges);
}

}  // namespace

// The numbers below the highest a listing carries of which FILES.RA holds
// no record: USE writes an empty record for each, so that FILES.RA changes.
void Check::CheckGaps() {
  uint32_t highest =
      std::min<uint32_t>(static_cast<uint32_t>(positions_.size()), kMaxListedArea + 1);
  while (highest > 0 && positions_[highest - 1].empty()) --highest;
  std::vector<uint32_t> gaps;
  for (uint32_t area = 1; area + 1 < highest; ++area) {
    if (positions_[area].empty()) gaps.push_back(area);
  }
  if (gaps.empty()) return;
  findings_.AddWarning(
      0, "FILES.RA holds no record of " + std::string(gaps.size() == 1 ? "area " : "areas ") +
             NumberRanges(gaps) + ", between the others: USE writes an empty one " +
             (gaps.size() == 1 ? "for it" : "for each"));
}

void Check::CheckStore() {
  if (records_.empty() && partial_bytes_ == 0) {
    findings_.AddError(0,
                       "FILES.RA holds no record: the BBS has no file area, and USE and RENUM "
                       "refuse the listing MAKE writes of it, which holds no area line");
  }
  if (partial_bytes_ != 0) {
    findings_.AddError(0, "FILES.RA ends in a partial record of " + Num(partial_bytes_) +
                              " bytes behind its " + CountOf(records_.size(), "record") +
                              ", USE and RENUM refuse it");
  }
  size_t unnumbered = static_cast<size_t>(std::count_if(
      records_.begin(), records_.end(), [](const AreaRecord& r) { return r.Word(0) == 0; }));
  if (unnumbered != 0) {
    findings_.AddWarning(0, "FILES.RA holds " + CountOf(unnumbered, "record") +
                                " numbered 0, as an older version of RemoteAccess wrote them: "
                                "each is the area of its position, USE numbers it");
  }
  for (uint32_t area = 1; area < positions_.size(); ++area) {
    const std::vector<uint32_t>& held = positions_[area];
    if (held.empty()) continue;
    if (held.size() >= 2) {
      std::vector<std::string> records;
      for (uint32_t p : held) records.push_back(Num(p));
      std::string count = held.size() == 2 ? "two" : Num(held.size());
      findings_.AddError(area, "FILES.RA holds " + count + " records of this area, records " +
                                   Enumeration(records) + ", USE and RENUM refuse it");
    }
    if (area > kMaxListedArea) {
      findings_.AddError(area, "its number is above 9999, no listing can carry it");
    }
  }
}

void Check::CheckBoardWriting() {
  bool writable = true;
  board_.fs.MayWrite(WithoutFinalSeparator(board_.ra_path), &writable);
  if (!writable) {
    findings_.AddError(0, "the directory " + board_.ra_path +
                              " may not be written, USE and RENUM need to write there");
  }
  // Not the board's: CHECK may run where the listing is not made.
  writable = true;
  if (!board_.fs.SameFile(board_.ra_path + ".", ".") &&
      board_.fs.MayWrite(".", &writable) == kDosOk && !writable) {
    findings_.AddWarning(0,
                         "the current directory may not be written, MAKE writes the listing "
                         "KELDRIX.LST there and RENUM its work file keldrix.new");
  }
  // Both are opened for reading and writing at the start of USE and RENUM.
  struct Opened {
    const char* name;
    const char* shown;
  };
  for (Opened file : {Opened{"files.ra", "FILES.RA"}, Opened{"config.ra", "CONFIG.RA"}}) {
    writable = true;
    board_.fs.MayWrite(board_.ra_path + file.name, &writable);
    if (!writable) {
      findings_.AddError(
          0, std::string(file.shown) + " may not be written, USE and RENUM refuse to run");
    }
  }
}

DosError Check::ReadIndex(std::vector<uint8_t>* bytes) {
  File index;
  DosError error =
      File::TryOpen(board_.fs, board_.ra_path + "files.rdx", OpenMode::kReadOnly, &index);
  if (error == kDosPathNotFound) error = kDosFileNotFound;
  if (error != kDosOk) return error;
  std::array<uint8_t, 16384> block;
  while (size_t got = index.ReadSome(block.data(), block.size())) {
    bytes->insert(bytes->end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(got));
  }
  index.Close();
  return kDosOk;
}

void Check::CheckIndex() {
  // A named pipe would keep CHECK waiting for a writer, a device give it
  // bytes for ever; neither is an index the BBS can read, nor a directory.
  NodeKind kind = NodeKind::kFile;
  if (board_.fs.GetNodeKind(board_.ra_path + "files.rdx", &kind) == kDosOk &&
      kind != NodeKind::kFile) {
    findings_.AddError(0, "FILES.RDX is " + NodeKindText(kind) + ", the BBS cannot find its areas");
    return;
  }
  std::vector<uint8_t> bytes;
  DosError error = ReadIndex(&bytes);
  if (error == kDosFileNotFound) {
    findings_.AddError(0, "FILES.RDX is missing, the BBS cannot find its areas");
    return;
  }
  if (error != kDosOk) {
    findings_.AddError(0, "FILES.RDX may not be read (DOS error " + Num(error) + ")");
    return;
  }
  bool writable = true;
  board_.fs.MayWrite(board_.ra_path + "files.rdx", &writable);
  if (!writable) {
    findings_.AddError(0, "FILES.RDX may not be written, USE and RENUM cannot replace it");
  }
  size_t entries = bytes.size() / 2;
  if (bytes.size() % 2 != 0) {
    findings_.AddError(0, "FILES.RDX ends in a partial entry of 1 byte behind its " +
                              CountOf(entries, "entry", "entries"));
  }
  std::string against = " for the " + CountOf(records_.size(), "record") + " of FILES.RA";
  if (entries < records_.size()) {
    findings_.AddError(
        0, "FILES.RDX is short, it holds " + CountOf(entries, "entry", "entries") + against);
  } else if (entries > records_.size()) {
    findings_.AddError(0, "FILES.RDX holds " + CountOf(entries, "entry", "entries") + against);
  }
  for (size_t k = 0; k < std::min(entries, records_.size()); ++k) {
    uint16_t named = LoadWord(&bytes[2 * k]);
    uint16_t area = static_cast<uint16_t>(AreaOf(k));
    if (named == area) continue;
    findings_.AddError(0, "entry " + Num(k + 1) + " of FILES.RDX names area " + Num(named) +
                              ", record " + Num(k + 1) + " of FILES.RA is area " + Num(area));
    break;
  }
}

bool Check::HoldsNoFile(size_t k, std::string_view leaf, const DirectoryEntries::Entry* entry,
                        std::string* what) {
  if (entry == nullptr) {
    if (fdb_no_files_[k].CountAlike(leaf) == 0) return false;
  } else if (entry->kind == DirectoryEntries::Kind::kFile) {
    return false;
  }
  *what = WhatStandsInstead(board_.fs, fdb_names_[k] + std::string(leaf), NodeKind::kFile);
  return !what->empty();
}

void Check::CheckFdbFiles(uint32_t area) {
  std::vector<std::string> missing;
  std::vector<std::string> read_only;
  std::string number = Num(area);
  for (size_t k = 0; k < kFdbKinds.size(); ++k) {
    if (!fdb_directory_exists_[k]) continue;
    std::string leaf = FdbFileLeaf(kFdbKinds[k], number);
    DirectoryEntries::Entry entry{};
    size_t spellings = fdb_directories_[k].FindAlike(leaf, &entry);
    // A directory, a named pipe or a device in its place: USE cannot make
    // the file, nor the BBS open it.
    std::string what;
    if (spellings <= 1 && HoldsNoFile(k, leaf, spellings == 0 ? nullptr : &entry, &what)) {
      findings_.AddError(area, "its FDB file " + fdb_names_[k] + leaf + " is " + what);
      continue;
    }
    if (spellings == 0) {
      missing.push_back(fdb_names_[k] + leaf);
      continue;
    }
    // Two spellings are the FDB directory's finding.
    if (spellings != 1) {
      if (fdb_spelled_twice_.size() <= area) fdb_spelled_twice_.resize(area + 1);
      fdb_spelled_twice_[area] |= static_cast<uint8_t>(1u << k);
      continue;
    }
    bool writable = entry.writing == DirectoryEntries::Writing::kYes;
    if (entry.writing == DirectoryEntries::Writing::kAsk) {
      board_.fs.MayWrite(fdb_names_[k] + leaf, &writable);
    }
    if (!writable) read_only.push_back(fdb_names_[k] + leaf);
  }
  if (!missing.empty()) {
    findings_.AddError(area, (missing.size() == 1 ? "its FDB file " : "its FDB files ") +
                                 Enumeration(missing) + (missing.size() == 1 ? " is" : " are") +
                                 " missing");
  }
  if (!read_only.empty()) {
    findings_.AddError(area, Enumeration(read_only) + " may not be written");
  }
}

void Check::CheckFilePath(uint32_t area, const AreaRecord& record) {
  std::string path = record.String(area::kFilePath);
  if (path.empty()) {
    findings_.AddError(area, "its FilePath is empty");
    return;
  }
  if (std::optional<LineFault> fault = FilePathDosFault(path)) {
    findings_.AddError(area, "DOS cannot open its FilePath " + path + ": " + fault->what);
    return;
  }
  std::string directory;
  try {
    directory = WithoutFinalSeparator(OnBoardDrive(board_.ra_path, path));
  } catch (const FatalStop& stop) {
    findings_.AddError(area, stop.message);
    return;
  }
  if (!known_.DirExists(directory)) {
    uint8_t device = record.Byte(area::kDevice);
    // A file, a named pipe or a link that leads nowhere holds its name:
    // neither USE nor CHECK /F can make it.
    std::string instead = WhatStandsInstead(board_.fs, directory, NodeKind::kDirectory);
    if (!instead.empty()) {
      findings_.AddError(area, "its directory " + path + " is " + instead);
    } else if (device == 0) {
      findings_.AddError(area, "its directory " + path + NotThere(board_, directory));
    } else {
      findings_.AddWarning(area, "its directory " + path + " does not exist, on device " +
                                     Num(device) + " that may not be there now");
    }
    return;
  }
  // Told from the read of its parent, which the test above made.
  const DirectoryEntries* parent = known_.Entries(DirectoryPart(directory));
  if (parent != nullptr && parent->CountAlike(FilePart(directory)) >= 2) {
    ReportSpellings(area, "its directory " + path, parent->NamesAlike(FilePart(directory)));
  }
  // DOS may enter the other spelling, where the directory is not.
  auto [twins, fresh] = twins_on_the_way_.try_emplace(DirectoryPart(directory));
  if (fresh) twins->second = TwoSpellingsOnTheWay(board_.fs, directory);
  if (!twins->second.empty()) {
    findings_.AddError(
        area, "its directory " + path + " may not be the one DOS enters: " + twins->second);
  }
  if (!known_.MayWrite(directory)) {
    findings_.AddError(area, "its directory " + path + " may not be written");
  }
}

void Check::CheckSpellings(const std::string& subject, const std::string& directory) {
  std::vector<std::string> names;
  if (board_.fs.Spellings(WithoutFinalSeparator(directory), &names) != kDosOk) return;
  if (names.size() >= 2) ReportSpellings(0, subject, names);
}

void Check::ReportSpellings(uint32_t area, const std::string& subject,
                            const std::vector<std::string>& names) {
  findings_.AddError(area, subject + " names " + Num(names.size()) + " directories, " +
                               Enumeration(names) + ": remove one of them");
}

void Check::CheckAreaLink(uint32_t area, const AreaRecord& record, size_t offset,
                          const char* column) {
  uint16_t target = record.Word(offset);
  if (target == 0) return;
  std::string what = std::string("its ") + column + " area " + Num(target);
  if (RecordOf(target) == nullptr) {
    findings_.AddWarning(area, what + " is not in FILES.RA");
  } else if (!IsUsedArea(target)) {
    findings_.AddWarning(area, what + " is unused");
  }
}

bool Check::NamesNoArchiver(const AreaRecord& record) const {
  uint8_t arc_type = record.Byte(area::kArcType);
  if (arc_type == 0) return false;
  return arc_type > board_.archivers.size() ||
         board_.archivers[arc_type - 1].find_first_not_of(' ') == std::string::npos;
}

void Check::CheckArcType(uint32_t area, const AreaRecord& record) {
  if (!NamesNoArchiver(record)) return;
  uint8_t arc_type = record.Byte(area::kArcType);
  findings_.AddWarning(area, "its ArcType " + Num(arc_type) +
                                 " names no archiver of CONFIG.RA, the listing shows none");
}

void Check::CheckAreas() {
  for (uint32_t area = 1; area < positions_.size(); ++area) {
    if (!IsUsedArea(area)) continue;
    ++area_count_;
    const AreaRecord& record = *RecordOf(area);
    CheckFdbFiles(area);
    CheckFilePath(area, record);
    CheckAreaLink(area, record, area::kMoveArea, "Move");
    CheckAreaLink(area, record, area::kUploadArea, "Upld");
    CheckArcType(area, record);
  }
}

namespace {

// What USE refuses of the line of `record` in a listing: a value too wide
// for its columns, a byte that breaks the line. A FilePath DOS cannot open
// has a row of its own.
std::vector<LineFault> LineFaultsOf(const AreaRecord& record, const Archivers& archivers,
                                    bool utf8_listing) {
  std::vector<LineFault> faults = AreaLineFaults(record, archivers, utf8_listing);
  std::string file_path = std::string(kFilePathCol.label) + " (";
  std::erase_if(faults, [&](const LineFault& f) { return f.where.starts_with(file_path); });
  return faults;
}

// "FilePath c:\files\ -> C:\FILES\": each column whose value differs, as the
// listing writes it, and the other bytes that differ.
std::string ChangedColumns(const AreaRecord& before, const AreaRecord& after,
                           const Archivers& archivers) {
  std::vector<std::string> changes;
  std::array<bool, AreaRecord::kSize> unexplained{};
  for (size_t i = 0; i < unexplained.size(); ++i) {
    unexplained[i] = before.bytes[i] != after.bytes[i];
  }
  for (const ReportField& f : ListingFields(false)) {
    if (SameValue(before, after, f)) continue;
    std::string was;
    std::string now;
    AppendShownChange(before, after, f, archivers, &was, &now);
    MarkShown(before, after, f, unexplained);
    changes.push_back(f.label + " " + was + " -> " + now);
  }
  std::string other = OffsetRanges(unexplained);
  if (!other.empty()) changes.push_back("bytes " + other);
  return Enumeration(changes);
}

}  // namespace

// A line MAKE writes that USE takes, `parsed`, and writes back otherwise
// than the record holds it: the next USE of an unedited listing changes it.
void Check::CheckRecordUseWrites(uint32_t area, const AreaRecord& record,
                                 const DecodedAreaLine& parsed, bool de_flag) {
  AreaRecord back = record;
  LayListingFields(parsed.fields, back, de_flag);
  StoreFilePath(back, parsed.path());
  // An ArcType that names no archiver has a row of its own.
  if (NamesNoArchiver(record)) back.SetByte(area::kArcType, record.Byte(area::kArcType));
  if (back.bytes == record.bytes) return;
  findings_.AddWarning(area, "USE of the line MAKE writes of it changes " +
                                 ChangedColumns(record, back, board_.archivers));
}

// The lines MAKE writes, in the order of FILES.RA, the UNUSED lines among
// them. Of two records of one area and of an area above 9999 other rows tell.
void Check::CheckListingLines() {
  // Made once: the lines of 9999 areas are built one after the other.
  const DecodeOptions decode = DecodeOptionsOf(board_, options_);
  LineBuilder builder;
  uint32_t previous = 0;
  for (size_t k = 0; k < records_.size(); ++k) {
    const AreaRecord& record = records_[k];
    uint32_t area = AreaOf(k);
    std::vector<LineFault> faults;
    if (previous != 0 && area <= previous) {
      faults.push_back(
          {ColumnsText(kAreaNumColumn.label, kAreaNumColumn.column, kAreaNumColumn.width),
           NotAscendingText(static_cast<uint16_t>(area), static_cast<uint16_t>(previous))});
    }
    previous = area;
    if (record.IsUnused()) {
      // MAKE /S leaves the line out, and USE takes that listing.
      if (!faults.empty() && area <= kMaxListedArea && positions_[area].size() == 1) {
        findings_.AddError(area, "USE refuses the UNUSED line MAKE writes of it, " +
                                     FaultDetail(0, faults.front()) +
                                     "; the listing of MAKE /S leaves it out");
      }
      continue;
    }
    if (area > kMaxListedArea || positions_[area].size() != 1) continue;
    // The line as MAKE numbers it, decoded as USE decodes it. Read from a
    // file, a line ends at a line break and tells its tab: a line with a
    // control character is no line decoded here, and of one USE takes there
    // is no fault to name.
    AreaRecord numbered = record;
    numbered.SetWord(area::kAreaNum, static_cast<uint16_t>(area));
    std::string_view line = BuildAreaLine(numbered, board_.archivers, decode.de_flag, builder);
    ParsedAreaLine parsed = ParseAreaLine(line, decode);
    bool read_alike = std::none_of(line.begin(), line.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    std::vector<LineFault> text_faults;
    if (parsed.fault || !read_alike) text_faults = LineFaultsOf(record, board_.archivers, false);
    faults.insert(faults.end(), text_faults.begin(), text_faults.end());
    if (faults.empty()) {
      if (!parsed.fault) CheckRecordUseWrites(area, numbered, parsed.line, decode.de_flag);
      continue;
    }
    std::string text = "USE refuses the line MAKE writes of it, " + FaultDetail(0, faults.front());
    if (faults.size() > 1) text += ", and " + Num(faults.size() - 1) + " more";
    // MAKE /U writes a line break of a name as its glyph.
    if (faults.size() == text_faults.size() &&
        LineFaultsOf(record, board_.archivers, true).empty()) {
      findings_.AddWarning(area, text + "; it reads the line of MAKE /U");
    } else {
      findings_.AddError(area, text);
    }
  }
}

// The names of FDB directory `k` that may give a finding, in the order of a
// search: all but the FDB files of used areas that CheckFdbFiles found in
// one spelling.
std::vector<std::string> Check::NamesToReport(size_t k) const {
  std::vector<std::string> names;
  fdb_directories_[k].ForEach([&](const DirectoryEntries::Entry& entry) {
    uint32_t area = FdbAreaOf(entry.name, kFdbKinds[k]);
    bool twice = area < fdb_spelled_twice_.size() && (fdb_spelled_twice_[area] & (1u << k));
    if (area != 0 && IsUsedArea(area) && !twice) return;
    names.emplace_back(entry.name);
  });
  std::sort(names.begin(), names.end());
  return names;
}

void Check::CheckFdbDirectories() {
  // The BBS looks for every FDB file below FileBasePath.
  const std::string& base = board_.config.FileBasePath();
  if (base.empty()) {
    // The FDB directories would be taken from the root of a current drive.
    findings_.AddError(0, "CONFIG.RA names no FileBasePath, below which the FDB files stand");
    return;
  }
  if (std::optional<DosNameFault> fault = FindDosNameFault(base)) {
    findings_.AddError(
        0, "DOS cannot open the FileBasePath " + base + " of CONFIG.RA: " + fault->what);
  }
  if (DirExists(board_.fs, AddBackslash(base))) {
    CheckSpellings("the FileBasePath " + AddBackslash(base) + " of CONFIG.RA", base);
  }
  for (size_t k = 0; k < kFdbKinds.size(); ++k) {
    std::string kind(kFdbKinds[k]);
    const std::string& directory = fdb_names_[k];
    if (!fdb_directory_exists_[k]) {
      // One that is there but may not be read hides which files it holds.
      findings_.AddError(0, "the FDB directory " + directory +
                                (DirExists(board_.fs, directory)
                                     ? " may not be read, its FDB files cannot be checked"
                                     : NotThere(board_, directory)));
      continue;
    }
    CheckSpellings("the FDB directory " + directory, directory);
    bool writable = false;
    board_.fs.MayWrite(WithoutFinalSeparator(directory), &writable);
    if (!writable) findings_.AddError(0, "the FDB directory " + directory + " may not be written");
    const DirectoryEntries& entries = fdb_directories_[k];
    bool renumbering = journal_ == JournalState::kPending || journal_ == JournalState::kDamaged;
    for (const std::string& entry : NamesToReport(k)) {
      std::string folded = FoldedName(entry);
      std::string name = directory + entry;
      uint32_t area = FdbAreaOf(folded, kind);
      size_t spellings = entries.CountAlike(entry);
      if (spellings >= 2) {
        std::vector<std::string> names = entries.NamesAlike(entry);
        // Told once, at the first of the spellings.
        if (names.front() != entry) continue;
        findings_.AddError(area, directory + folded + " names " + Num(spellings) + " files, " +
                                     Enumeration(names) + ": remove one of them");
      } else if (area != 0 && !IsUsedArea(area)) {
        std::string held = name + " (" + HoldingOf(board_.fs, name) + ")";
        // While a renumbering stands it may be a file it moved, which RENUM
        // puts in place when it finishes.
        uint32_t taker = renumbering ? 0 : RenumberedOnto(area);
        if (taker != 0) {
          findings_.AddError(0, held +
                                    " is of no area of FILES.RA, and RENUM refuses to run: "
                                    "it would give its number to area " +
                                    Num(taker) + ", move it away first");
        } else {
          findings_.AddWarning(0, held + " is of no used area, it is left as it is");
        }
      }
      if (FdbAreaOf(folded, "QVR") != 0 && !renumbering) {
        findings_.AddError(0, name +
                                  " is left by a renumbering that no journal accounts for: it may "
                                  "hold the only copy of an FDB file, and RENUM refuses to run");
      }
    }
  }
}

void Check::CheckJournal() {
  std::string name = JournalName();
  switch (journal_) {
    case JournalState::kNone:
      break;
    case JournalState::kPending:
      findings_.AddError(0, name +
                                " stands: a renumbering was broken off and USE refuses to run, "
                                "run keldrix RENUM to finish it");
      break;
    case JournalState::kNoMove:
      findings_.AddWarning(0, name +
                                  " records no move of a renumbering, the next USE or RENUM "
                                  "discards it");
      break;
    case JournalState::kDamaged:
      findings_.AddError(0, name +
                                " is no whole journal of RENUM: the FDB files may be half "
                                "renumbered, check them, then remove it");
      break;
    case JournalState::kNoFile:
      findings_.AddWarning(0, name + " is " + journal_node_ + ", no journal of RENUM: remove it");
      break;
  }
}

namespace {

// Which run erases the leftover `name` besides CHECK /F: USE and RENUM hold
// the board alone and erase those of the board and of their listing; MAKE,
// which shares the board with other exports, erases none.
std::string LeftoverEraser(const std::string& name) {
  if (!DirectoryPart(name).empty()) return "the next USE or RENUM erases it";
  std::string folded = FoldedName(name);
  if (folded == "KELDRIX.NEW") return "the next RENUM erases it";
  if (folded.rfind("KELDRIX.NEW.", 0) == 0) return "the next USE or RENUM erases it";
  return "the next USE or RENUM of its listing erases it";
}

}  // namespace

void Check::CheckLeftovers() {
  bool renumbering = journal_ == JournalState::kPending || journal_ == JournalState::kDamaged;
  // A run broken off between the two replacements kept the index of
  // FILES.RA in "rdx.old": the next USE or RENUM puts it back.
  std::string kept_index =
      Commit(board_, false).IndexOfStoppedRunKept() ? board_.ra_path + "rdx.old" : "";
  for (const std::string& name : leftovers_) {
    std::string meaning = renumbering ? ", the renumbering that was broken off may need it"
                          : name == kept_index
                              ? ", it holds the index of FILES.RA: the next USE or RENUM puts "
                                "it back as FILES.RDX, CHECK /F rebuilds FILES.RDX instead"
                              : ", " + LeftoverEraser(name) + ", and so does CHECK /F";
    findings_.AddWarning(0, Shown(name) + " is left by a run that stopped" + meaning);
  }
}

void Check::CheckOwnNames() {
  std::vector<std::string> names = Commit(board_, false).OwnFileNames();
  names.push_back(board_.ra_path + "keldrix.lck");
  names.push_back("keldrix.new");
  // The listing MAKE writes when none is named, and its backup.
  names.push_back("KELDRIX.LST");
  names.push_back("KELDRIX.BAK");
  for (const std::string& name : names) {
    std::string target;
    EntryKind kind = EntryKind::kOther;
    // A link to a directory is replaced itself.
    if (board_.fs.LinkTarget(name, &target) != kDosOk || !target.empty()) continue;
    if (board_.fs.GetEntryKind(name, &kind) != kDosOk || kind != EntryKind::kDirectory) continue;
    findings_.AddError(
        0, Shown(name) + " is a directory where KELDRIX makes a file of its own; remove it");
  }
  // Another user's file in a directory that lets only a file's owner
  // rename or erase it (the sticky bit) stops the commit, and CHECK /F.
  std::vector<std::string> moved = {board_.ra_path + "FILES.RA", board_.ra_path + "FILES.RDX"};
  for (const std::string& name : Commit(board_, false).OwnFileNames()) moved.push_back(name);
  std::vector<std::string> qvr_backups = Commit(board_, true).BackupNames();
  for (const std::string& name : moved) {
    if (board_.fs.TestRename(name) != kDosAccessDenied || !FileExists(board_.fs, name)) continue;
    std::string text = name +
                       " may not be renamed or replaced, its directory lets only the file's "
                       "owner rename or replace it: ";
    if (std::find(qvr_backups.begin(), qvr_backups.end(), name) != qvr_backups.end()) {
      findings_.AddWarning(0, text + "USE /B and RENUM /B stop at it");
    } else {
      findings_.AddError(0, text + "USE, RENUM and CHECK /F stop at it");
    }
  }
  // A link that leads nowhere where a run makes the lock file stops every
  // run but CHECK.
  std::string lock_fault = DanglingLinkFault(board_.fs, board_.ra_path + "keldrix.lck");
  if (!lock_fault.empty()) findings_.AddError(0, lock_fault);
  // A read-only backup stops the commit that is to replace it.
  for (bool qvr : {false, true}) {
    for (const std::string& name : Commit(board_, qvr).BackupNames()) {
      uint8_t attributes = 0;
      if (board_.fs.GetAttributes(name, &attributes) != kDosOk ||
          (attributes & (kAttrReadOnly | kAttrDirectory)) != kAttrReadOnly) {
        continue;
      }
      std::string text = name + " is read-only, it may not be replaced: ";
      if (qvr) {
        findings_.AddWarning(0, text + "USE /B and RENUM /B stop at it");
      } else {
        findings_.AddError(0, text + "USE, RENUM and CHECK /F stop at it");
      }
    }
  }
}

bool Check::Report() {
  ReadBoard();
  CheckStore();
  CheckGaps();
  CheckBoardWriting();
  CheckIndex();
  CheckAreas();
  CheckListingLines();
  CheckFdbDirectories();
  CheckJournal();
  CheckLeftovers();
  CheckOwnNames();
  findings_.Show(board_.console, area_count_);
  return findings_.errors() == 0;
}

}  // namespace keldrix
