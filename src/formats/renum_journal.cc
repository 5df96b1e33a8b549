#include "formats/renum_journal.h"

#include <cstdlib>

#include "util/file.h"
#include "util/text_file.h"

namespace keldrix {
namespace {

constexpr std::string_view kJournalTitle = "KELDRIX RENUM JOURNAL";
constexpr std::string_view kEndLine = "END";
constexpr std::string_view kRestoringLine = "RESTORING";

bool ParseMove(const std::string& line, RenumMove* move) {
  char* end = nullptr;
  unsigned long old_number = std::strtoul(line.c_str(), &end, 10);
  if (end == line.c_str() || *end != ' ') return false;
  const char* rest = end + 1;
  unsigned long new_number = std::strtoul(rest, &end, 10);
  if (end == rest || *end != '\0' || old_number > 0xFFFF || new_number > 0xFFFF) return false;
  move->old_number = static_cast<uint16_t>(old_number);
  move->new_number = static_cast<uint16_t>(new_number);
  return true;
}

}  // namespace

std::string RenumJournalName(std::string_view file_base_path) {
  return std::string(file_base_path) + "KELDRIX.JNL";
}

void WriteRenumJournal(FileSystem& fs, std::string_view name, const RenumJournal& journal) {
  // Written line by line through a block, not built whole first: a
  // renumbering of thousands of areas keeps its memory.
  TextWriter file(File::Open(fs, name, OpenMode::kCreate));
  file.WriteLine(kJournalTitle);
  file.WriteLine(journal.listing_name);
  for (const RenumMove& move : journal.moves) {
    file.WriteLine(std::to_string(move.old_number) + " " + std::to_string(move.new_number));
  }
  file.WriteLine(kEndLine);
  if (journal.restoring) file.WriteLine(kRestoringLine);
  file.Sync();
  file.Close();
}

void MarkRenumRestoring(FileSystem& fs, std::string_view name) {
  File file = File::Open(fs, name, OpenMode::kReadWrite);
  // Append at the end: read through the file first.
  char block[4096];
  while (file.ReadSome(block, sizeof block) != 0) {
  }
  std::string line = std::string(kRestoringLine) + "\r\n";
  file.WriteExactly(line.data(), line.size());
  file.Sync();
  file.Close();
}

bool ReadRenumJournal(FileSystem& fs, std::string_view name, RenumJournal* journal) {
  TextReader reader(File::Open(fs, name, OpenMode::kReadOnly));
  *journal = RenumJournal();
  if (reader.AtEnd() || reader.ReadLine() != kJournalTitle || reader.AtEnd()) return false;
  journal->listing_name = reader.ReadLine();
  for (;;) {
    if (reader.AtEnd()) return false;
    std::string line = reader.ReadLine();
    if (line == kEndLine) break;
    RenumMove move;
    if (!ParseMove(line, &move)) return false;
    journal->moves.push_back(move);
  }
  journal->restoring = !reader.AtEnd() && reader.ReadLine() == kRestoringLine;
  reader.Close();
  return true;
}

}  // namespace keldrix
