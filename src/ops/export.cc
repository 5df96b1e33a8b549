// The export (MAKE): every record of FILES.RA as one line of the listing.
#include "ops/export.h"

#include <optional>
#include <vector>

#include "formats/area_line.h"
#include "formats/area_store.h"
#include "formats/listing_file.h"
#include "formats/listing_layout.h"
#include "ops/board_drive.h"
#include "ops/dos_reach.h"
#include "util/file_ops.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr size_t kProgressWidth = 45;

void ShowProgress(Console& console, std::string_view text) {
  console.MoveToColumn(1);
  console.ClearToEndOfRow();
  WriteText(console, text);
}

void ShowUnusedProgress(Console& console, uint16_t area_num) {
  ShowProgress(console, LongToStr(area_num));
  console.MoveToColumn(6);
  WriteText(console, kUnusedText);
}

// Creates the temporary the new listing is written to; answers its name in
// `*temp`. A drive that stands for nothing is named below the stop.
File CreateListing(const Board& board, const std::string& listing_name, std::string* temp) {
  File file;
  DosError error = CreateReplacement(board.fs, listing_name, &file, temp);
  if (error == kDosPathNotFound) {
    FatalError(listing_name + " cannot be made, its directory does not exist!",
               UnmappedDriveReason(board, listing_name));
  }
  if (error != kDosOk) StopOnIoError(error, "create", *temp);
  return file;
}

// What in the A# column of a line the import would refuse: a number too wide
// for its four columns, or one not above the number of the line before it.
// The texts are made only for a number at fault.
void AddAreaNumFaults(std::vector<LineFault>& faults, uint16_t number, uint16_t previous) {
  const NumberColumn& c = kAreaNumColumn;
  auto where = [&] { return ColumnsText(c.label, c.column, c.width); };
  if (DigitCount(number) > c.width) {
    faults.push_back({where(), LongToStr(number) + " is too wide for its column"});
  }
  if (previous != 0 && number <= previous) {
    faults.push_back({where(), NotAscendingText(number, previous)});
  }
}

// One row of the export's closing report: the area and the first thing of
// its line the import would refuse, and how many more there are.
std::string WarningRow(uint16_t area_num, const std::vector<LineFault>& faults) {
  std::string row = "Area " + LongToStr(area_num) + ", " + FaultDetail(0, faults.front());
  if (faults.size() > 1)
    row += ", and " + LongToStr(static_cast<int32_t>(faults.size() - 1)) + " more";
  return row;
}

}  // namespace

// Writes the line of the record just read, when the listing carries it,
// and keeps a warning row for what of it the import would refuse.
void Export::WriteRecordLine(ListingWriter& listing) {
  std::vector<LineFault> faults;
  uint16_t number = 0;
  ++position_;
  if (!record_.IsUnused()) {
    // A record numbered 0 is the area of its position, as the import reads it.
    if (record_.Word(area::kAreaNum) == 0) record_.SetWord(area::kAreaNum, position_);
    ++area_count_;
    std::string_view line = BuildAreaLine(record_, board_.archivers, options_.de_flag, line_);
    listing.WriteLine(line);
    number = record_.Word(area::kAreaNum);
    AddAreaNumFaults(faults, number, previous_number_);
    for (LineFault& fault : AreaLineFaults(record_, board_.archivers, options_.utf8_listing)) {
      faults.push_back(fault);
    }
    std::string_view path = record_.StringView(area::kFilePath);
    if (std::optional<LineFault> fault = FilePathDosFault(path)) {
      faults.push_back(UnreachableFault(path, std::move(*fault)));
    }
    ShowProgress(board_.console, line.substr(0, kProgressWidth));
  } else if (options_.full_listing) {
    ++area_count_;
    ShowUnusedProgress(board_.console, record_.Word(area::kAreaNum));
    // The area of the record as the import reads it, wherever it stands in
    // FILES.RA (CHECK /F appends the later of two records of one area); a
    // record numbered 0 is the area of its position.
    number = record_.Word(area::kAreaNum) != 0 ? record_.Word(area::kAreaNum) : position_;
    listing.WriteLine(BuildUnusedLine(number, board_.ra_path));
    AddAreaNumFaults(faults, number, previous_number_);
  } else {
    return;
  }
  if (!faults.empty()) warnings_.push_back(WarningRow(number, faults));
  previous_number_ = number;
}

void Export::WriteLines(ListingWriter& listing) {
  listing.WriteLine(ListingHeaderLine());
  std::string base_warning = FileBasePathWarning(board_.config.FileBasePath());
  if (!base_warning.empty()) warnings_.push_back(base_warning);
  while (!AtEndOfStore(board_.files_ra)) {
    ReadAreaRecord(board_.files_ra, record_);
    WriteRecordLine(listing);
  }
  board_.console.NewLine();
  board_.console.NewLine();
}

