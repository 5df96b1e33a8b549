// The check of a board (CHECK): FILES.RA, FILES.RDX, every used area with
// its FDB files and directory, and what stopped runs left, read and reported
// whole; with /F what has exactly one right answer is mended first.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/area_line.h"
#include "formats/area_record.h"
#include "formats/fdb_names.h"
#include "formats/listing_layout.h"
#include "ops/board.h"
#include "ops/check_findings.h"
#include "ops/options.h"
#include "util/known_directories.h"

namespace keldrix {

// The highest area number the four columns of A# can carry.
constexpr uint32_t kMaxListedArea = 9999;

class Check {
 public:
  Check(Board& board, const Options& options)
      : board_(board), options_(options), known_(board.fs, EntryDetail::kKindsAndWriting) {}

  // Reads the board and shows a row for every fault found, then the
  // summary; with /F mends what it can first. Answers whether the board
  // (after the mending) holds no error.
  bool CheckBoard();

 private:
  // Reads the board, checks it and shows the findings.
  bool Report();
  void ReadBoard();
  void IndexPositions();
  DosError ReadIndex(std::vector<uint8_t>* bytes);
  void ReadStore();
  // The three FDB directories are read in threads of their own while
  // FILES.RA is read; ReadFdbDirectories waits for them.
  void StartFdbDirectoryReads();
  void ReadFdbDirectories();
  // The files of a directory as a search lists them: no directory, no
  // link that leads nowhere; those go to `*no_files`.
  DirectoryEntries ReadFiles(const std::string& directory, DirectoryRead& read, bool* exists,
                             DirectoryEntries* no_files);
  // Whether what stands at `leaf` in FDB directory `k` (`entry`, null where
  // the read found no file there) is no file; `*what` says what it is.
  bool HoldsNoFile(size_t k, std::string_view leaf, const DirectoryEntries::Entry* entry,
                   std::string* what);
  void CheckStore();
  void CheckGaps();
  // Whether the user running CHECK may write FILES.RA and RaPath, as USE
  // and RENUM do.
  void CheckBoardWriting();
  void CheckIndex();
  void CheckAreas();
  // What USE refuses of the line MAKE writes of each used record.
  void CheckListingLines();
  void CheckRecordUseWrites(uint32_t area, const AreaRecord& record, const DecodedAreaLine& parsed,
                            bool de_flag);
  void CheckFdbFiles(uint32_t area);
  void CheckFilePath(uint32_t area, const AreaRecord& record);
  // A directory the host holds in two or more spellings, of which DOS
  // finds one: `subject` names it on its row.
  void CheckSpellings(const std::string& subject, const std::string& directory);
  void ReportSpellings(uint32_t area, const std::string& subject,
                       const std::vector<std::string>& names);
  void CheckAreaLink(uint32_t area, const AreaRecord& record, size_t offset, const char* column);
  void CheckArcType(uint32_t area, const AreaRecord& record);
  // Whether the record's ArcType is not 0 and names no archiver of CONFIG.RA.
  bool NamesNoArchiver(const AreaRecord& record) const;
  std::vector<std::string> NamesToReport(size_t k) const;
  void CheckFdbDirectories();
  void CheckJournal();
  void CheckLeftovers();
  // A directory where USE, RENUM or CHECK /F makes a file of its own.
  void CheckOwnNames();
  void ReadJournal();
  void ReadLeftovers();
  std::string JournalName() const;

  // What /F mends, each showing the rows that say what was done as it is
  // done: a run that stops later leaves them on the screen.
  void MendBoard();
  // The rows of the records it moves or leaves go to `rows`.
  bool SeparateDuplicates(std::vector<AreaRecord>* store, std::vector<std::string>& rows);
  void MendStore();
  void TellTakenFdbFiles();
  void MendFdbFiles();
  void MendDirectories();
  void MendLeftovers();
  void Tell(const std::string& row);

  // The area of record `k` (from 0): its AreaNum, or its position when that is 0.
  uint32_t AreaOf(size_t k) const;
  // The record of `area` the BBS finds first; null when FILES.RA holds none.
  const AreaRecord* RecordOf(uint32_t area) const;
  bool IsUsedArea(uint32_t area) const;
  // The area RENUM of the listing MAKE writes gives `number`, where no
  // record holds that area; 0 where it gives it none.
  uint32_t RenumberedOnto(uint32_t number) const;
  // The position (from 1) of the record that keeps the number of `area`
  // when /F takes its records apart: the first used one, else the first.
  uint32_t KeeperOf(uint32_t area) const;

  Board& board_;
  const Options& options_;
  std::vector<AreaRecord> records_;
  // The bytes of a partial record at the end of FILES.RA.
  size_t partial_bytes_ = 0;
  // By area number: the positions (from 1) of its records in FILES.RA.
  std::vector<std::vector<uint32_t>> positions_;
  // The FDB directories HDR, IDX and TXT: their names, their files, and
  // whether each exists.
  FdbDirectories fdb_names_;
  std::vector<std::unique_ptr<DirectoryRead>> fdb_reads_;
  std::vector<DirectoryEntries> fdb_directories_;
  // The entries of each that are no files: directories, links that lead nowhere.
  std::vector<DirectoryEntries> fdb_no_files_;
  std::vector<bool> fdb_directory_exists_;
  // By area: the FDB kinds (bit k for kFdbKinds[k]) whose file the
  // directory holds in two or more spellings.
  std::vector<uint8_t> fdb_spelled_twice_;
  // The parents of the area directories, each read once.
  KnownDirectories known_;
  // By the parent of an area directory: a directory on its way that the
  // disk holds in two spellings, as TwoSpellingsOnTheWay tells it, asked once.
  std::map<std::string, std::string> twins_on_the_way_;
  enum class JournalState { kNone, kPending, kNoMove, kDamaged, kNoFile };
  JournalState journal_ = JournalState::kNone;
  // What stands at the journal's name when it is no file ("a named pipe").
  std::string journal_node_;
  // The temporaries stopped runs left, by their DOS names.
  std::vector<std::string> leftovers_;
  size_t area_count_ = 0;
  Findings findings_;
  // The areas /F made of the later records of an area.
  std::vector<uint32_t> separated_;
  // A row of what /F did has been shown.
  bool told_ = false;
  // This check follows the mending of /F: it only reports.
  bool mended_ = false;
};

// A DOS name as a row shows it: a name of the current directory says so.
std::string Shown(const std::string& name);
// "a, b and c".
std::string Enumeration(const std::vector<std::string>& items);
// What an entry of an FDB directory holds, for its row: its size ("5
// bytes"), or what it is where it is no file ("a named pipe").
std::string HoldingOf(FileSystem& fs, const std::string& name);

}  // namespace keldrix
