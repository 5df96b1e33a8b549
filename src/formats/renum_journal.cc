#include "formats/renum_journal.h"

#include <cstdlib>
#include <utility>

#include "formats/fdb_names.h"
#include "platform/dos_name.h"
#include "util/file_ops.h"
#include "util/known_directories.h"
#include "util/stop.h"
#include "util/text_file.h"

namespace keldrix {
namespace {

constexpr std::string_view kJournalTitle = "KELDRIX RENUM JOURNAL 3";
// The title of version 2, which recorded no FDB kinds.
constexpr std::string_view kVersion2Title = "KELDRIX RENUM JOURNAL 2";
// The stage byte follows the title and its line end, in both versions.
constexpr uint64_t kStageOffset = kJournalTitle.size() + 2;
constexpr std::string_view kListingLine = "LISTING ";

// Reads a number of up to `max`; false for anything else.
bool ParseCount(const std::string& text, uint64_t max, uint64_t* value) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *value = std::strtoull(text.c_str(), nullptr, 10);
  return *value <= max;
}

// Reads the journal's lines before the listing, each ended by CR LF, and
// counts their bytes.
class HeaderReader {
 public:
  explicit HeaderReader(File& file) : file_(file) {}

  bool ReadLine(std::string* line) {
    line->clear();
    char c = 0;
    for (;;) {
      if (file_.ReadSome(&c, 1) != 1) return End();
      ++consumed_;
      if (c == '\r') break;
      if (line->size() > 300) return false;
      *line += c;
    }
    if (file_.ReadSome(&c, 1) != 1) return End();
    if (c != '\n') return false;
    ++consumed_;
    return true;
  }
  uint64_t consumed() const { return consumed_; }
  // Whether the last ReadLine failed because the file ended.
  bool ended() const { return ended_; }

 private:
  bool End() {
    ended_ = true;
    return false;
  }

