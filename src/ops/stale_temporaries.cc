#include "ops/stale_temporaries.h"

#include <string_view>
#include <vector>

#include "formats/fdb_names.h"
#include "platform/dos_name.h"
#include "util/file_ops.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr uint8_t kPlainFiles = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

// The names of the files of `directory` that match `pattern`, as a search
// for them finds them: no directory, no link that leads nowhere.
std::vector<std::string> MatchingFiles(FileSystem& fs, const std::string& directory,
                                       std::string_view pattern) {
  std::vector<std::string> names;
  DirectoryEntries entries;
  DosError error = fs.ReadDirectory(directory, EntryDetail::kKinds, &entries);
  if (error == kDosInvalidFunction) {
    fs.Find(directory + std::string(pattern), kPlainFiles, &names);
    return names;
  }
  if (error != kDosOk) return names;
  entries.ForEach([&](const DirectoryEntries::Entry& entry) {
    if (entry.kind == DirectoryEntries::Kind::kDirectory) return;
    if (!MatchesWildcard(pattern, entry.name)) return;
    if (entry.kind == DirectoryEntries::Kind::kUnsure) {
      EntryKind kind = EntryKind::kOther;
      std::string name = directory + std::string(entry.name);
      if (fs.GetEntryKind(name, &kind) != kDosOk || kind == EntryKind::kDirectory) return;
    }
    names.emplace_back(entry.name);
  });
  return names;
}

// Erases the files of `directory` that match `pattern`.
void EraseMatching(FileSystem& fs, const std::string& directory, std::string_view pattern) {
  for (const std::string& name : MatchingFiles(fs, directory, pattern)) {
    // Erased by its name, whatever its mode: a link goes itself, and what
    // it leads to keeps its bytes and its mode.
    fs.EraseEntry(directory + name);
  }
}

}  // namespace

void EraseStaleTemporaries(Board& board, const std::string& listing_name) {
  FileSystem& fs = board.fs;
  EraseMatching(fs, board.ra_path, "*.kx~");
  std::string base = AddBackslash(board.config.FileBasePath());
  for (std::string_view kind : kFdbKinds)
    EraseMatching(fs, base + std::string(kind) + "\\", "*.kx~");
  std::string directory = DirectoryPart(listing_name);
  for (const std::string& file :
       {FilePart(listing_name), FilePart(ListingBackupName(listing_name))}) {
    EraseMatching(fs, directory, file + "*.kx~");
  }
  EraseMatching(fs, "", "keldrix.new*.kx~");
}

}  // namespace keldrix
