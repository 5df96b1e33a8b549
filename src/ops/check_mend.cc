// CHECK /F: what has exactly one right answer mended, FILES.RA and FILES.RDX
// replaced whole through the commit USE uses; everything else left alone.
#include <algorithm>
#include <optional>

#include "formats/area_store.h"
#include "formats/fdb_names.h"
#include "ops/board_drive.h"
#include "ops/check.h"
#include "ops/commit.h"
#include "ops/dos_reach.h"
#include "ops/operations.h"
#include "platform/dos_name.h"
#include "util/file_ops.h"
#include "util/little_endian.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

std::string Num(uint64_t n) { return std::to_string(n); }

// Writes a temporary of the commit whole and flushed.
void WriteTemporary(FileSystem& fs, const std::string& name, const uint8_t* data, size_t size) {
  File file = CreateAnew(fs, name);
  file.EnableWriteBehind();
  file.WriteExactly(data, size);
  file.Sync();
  file.Close();
}

}  // namespace

// The position (from 1) of the record that keeps the number of `area`: the
// first used one, whose FDB files they are (an unused record has none); the
// first where none is used.
uint32_t Check::KeeperOf(uint32_t area) const {
  for (uint32_t p : positions_[area]) {
    if (!records_[p - 1].IsUnused()) return p;
  }
  return positions_[area].front();
}

// The records of the mended store: each other record of an area appended
// behind the others under the next number above the highest, all its other
// bytes kept. A keeper behind an unused record takes that record's place,
// so that the areas stay in order. A record numbered 0 that moves keeps its
// area by taking its number. Above 9999 no listing could carry the new area,
// and CHECK would find it at fault: the record is left where it stands.
// Answers false when nothing is to move.
bool Check::SeparateDuplicates(std::vector<AreaRecord>* store, std::vector<std::string>& rows) {
  uint32_t highest = 0;
  for (size_t k = 0; k < records_.size(); ++k) highest = std::max(highest, AreaOf(k));
  std::vector<AreaRecord> appended;
  auto move_behind = [&](size_t k, AreaRecord record, uint32_t area) {
    ++highest;
    record.SetWord(area::kAreaNum, static_cast<uint16_t>(highest));
    appended.push_back(record);
    if (!record.IsUnused()) separated_.push_back(highest);
    rows.push_back("- record " + Num(k + 1) + " of area " + Num(area) + " is now area " +
                   Num(highest) +
                   ", behind the others with all its bytes: rename or remove it in the listing");
  };
  // By area: its keeper has taken the place of its first record.
  std::vector<bool> swapped(positions_.size());
  for (size_t k = 0; k < records_.size(); ++k) {
    uint32_t area = AreaOf(k);
    bool listed = area <= 0xFFFF;
    uint32_t front = listed ? positions_[area].front() : static_cast<uint32_t>(k + 1);
    size_t source = k;
    if (front == k + 1 && listed && KeeperOf(area) != front && highest < kMaxListedArea) {
      source = KeeperOf(area) - 1;
      swapped[area] = true;
      rows.push_back("- record " + Num(source + 1) + " of area " + Num(area) +
                     " takes the place of record " + Num(k + 1) +
                     ", which is unused: it keeps the area and its FDB files");
      move_behind(k, records_[k], area);
    } else if (front != k + 1 && listed && swapped[area] && KeeperOf(area) == k + 1) {
      continue;
    } else if (front != k + 1 && listed && highest >= kMaxListedArea) {
      rows.push_back("- record " + Num(k + 1) + " of area " + Num(area) +
                     " is left as it is: above the highest number, " + Num(highest) +
                     ", no listing can carry an area");
    } else if (front != k + 1 && listed) {
      move_behind(k, records_[k], area);
      continue;
    }
    AreaRecord record = records_[source];
    if (record.Word(area::kAreaNum) == 0 && store->size() != source) {
      record.SetWord(area::kAreaNum, static_cast<uint16_t>(area));
    }
    store->push_back(record);
  }
  store->insert(store->end(), appended.begin(), appended.end());
  return !appended.empty();
}

