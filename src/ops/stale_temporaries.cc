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

// Erases the files of `directory` that match `pattern`.
void EraseMatching(FileSystem& fs, const std::string& directory, std::string_view pattern) {
  std::vector<std::string> names;
  if (fs.Find(directory + std::string(pattern), kPlainFiles, &names) != kDosOk) return;
  for (const std::string& name : names) {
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