  File& file_;
  uint64_t consumed_ = 0;
  bool ended_ = false;
};

bool IsDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether `text` is the beginning of a line of the plan: digits, and from
// version 3 on a blank and digits.
bool IsPlanLinePrefix(std::string_view text, int version) {
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return IsDigits(text);
  return version >= 3 && IsDigits(text.substr(0, blank)) && IsDigits(text.substr(blank + 1));
}

// Reads line `n` of the plan into `journal`; false for anything else.
bool ParsePlanLine(const std::string& line, RenumJournal* journal, size_t n) {
  uint64_t old_number = 0;
  size_t blank = line.find(' ');
  if (journal->version < 3) {
    if (!ParseCount(line, 0xFFFF, &old_number)) return false;
  } else {
    uint64_t kinds = 0;
    if (blank == std::string::npos || !ParseCount(line.substr(0, blank), 0xFFFF, &old_number) ||
        !ParseCount(line.substr(blank + 1), 7, &kinds)) {
      return false;
    }
    journal->fdb_kinds[n] = static_cast<uint8_t>(kinds);
  }
  journal->old_numbers[n] = static_cast<uint16_t>(old_number);
  return true;
}

bool IsPrefixOf(std::string_view part, std::string_view whole) {
  return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

// Erases the file `name` that `out` was writing when the run stopped,
// closed unflushed first; a failure here changes nothing of the stop.
void EraseHalfWritten(FileSystem& fs, File& out, std::string_view name) {
  out = File();
  try {
    if (FileExists(fs, name)) EraseFile(fs, name);
  } catch (const IoStop&) {
  }
}

// A line of the plan: the old number, then (from version 3 on) a blank and
// the FDB kinds.
std::string PlanLine(const RenumJournal& journal, size_t n) {
  std::string line = std::to_string(journal.old_numbers[n]);
  if (journal.version >= 3) line += " " + std::to_string(journal.fdb_kinds[n]);
  return line + "\r\n";
}

// Writes the journal's lines and `size` bytes of `listing` (the copy of the
// listing) to `out`, flushed and closed.
void WriteJournalBody(File& out, File& listing, RenumJournal& journal, uint64_t size) {
  out.EnableWriteBehind();
  std::string head = std::string(kJournalTitle) + "\r\n" + static_cast<char>(journal.stage) +
                     "\r\n" + journal.listing_name + "\r\n" +
                     std::to_string(journal.old_numbers.size() - 1) + "\r\n";
  out.WriteExactly(head.data(), head.size());
  uint64_t written = head.size();
  for (size_t n = 1; n < journal.old_numbers.size(); ++n) {
    std::string line = PlanLine(journal, n);
    out.WriteExactly(line.data(), line.size());
    written += line.size();
  }
  std::string listing_line = std::string(kListingLine) + std::to_string(size) + "\r\n";
  out.WriteExactly(listing_line.data(), listing_line.size());
  journal.listing_offset = written + listing_line.size();
  journal.listing_size = size;
  char block[kCopyBlockSize];
  uint64_t copied = 0;
  for (size_t n; copied < size && (n = listing.ReadSome(block, sizeof block)) != 0; copied += n) {
    out.WriteExactly(block, static_cast<size_t>(std::min<uint64_t>(n, size - copied)));
  }
  // A listing that shrank meanwhile leaves a journal that reads as cut short.
  out.Sync();
  out.Close();
}

}  // namespace

std::vector<RenumMove> RenumJournal::Moves() const {
  std::vector<RenumMove> moves;
  for (size_t n = 1; n < old_numbers.size(); ++n) {
    if (old_numbers[n] != 0 && old_numbers[n] != n) {
      moves.push_back({old_numbers[n], static_cast<uint16_t>(n)});
    }
  }
  return moves;
}

std::string RenumJournalName(std::string_view file_base_path) {
  return std::string(file_base_path) + "KELDRIX.JNL";
}

void LookUpFdbKinds(KnownDirectories& known, std::string_view base, RenumJournal& journal) {
  FdbDirectories directories = FdbDirectoriesOf(base);
  journal.fdb_kinds.assign(journal.old_numbers.size(), 0);
  for (const RenumMove& move : journal.Moves()) {
    std::string number = std::to_string(move.old_number);
    for (size_t k = 0; k < kFdbKinds.size(); ++k) {
      if (known.FileExists(directories[k], FdbFileLeaf(kFdbKinds[k], number))) {
        journal.fdb_kinds[move.new_number] |= static_cast<uint8_t>(1u << k);
      }
    }
  }
}

void WriteRenumJournal(FileSystem& fs, std::string_view name, RenumJournal& journal) {
  journal.version = kRenumJournalVersion;
  if (journal.fdb_kinds.size() != journal.old_numbers.size()) {
    KnownDirectories known(fs);
    LookUpFdbKinds(known, DirectoryPart(name), journal);
  }
  File listing = File::Open(fs, journal.listing_name, OpenMode::kReadOnly);
  uint64_t size = 0;
  {
    // The listing's length, as a reading of it to its end finds it.
    char block[kCopyBlockSize];
    for (size_t n; (n = listing.ReadSome(block, sizeof block)) != 0;) size += n;
    listing.Seek(0);
  }
  // Written line by line through a block, not built whole first: a
  // renumbering of thousands of areas keeps its memory.
  File out = CreateAnew(fs, name);
  try {
    WriteJournalBody(out, listing, journal, size);
    listing.Close();
  } catch (const IoStop&) {
    // A journal that could not be written whole records no move: it is not
    // left behind to make the next run think a renumbering was broken off.
    EraseHalfWritten(fs, out, name);
    throw;
  }
}

void RewriteRenumJournal(FileSystem& fs, std::string_view name, RenumJournal& journal) {
  // Written from a copy: until the new journal stands, the old one and
  // where its listing begins are what holds.
  RenumJournal rewritten = journal;
  rewritten.version = kRenumJournalVersion;
  File listing = OpenJournalListing(fs, name, journal);
  std::string temp = ReplacementName(name);
  File out = CreateAnew(fs, temp);
  try {
    WriteJournalBody(out, listing, rewritten, journal.listing_size);
    listing.Close();
    CommitReplacement(fs, temp, name);
  } catch (const IoStop&) {
    EraseHalfWritten(fs, out, temp);
    throw;
  }
  journal = std::move(rewritten);
}

void MarkRenumStage(FileSystem& fs, std::string_view name, RenumStage stage) {
  File file = File::Open(fs, name, OpenMode::kReadWrite);
  file.Seek(kStageOffset);
  char byte = static_cast<char>(stage);
  file.WriteExactly(&byte, 1);
  file.Sync();
  file.Close();
}

namespace {

// Reads the journal; a line that fails to read is a journal cut short when
// the file ends in it, its bytes so far fit the line, and the renumbering
// had not yet got beyond writing the journal.
JournalRead ReadJournalFrom(File& file, RenumJournal* journal) {
  HeaderReader reader(file);
  *journal = RenumJournal();
  std::string line;
  auto failed = [&](bool fits) {
    return reader.ended() && fits && journal->stage == RenumStage::kMoving ? JournalRead::kCutShort
                                                                           : JournalRead::kDamaged;
  };
  if (!reader.ReadLine(&line)) {
    return failed(IsPrefixOf(line, kJournalTitle) || IsPrefixOf(line, kVersion2Title));
  }
  if (line == kVersion2Title) {
    journal->version = 2;
  } else if (line != kJournalTitle) {
    return JournalRead::kDamaged;
  }
  if (!reader.ReadLine(&line)) return failed(IsPrefixOf(line, "M"));
  if (line.size() != 1) return JournalRead::kDamaged;
  switch (line[0]) {
    case 'M':
    case 'R':
    case 'C':
    case 'U':
    case 'V':
      journal->stage = static_cast<RenumStage>(line[0]);
      break;
    default:
      return JournalRead::kDamaged;
  }
  if (!reader.ReadLine(&journal->listing_name)) return failed(true);
  uint64_t count = 0;
  if (!reader.ReadLine(&line)) return failed(IsDigits(line));
  if (!ParseCount(line, 0xFFFF, &count)) return JournalRead::kDamaged;
  journal->old_numbers.assign(count + 1, 0);
  if (journal->version >= 3) journal->fdb_kinds.assign(count + 1, 0);
  for (uint64_t n = 1; n <= count; ++n) {
    if (!reader.ReadLine(&line)) return failed(IsPlanLinePrefix(line, journal->version));
    if (!ParsePlanLine(line, journal, n)) return JournalRead::kDamaged;
  }
  if (!reader.ReadLine(&line)) {
    bool fits = IsPrefixOf(line, kListingLine) ||
                (IsPrefixOf(kListingLine, line) && IsDigits(line.substr(kListingLine.size())));
    return failed(fits);
  }
  if (line.compare(0, kListingLine.size(), kListingLine) != 0 ||
      !ParseCount(line.substr(kListingLine.size()), UINT64_MAX, &journal->listing_size)) {
    return JournalRead::kDamaged;
  }
  journal->listing_offset = reader.consumed();
  // Whole when the listing's bytes reach the end of the file exactly.
  uint64_t rest = 0;
  char block[kCopyBlockSize];
  for (size_t n; (n = file.ReadSome(block, sizeof block)) != 0;) rest += n;
  if (rest == journal->listing_size) return JournalRead::kWhole;
  if (rest < journal->listing_size && journal->stage == RenumStage::kMoving) {
    return JournalRead::kCutShort;
  }
  return JournalRead::kDamaged;
}

}  // namespace

JournalRead ReadRenumJournal(FileSystem& fs, std::string_view name, RenumJournal* journal) {
  File file = File::Open(fs, name, OpenMode::kReadOnly);
  file.EnableReadAhead();
  JournalRead read = ReadJournalFrom(file, journal);
  file.Close();
  return read;
}

void RefuseDamagedJournal(std::string_view name) {
  FatalError(std::string(name) + " is no whole journal of RENUM!",
             "the FDB files may be half renumbered: check them, then remove it\n" +
                 std::string(kRunCheckRow));
}

File OpenJournalListing(FileSystem& fs, std::string_view name, const RenumJournal& journal) {
  File file = File::Open(fs, name, OpenMode::kReadOnly);
  file.Seek(journal.listing_offset);
  return file;
}

}  // namespace keldrix