// Two records of one area are taken apart, and FILES.RDX is rebuilt from
// FILES.RA when it does not name the area of each record. A store that ends
// in a partial record is not rewritten: its bytes would be lost. The rows of
// the records come once the new files stand.
void Check::MendStore() {
  std::vector<AreaRecord> store;
  std::vector<std::string> rows;
  bool store_changed = partial_bytes_ == 0 && SeparateDuplicates(&store, rows);
  bool held_twice = std::any_of(positions_.begin(), positions_.end(),
                                [](const std::vector<uint32_t>& p) { return p.size() >= 2; });
  if (partial_bytes_ != 0 && held_twice) {
    rows.push_back(
        "- the records of one area are left as they are: FILES.RA ends in a partial "
        "record, whose " +
        Num(partial_bytes_) + " bytes a FILES.RA written anew would lose");
  }
  if (!store_changed) store = records_;
  std::vector<uint8_t> words(2 * store.size());
  for (size_t k = 0; k < store.size(); ++k) {
    uint32_t number = store[k].Word(area::kAreaNum);
    StoreWord(&words[2 * k], static_cast<uint16_t>(number != 0 ? number : k + 1));
  }
  std::vector<uint8_t> index;
  DosError error = ReadIndex(&index);
  bool index_whole = error == kDosOk && index == words;
  // An index that may not be read is the sysop's to set right: its
  // successor would take over its permissions.
  bool rebuild = !index_whole && (error == kDosOk || error == kDosFileNotFound);
  if (!store_changed && !rebuild) {
    for (const std::string& row : rows) Tell(row);
    return;
  }
  if (store_changed) {
    std::vector<uint8_t> bytes;
    bytes.reserve(store.size() * AreaRecord::kSize);
    for (const AreaRecord& r : store) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    WriteTemporary(board_.fs, board_.ra_path + "files.tmp", bytes.data(), bytes.size());
  }
  WriteTemporary(board_.fs, board_.ra_path + "rdx.tmp", words.data(), words.size());
  // A system may refuse to replace a file that is still open.
  board_.files_ra.Close();
  Commit(board_, false).Replace();
  for (const std::string& row : rows) Tell(row);
  if (store_changed) Tell("- FILES.RA has been written anew");
  Tell("- FILES.RDX has been rebuilt from FILES.RA");
  records_ = std::move(store);
  IndexPositions();
}

// The FDB files that holding something stood at the number of an area /F
// made: the area takes over what they list.
void Check::TellTakenFdbFiles() {
  for (uint32_t area : separated_) {
    std::vector<std::string> taken;
    for (size_t k = 0; k < kFdbKinds.size(); ++k) {
      std::string leaf = FdbFileLeaf(kFdbKinds[k], Num(area));
      if (fdb_directories_[k].CountAlike(leaf) != 1) continue;
      std::string name = fdb_names_[k] + leaf;
      std::string holding = HoldingOf(board_.fs, name);
      if (holding != "0 bytes") taken.push_back(name + " (" + holding + ")");
    }
    if (taken.empty()) continue;
    Tell("- area " + Num(area) + " takes " +
         (taken.size() == 1 ? "the FDB file " : "the FDB files ") + Enumeration(taken) +
         " that stood there: " + (taken.size() == 1 ? "it" : "they") +
         " may belong to an area deleted before");
  }
}

// Missing FDB files of the used areas, created empty where no file of
// their name exists, as USE creates them.
void Check::MendFdbFiles() {
  for (uint32_t area = 1; area < positions_.size(); ++area) {
    if (!IsUsedArea(area)) continue;
    for (size_t k = 0; k < kFdbKinds.size(); ++k) {
      if (!fdb_directory_exists_[k]) continue;
      std::string leaf = FdbFileLeaf(kFdbKinds[k], Num(area));
      if (fdb_directories_[k].CountAlike(leaf) != 0) continue;
      // What stands there is no file, and no file can be made over it.
      if (fdb_no_files_[k].CountAlike(leaf) != 0) continue;
      std::string name = fdb_names_[k] + leaf;
      File::Open(board_.fs, name, OpenMode::kCreateNew).Close();
      fdb_directories_[k].Add(leaf, DirectoryEntries::Kind::kFile);
      Tell("- " + name + " has been created");
    }
  }
}

