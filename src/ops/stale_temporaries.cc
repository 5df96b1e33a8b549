#include "ops/stale_temporaries.h"

#include <string_view>
#include <vector>

#include "formats/fdb_names.h"
#include "ops/change_report.h"
#include "ops/check.h"
#include "platform/dos_name.h"
#include "util/file_ops.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr uint8_t kPlainFiles = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

constexpr std::string_view kTemporaryEnd = ".kx~";

bool EndsLikeTemporary(std::string_view name) {
  return name.size() >= kTemporaryEnd.size() &&
         EqualsIgnoringCase(name.substr(name.size() - kTemporaryEnd.size()), kTemporaryEnd);
}

// The names of the files of `directory` that match `pattern` (one that ends
// in ".kx~"), as a search for them finds them: no directory, no link that
// leads nowhere. `entries` is what a read of the directory found; null for
// a host that reads no directory whole, or a directory whose names cannot be
// looked at, which is searched.
std::vector<std::string> MatchingFiles(FileSystem& fs, const std::string& directory,
                                       const DirectoryEntries* entries, std::string_view pattern) {
  std::vector<std::string> names;
  if (entries == nullptr) {
    fs.Find(directory + std::string(pattern), kPlainFiles, &names);
    return names;
  }
  entries->ForEach([&](const DirectoryEntries::Entry& entry) {
    if (entry.kind == DirectoryEntries::Kind::kDirectory) return;
    // The names of a board that do not end as a temporary are passed by
    // without a match of the whole pattern.
    if (!EndsLikeTemporary(entry.name) || !MatchesWildcard(pattern, entry.name)) return;
    if (entry.kind == DirectoryEntries::Kind::kUnsure) {
      EntryKind kind = EntryKind::kOther;
      std::string name = directory + std::string(entry.name);
      if (fs.GetEntryKind(name, &kind) != kDosOk || kind == EntryKind::kDirectory) return;
    }
    names.emplace_back(entry.name);
  });
  return names;
}

// Erases the files of `directory` whose names begin with `start` and end in
// ".kx~" (all the temporaries for an empty `start`), found in `entries`;
// `known`, where the run keeps its read of the directory, learns of each.
void EraseMatchingFiles(Board& board, const std::string& directory, const DirectoryEntries* entries,
                        const std::string& start, KnownDirectories* known = nullptr) {
  for (const std::string& name :
       MatchingFiles(board.fs, directory, entries, start + "*" + std::string(kTemporaryEnd))) {
    // Erased by its name, whatever its mode: a link goes itself, and what
    // it leads to keeps its bytes and its mode.
    std::string path = directory + name;
    if (board.fs.EraseEntry(path) != kDosOk) continue;
    if (known != nullptr) known->Erased(path);
    TellErasedLeftover(board, path);
  }
}

// The temporaries of a directory the run reads for nothing else.
void EraseTemporaries(Board& board, const std::string& directory, const std::string& start) {
  DirectoryEntries entries;
  bool read = board.fs.ReadDirectory(directory, EntryDetail::kKinds, &entries) == kDosOk;
  EraseMatchingFiles(board, directory, read ? &entries : nullptr, start);
}

// The temporaries of an FDB directory, from the read the run keeps of it:
// the import and RENUM's tests look up the FDB files in the same read.
void EraseFdbTemporaries(Board& board, const std::string& directory) {
  EraseMatchingFiles(board, directory, board.known.Entries(directory), "", &board.known);
}

}  // namespace

void EraseStaleTemporaries(Board& board, const std::string& listing_name) {
  // The FDB directories, the largest, are read side by side while the run
  // goes on; their temporaries go once the reads are needed.
  for (const std::string& directory : FdbDirectoriesOf(AddBackslash(board.config.FileBasePath()))) {
    board.known.ReadAhead(directory);
  }
  board.fdb_temporaries_stale = true;
  EraseTemporaries(board, board.ra_path, "");
  std::string directory = DirectoryPart(listing_name);
  for (const std::string& file :
       {FilePart(listing_name), FilePart(ListingBackupName(listing_name))}) {
    EraseTemporaries(board, directory, file);
  }
  EraseTemporaries(board, "", "keldrix.new");
}

void EraseStaleFdbTemporaries(Board& board) {
  if (!board.fdb_temporaries_stale) return;
  board.fdb_temporaries_stale = false;
  for (const std::string& directory : FdbDirectoriesOf(AddBackslash(board.config.FileBasePath()))) {
    EraseFdbTemporaries(board, directory);
  }
}

std::string ErasedLeftoverRow(const std::string& name) {
  return "- " + Shown(name) + " has been erased";
}

void TellErasedLeftover(Board& board, const std::string& name) {
  board.console.WriteLongLine({{kReportPlain, ErasedLeftoverRow(name)}});
}

}  // namespace keldrix
