// What every file system shares: a directory read begun and finished at once.
#include "platform/file_system.h"

#include <utility>

namespace keldrix {
namespace {

// The answer of a read that is over already.
class FinishedDirectoryRead : public DirectoryRead {
 public:
  FinishedDirectoryRead(DosError error, DirectoryEntries entries)
      : error_(error), entries_(std::move(entries)) {}
  DosError Finish(DirectoryEntries* entries) override {
    *entries = std::move(entries_);
    return error_;
  }

 private:
  DosError error_;
  DirectoryEntries entries_;
};

}  // namespace

std::unique_ptr<DirectoryRead> FileSystem::StartDirectoryRead(std::string_view directory,
                                                              EntryDetail detail) {
  DirectoryEntries entries;
  DosError error = ReadDirectory(directory, detail, &entries);
  return std::make_unique<FinishedDirectoryRead>(error, std::move(entries));
}

}  // namespace keldrix