// Missing area directories whose FilePath DOS can open, one level each as
// USE makes them; fixed media (a Device) are not.
void Check::MendDirectories() {
  for (uint32_t area = 1; area < positions_.size(); ++area) {
    if (!IsUsedArea(area)) continue;
    const AreaRecord& record = *RecordOf(area);
    std::string path = record.String(area::kFilePath);
    if (path.empty() || record.Byte(area::kDevice) != 0 || FilePathDosFault(path)) continue;
    std::string directory;
    try {
      directory = OnBoardDrive(board_.ra_path, path);
    } catch (const FatalStop&) {
      continue;
    }
    if (known_.DirExists(directory)) continue;
    // A name held otherwise, a drive that stands for nothing or a way in two
    // spellings: the check that follows says so, and nothing is to be made.
    std::string bare = WithoutFinalSeparator(directory);
    if (!UnmappedDriveReason(board_, bare).empty() ||
        !WhatHoldsDirectoryName(board_.fs, bare).empty() ||
        !TwoSpellingsOnTheWay(board_.fs, bare).empty()) {
      continue;
    }
    DosError error = board_.fs.MakeDirectory(directory);
    if (error != kDosOk) {
      // The check that follows names the directory as missing; this says why.
      Tell("- the directory " + path + " of area " + Num(area) +
           " could not be created: " + MakeDirectoryFault(board_, bare, error));
      continue;
    }
    known_.Made(directory, DirectoryEntries::Kind::kDirectory);
    Tell("- the directory " + path + " of area " + Num(area) + " has been created");
  }
}

// The temporaries of stopped runs and a journal that records no move: no
// run will finish with them.
void Check::MendLeftovers() {
  if (journal_ == JournalState::kNoMove) {
    EraseFile(board_.fs, JournalName());
    Tell("- " + JournalName() + " recorded no move, it has been discarded");
    journal_ = JournalState::kNone;
  }
  for (const std::string& name : leftovers_) {
    // Another user's, where the directory lets only its owner erase it: the
    // check that follows names it.
    if (board_.fs.TestRename(name) == kDosAccessDenied) {
      Tell("- " + Shown(name) +
           " is left as it is: its directory lets only the file's owner erase it");
      continue;
    }
    // By its name, whatever its mode; a link goes itself.
    RemoveLeftover(board_.fs, name);
    Tell("- " + Shown(name) + " has been erased");
  }
  leftovers_.clear();
}

void Check::Tell(const std::string& row) {
  board_.console.WriteLongLine({{3, row}});
  told_ = true;
}

void Check::MendBoard() {
  if (journal_ == JournalState::kPending || journal_ == JournalState::kDamaged) {
    Tell("- nothing has been mended: " + JournalName() +
         " stands, the FDB files may be in the middle of a renumbering");
    return;
  }
  // The temporaries first: a "files.tmp" left standing would be taken for the new store.
  MendLeftovers();
  MendStore();
  TellTakenFdbFiles();
  MendFdbFiles();
  MendDirectories();
  if (!told_) Tell("- nothing to mend");
}

bool Check::CheckBoard() {
  if (!options_.fix || mended_) return Report();
  ReadBoard();
  MendBoard();
  board_.console.NewLine();
  if (!board_.files_ra.is_open()) {
    board_.files_ra = File::Open(board_.fs, board_.ra_path + "files.ra", OpenMode::kReadOnly);
    board_.files_ra.EnableReadAhead();
  }
  Check again(board_, options_);
  again.mended_ = true;
  return again.Report();
}

}  // namespace keldrix
