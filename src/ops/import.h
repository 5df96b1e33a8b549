// The import (USE): the listing merged line by line with the FILES.RA record
// of each line's area into the new area store "files.tmp", which the commit
// then puts in the place of FILES.RA.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "formats/area_index.h"
#include "formats/area_line.h"
#include "formats/area_record.h"
#include "formats/fdb_names.h"
#include "ops/board.h"
#include "ops/options.h"
#include "util/file.h"
#include "util/known_directories.h"

namespace keldrix {

class ListingReader;

class Import {
 public:
  // Imports the listing `listing_name` into `board`.
  Import(Board& board, const Options& options, std::string listing_name)
      : board_(board),
        options_(options),
        listing_name_(std::move(listing_name)),
        known_(board.known) {}

  // After a renumbering: the line of area n is merged with the FILES.RA
  // record of `old_numbers[n]`, 0 standing for a new area that starts from
  // zero bytes. An area it does not reach is merged with its own record.
  void SetOldNumbers(const std::vector<uint16_t>* old_numbers) { old_numbers_ = old_numbers; }
  // After a renumbering: the renumbered listing's lines behind its header,
  // as the renumbering decoded them; the listing file is not read again.
  void SetDecodedLines(std::deque<DecodedAreaLine> lines);

  // Reads FILES.RA's area numbers, then builds "files.tmp" from the listing; a fault ends the run
  // through FatalError.
  void ReadListing();

  // What the commit needs: the records written, the areas that received a
  // new IDX file, and the new store itself.
  uint16_t area_count() const { return area_count_; }
  bool IndexMade(uint32_t area) const { return FdbMade(area, kIdxBit); }
  bool index_files_made() const { return index_files_made_; }
  // A row for each area whose directory DOS cannot reach: the board has it
  // already, so the line was imported all the same.
  const std::vector<std::string>& dos_warnings() const { return dos_warnings_; }
  File& files_tmp() { return files_tmp_; }
  // By area number: whether a line of the listing holds it.
  const std::vector<bool>& listed() const { return listed_; }
  // The directories the import made, each with its area.
  struct MadeDirectory {
    std::string name;
    uint16_t area;
  };
  const std::vector<MadeDirectory>& made_directories() const { return made_directories_; }
  // By area number: the FDB kinds (HDR 1, IDX 2, TXT 4) the import made.
  uint8_t FdbFilesMade(uint32_t area) const {
    return area < fdb_made_.size() ? fdb_made_[area] : 0;
  }
  const std::vector<uint16_t>* old_numbers() const { return old_numbers_; }

  // Erases the FDB files this import created, putting the FDB directories
  // back as they were before it.
  void EraseCreatedFdbFiles();
  // Erases the FDB files and removes the area directories this import made,
  // for a run that stops with the old FILES.RA in place; a directory that
  // holds anything by now stays. Answers whether it took anything back and
  // nothing it made stays.
  bool TakeBackWhatItMade();

 private:
  static constexpr uint8_t kIdxBit = 2;

  bool FdbMade(uint32_t area, uint8_t bit) const {
    return area < fdb_made_.size() && (fdb_made_[area] & bit) != 0;
  }
  // `line_number` is the line's number in the listing file, for the detail
  // row of a refusal.
  void CheckLines(ListingReader* listing);
  void ParseLines(ListingReader& listing, std::exception_ptr* refusal);
  // Begins the read of the parent of the line's area directory, unless it
  // is `*last`, the parent read ahead last.
  void ReadAheadParentOf(const DecodedAreaLine& line, std::string_view* last);
  [[noreturn]] void RefuseBlankAreaNumber(ListingReader& listing, uint16_t previous,
                                          size_t line_number) const;
  void ImportLine(size_t line_number);
  // The number of the FILES.RA record an area starts from.
  uint16_t SourceOf(uint16_t area) const;
  void LoadRecordOf(uint16_t area);
  void WriteGapRecord();
  void WriteRecord();
  void CreateMissingFdbFiles();
  // Makes the area directory of the line's FilePath where it is not there.
  void MakeAreaDirectory(std::string_view path, size_t line_number);
  void MergeLine(size_t line_number);
  void KeepUnusedRecordsBehindTheLastLine();

  Board& board_;
  const Options& options_;
  std::string listing_name_;
  const std::vector<uint16_t>* old_numbers_ = nullptr;
  // The FDB directories and the parents of the area directories, read once
  // (the board's: the search for stale temporaries read them already).
  KnownDirectories& known_;
  FdbDirectories fdb_directories_;
  AreaIndex store_index_;
  // The record being built; every record written comes from it.
  AreaRecord record_;
  // The lines of the listing behind its header as the checking pass read
  // them: the area number, and the fields and FilePath it decoded, which
  // the writing pass lays over the area's record. In blocks: a growing list
  // is never copied whole, so that peak memory stays with the lines themselves.
  std::deque<DecodedAreaLine> lines_;
  bool lines_given_ = false;
  // By line, as lines_: the FDB files the area had when its line was
  // checked, bit k for kFdbKinds[k].
  std::vector<uint8_t> fdb_present_;
  // The line being imported, and its FDB files.
  const DecodedAreaLine* line_ = nullptr;
  uint8_t line_fdb_present_ = 0;
  // By line, as lines_: whether the area needs no directory made (it was
  // there when its line was checked, or the area is on a Device).
  std::vector<bool> directory_there_;
  bool line_directory_there_ = false;
  uint16_t area_count_ = 0;
  uint16_t current_area_ = 0;
  std::string area_num_text_;
  // By area number: one bit per FDB kind (HDR 1, IDX 2, TXT 4) this import created.
  std::vector<uint8_t> fdb_made_ = std::vector<uint8_t>(kMaxAreaNumber + 1);
  bool index_files_made_ = false;
  std::vector<std::string> dos_warnings_;
  std::vector<bool> listed_ = std::vector<bool>(kMaxAreaNumber + 1);
  std::vector<MadeDirectory> made_directories_;
  File files_tmp_;
};

}  // namespace keldrix