ListingEncoding Export::Encoding() const {
  return options_.utf8_listing ? ListingEncoding::Utf8() : ListingEncoding::Cp437();
}

void Export::WriteListing() {
  const std::string& name = options_.listing_name;
  std::optional<NodeKind> kind = NodeKindOf(board_.fs, name);
  // A device (a printer, /dev/null) or a named pipe takes the listing as
  // it is written; replaced by a file, it would be lost to whoever reads it.
  if (kind == NodeKind::kCharacterDevice || kind == NodeKind::kNamedPipe) {
    ListingWriter listing(File::Open(board_.fs, name, OpenMode::kWriteOnly), Encoding());
    WriteLines(listing);
    listing.Close();
    WriteLine(board_.console,
              name + " has been written.. " + LongToStr(area_count_) + " areas processed..");
    ShowWarnings(board_.console, warnings_);
    return;
  }
  if (kind && *kind != NodeKind::kFile) {
    FatalError(name + " is " + NodeKindText(*kind) +
               ", MAKE writes the listing to a file, a device or a named pipe!");
  }
  // A listing that is a symbolic link is replaced through it: the file it
  // leads to gets the new listing, written beside it, and the link stays.
  std::string target = FollowedName(board_.fs, name);
  // The sysop's edits in the listing that is replaced are kept; a listing
  // that would be its own backup could not keep them.
  std::string previous = ListingBackupName(target);
  // A backup that is a second name of the listing (a run stopped between
  // keeping the listing and replacing it) holds the listing already.
  if (kind && NamesSameFile(board_.fs, previous, target) &&
      !AreTwoNamesOfOneFile(board_.fs, previous, target)) {
    FatalError(name + " would replace its own backup, name the listing otherwise!");
  }
  RefuseDirectoryAt(board_.fs, previous);
  // A listing or a backup the sysop made read-only is not replaced: the run
  // is refused before the new listing is written.
  if (kind) {
    for (const std::string& kept : {target, previous}) {
      uint8_t attributes = 0;
      if (board_.fs.GetAttributes(kept, &attributes) == kDosOk &&
          (attributes & kAttrReadOnly) != 0) {
        FatalError((kept == target ? name : kept) +
                   " may not be written, no listing has been made!");
      }
      // Another user's, where only a file's owner may rename it.
      RefuseUnrenamableFile(board_.fs, kept == target ? name : kept, "no listing has been made!");
    }
  }
  // The listing is written beside its name and put in its place when whole,
  // so a run that stops leaves the old listing as it was, and says so.
  std::string temp;
  bool replaces = false;
  bool kept = false;
  auto tell_untouched = [&](IoStop& stop) {
    if (!stop.outcome.empty()) return;
    stop.outcome = "- " + name + (kind ? " stands as before" : " has not been made");
    if (kept) stop.outcome += ", and is kept as " + previous;
    uint8_t attributes = 0;
    if (board_.fs.GetAttributes(temp, &attributes) == kDosOk) {
      stop.outcome += ", " + temp + " is left";
    }
  };
  {
    std::optional<ListingWriter> listing;
    listing.emplace(CreateListing(board_, target, &temp), Encoding());
    try {
      WriteLines(*listing);
      // The new listing must be on the disk before it takes the old one's
      // place, and so must the old one under its backup name.
      replaces = FileExists(board_.fs, target);
      if (replaces) listing->Sync();
      listing->Close();
    } catch (IoStop& stop) {
      // A listing that could not be written whole (FILES.RA read short, a
      // full disk) leaves no temporary behind; the old one stands.
      listing.reset();
      board_.fs.EraseEntry(temp);
      tell_untouched(stop);
      throw;
    }
  }
  try {
    if (replaces) KeepByLink(board_.fs, target, previous);
    kept = replaces;
    CommitReplacement(board_.fs, temp, target);
  } catch (IoStop& stop) {
    // The old listing stands, and the new one that could not take its
    // place is no leftover for the next run to step around.
    board_.fs.EraseEntry(temp);
    tell_untouched(stop);
    throw;
  } catch (...) {
    board_.fs.EraseEntry(temp);
    throw;
  }
  WriteLine(board_.console,
            name + " has been created.. " + LongToStr(area_count_) + " areas processed..");
  if (replaces)
    WriteLine(board_.console, "- the previous " + name + " has been kept as " + previous);
  ShowWarnings(board_.console, warnings_);
}

}  // namespace keldrix
