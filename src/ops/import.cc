// The import (USE): the listing merged line by line into the new area store
// "files.tmp", with gap records for numbers without a line.
#include "formats/area_line.h"
#include "formats/area_store.h"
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

constexpr std::string_view kConversionSysop = "DuskOwlet";

void ShowBuildingArea(Run& run) {
  run.console.MoveToColumn(1);
  WriteText(run.console, "building area #" + LongToStr(run.area_count));
}

// Empties the listing fields of the record buffer, numbers it AreaCount and
// appends it; the bytes no listing column carries stay as the buffer held them.
void WriteGapRecord(Run& run) {
  AreaRecord& r = run.record;
  r.SetWord(area::kAreaNum, run.area_count);
  r.SetByte(area::kAreaName, 0);
  r.SetByte(area::kFilePath, 0);
  for (size_t offset :
       {area::kAttrib, area::kMinAge, area::kArcType, area::kAllGroups, area::kDevice}) {
    r.SetByte(offset, 0);
  }
  for (size_t offset :
       {area::kKeepDaysDL, area::kKeepDaysFD, area::kMoveArea, area::kGroup, area::kDefaultCost,
        area::kUploadArea, area::kAltGroup, area::kAltGroup + 2, area::kAltGroup + 4}) {
    r.SetWord(offset, 0);
  }
  for (size_t security : {area::kUploadSec, area::kDownloadSec, area::kListSec}) {
    for (size_t i = 0; i < 10; ++i) r.SetByte(security + i, 0);
  }
  ShowBuildingArea(run);
  WriteAreaRecord(run.files_tmp, r);
}

void CreateFdbFile(Run& run, std::string_view kind) {
  if (kind == "IDX") {
    run.index_files_made = true;
    run.index_made[run.current_area] = true;
  }
  // Created only where no file of that name exists, so that an FDB file is
  // never emptied, whatever the existence test answered.
  File fdb = File::Open(run.fs, FdbFileName(run.config.FileBasePath(), kind, run.area_num_text),
                        OpenMode::kCreateNew);
  fdb.Close();
}

void CreateMissingFdbFiles(Run& run) {
  std::string base = run.config.FileBasePath();
  for (std::string_view kind : kFdbKinds) {
    if (!FileExists(run.fs, FdbFileName(base, kind, run.area_num_text))) CreateFdbFile(run, kind);
  }
}

// The A# column as the sysop typed it, for messages about the number itself.
std::string TypedAreaNumber(std::string_view line) {
  std::string typed(line.substr(0, 4));
  while (!typed.empty() && typed.back() == ' ') typed.erase(typed.size() - 1);
  while (!typed.empty() && typed.front() == ' ') typed.erase(0, 1);
  return typed;
}

void ReadAreaNumber(Run& run, uint16_t previous_line_number) {
  std::string typed = TypedAreaNumber(run.line_buf);
  run.current_area = ParseField(run.line_buf, 1, 4);
  run.area_num_text = LongToStr(run.current_area);
  if (run.current_area == 0 || run.current_area > kMaxAreaNumber) {
    FatalError("Area " + typed + " is out of range! (1-52999)");
  }
  if (run.current_area == previous_line_number) {
    FatalError("please keep the areanumbers ascending!");
  }
}

// Writes gap records up to the line's number while FILES.RA is read in step,
// so that the buffer ends up holding the record before the line's own.
void CatchUp(Run& run) {
  for (;;) {
    ++run.area_count;
    if (run.current_area <= run.area_count) return;
    if (AtEndOfStore(run.files_ra)) return;
    WriteGapRecord(run);
    ReadAreaRecord(run.files_ra, run.record);
  }
}

void DecodeFilePath(Run& run, std::string_view path) {
  if (!DirExists(run.fs, path) && run.record.Byte(area::kDevice) == 0) {
    if (run.fs.MakeDirectory(path) != kDosOk)
      FatalError("Error while creating " + std::string(path));
  }
  StoreFilePath(run.record, path);
}

DecodeOptions DecodeOptionsOf(const Run& run) {
  DecodeOptions options;
  options.de_flag = run.de_flag;
  options.conversion_mode = run.config.SysopName() == kConversionSysop;
  options.archivers = &run.archivers;
  return options;
}

void MergeLine(Run& run) {
  run.record.SetWord(area::kAreaNum, run.current_area);
  std::string path =
      DecodeAreaLine(run.line_buf, run.record, DecodeOptionsOf(run), run.area_num_text);
  DecodeFilePath(run, path);
}

void ImportLine(Run& run, uint16_t previous_line_number) {
  ReadAreaNumber(run, previous_line_number);
  CatchUp(run);
  bool unused = IsUnusedLine(run.line_buf);
  if (!unused) {
    // The layout is tested first, so a line that is no area line leaves no
    // FDB files behind for a number that came out of its garbage.
    CheckAreaLineLayout(run.line_buf, run.area_num_text);
    CreateMissingFdbFiles(run);
  }
  uint16_t buffer_area = run.record.Word(area::kAreaNum);
  if (buffer_area != run.current_area && AtEndOfStore(run.files_ra)) run.files_ra_exhausted = true;
  if (run.current_area < buffer_area) FatalError("please keep the areanumbers ascending!");
  if (!run.files_ra_exhausted) {
    // FILES.RA is never read past its end, whatever numbers its records carry.
    if (AtEndOfStore(run.files_ra)) {
      run.files_ra_exhausted = true;
    } else {
      ReadAreaRecord(run.files_ra, run.record);
    }
  }
  while (run.area_count < run.current_area) {
    WriteGapRecord(run);
    ++run.area_count;
  }
  if (unused) {
    WriteGapRecord(run);
    return;
  }
  MergeLine(run);
  ShowBuildingArea(run);
  WriteAreaRecord(run.files_tmp, run.record);
}

}  // namespace

void CheckListingLine(const Run& run, std::string line, std::string_view area_num_text) {
  if (IsUnusedLine(line)) return;
  CheckAreaLineLayout(line, area_num_text);
  AreaRecord scratch;
  DecodeAreaLine(line, scratch, DecodeOptionsOf(run), area_num_text);
}

void ImportListing(Run& run) {
  if (CommandWord(run) == "USE" &&
      FileExists(run.fs, RenumJournalName(AddBackslash(run.config.FileBasePath())))) {
    FatalError("a renumbering was broken off, run RENUM again to finish it!");
  }
  run.area_count = 0;
  File file;
  if (File::TryOpen(run.fs, run.listing_name, OpenMode::kReadOnly, &file) != kDosOk) {
    FatalError("either " + run.listing_name + " disappeared, or you made a typo!");
  }
  ListingReader listing(std::move(file));
  run.files_tmp = File::Open(run.fs, run.ra_path + "files.tmp", OpenMode::kCreate);
  run.files_tmp.EnableWriteBehind();
  uint16_t previous_line_number = 0;
  while (!listing.AtEnd()) {
    run.line_buf = listing.ReadLine();
    ImportLine(run, previous_line_number);
    previous_line_number = run.current_area;
  }
  listing.Close();
}

}  // namespace keldrix
