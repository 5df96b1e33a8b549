#include "util/known_directories.h"

#include "platform/dos_name.h"
#include "util/file_ops.h"

namespace keldrix {
namespace {

// The longest name DirExists tests: a longer one is cut, which only a test
// of the name answers alike.
constexpr size_t kMaxDirTestLength = 79;

// A name taken apart at its last separator; false for a name without one
// or whose last component is a step ("." or "..") or holds a zero byte.
bool SplitName(std::string_view name, std::string_view* directory, std::string_view* leaf) {
  size_t cut = name.find_last_of("\\/");
  if (cut == std::string_view::npos || cut + 1 == name.size()) return false;
  *directory = name.substr(0, cut + 1);
  *leaf = name.substr(cut + 1);
  return *leaf != "." && *leaf != ".." && name.find('\0') == std::string_view::npos;
}

}  // namespace

DirectoryEntries* KnownDirectories::Read(std::string_view directory) {
  for (const Recent& r : recent_) {
    if (r.name == directory && !r.name.empty()) return r.entries;
  }
  DirectoryEntries* entries = Recall(directory);
  recent_[next_recent_] = Recent{std::string(directory), entries};
  next_recent_ = (next_recent_ + 1) % recent_.size();
  return entries;
}

DirectoryEntries* KnownDirectories::Recall(std::string_view directory) {
  auto known = by_name_.find(directory);
  if (known != by_name_.end()) return known->second;
  auto entries = std::make_unique<DirectoryEntries>();
  DirectoryEntries* result = nullptr;
  if (fs_.ReadDirectory(directory, detail_, entries.get()) == kDosOk) {
    result = entries.get();
    if (!entries->identity().empty()) {
      DirectoryEntries*& same = by_identity_[entries->identity()];
      if (same != nullptr) {
        // Read through another spelling before: this read is as fresh, and
        // both spellings see it from now on.
        *same = std::move(*entries);
        result = same;
      } else {
        same = result;
      }
    }
    if (result == entries.get()) read_.push_back(std::move(entries));
  }
  by_name_.emplace(directory, result);
  return result;
}

const DirectoryEntries* KnownDirectories::Entries(std::string_view directory) {
  return Read(directory);
}

KnownDirectories::Known KnownDirectories::Look(std::string_view directory, std::string_view leaf,
                                               DirectoryEntries::Entry* entry) {
  if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('\0') != std::string_view::npos) {
    return Known::kAsk;
  }
  const DirectoryEntries* entries = Read(directory);
  if (entries == nullptr) return Known::kAsk;
  size_t alike = entries->FindAlike(leaf, entry);
  if (alike == 0) return entries->complete() ? Known::kNone : Known::kAsk;
  // Of two spellings the test of the name knows which one it stands for.
  if (alike >= 2) return Known::kAsk;
  switch (entry->kind) {
    case DirectoryEntries::Kind::kFile:
      return Known::kFile;
    case DirectoryEntries::Kind::kDirectory:
      return Known::kDirectory;
    case DirectoryEntries::Kind::kOther:
      return Known::kOther;
    case DirectoryEntries::Kind::kUnsure:
      break;
  }
  return Known::kAsk;
}

bool KnownDirectories::FileExists(std::string_view directory, std::string_view leaf) {
  DirectoryEntries::Entry entry;
  Known known = Look(directory, leaf, &entry);
  if (known != Known::kAsk) return known == Known::kFile;
  return keldrix::FileExists(fs_, std::string(directory) + std::string(leaf));
}

bool KnownDirectories::MayBeLink(std::string_view directory, std::string_view leaf) {
  DirectoryEntries::Entry entry;
  return Look(directory, leaf, &entry) == Known::kAsk;
}

bool KnownDirectories::DirExists(std::string_view path) {
  // The name DirExists tests is the path without its separator behind it,
  // with "\." added.
  std::string_view name = path;
  if (!name.empty() && name.back() == '\\') name.remove_suffix(1);
  std::string_view directory, leaf;
  DirectoryEntries::Entry entry;
  if (path.size() <= kMaxDirTestLength && name.size() + 2 <= kMaxDirTestLength &&
      SplitName(name, &directory, &leaf)) {
    Known known = Look(directory, leaf, &entry);
    if (known != Known::kAsk) return known == Known::kDirectory;
  }
  return keldrix::DirExists(fs_, path);
}

bool KnownDirectories::MayWrite(std::string_view name) {
  std::string_view directory, leaf;
  DirectoryEntries::Entry entry{};
  Known known = Known::kAsk;
  if (detail_ == EntryDetail::kKindsAndWriting && SplitName(name, &directory, &leaf)) {
    known = Look(directory, leaf, &entry);
  }
  if (known != Known::kAsk && known != Known::kNone &&
      entry.writing != DirectoryEntries::Writing::kAsk) {
    return entry.writing == DirectoryEntries::Writing::kYes;
  }
  bool writable = false;
  fs_.MayWrite(name, &writable);
  return writable;
}

void KnownDirectories::Made(std::string_view name, DirectoryEntries::Kind kind) {
  std::string_view directory, leaf;
  if (!name.empty() && name.back() == '\\') name.remove_suffix(1);
  if (!SplitName(name, &directory, &leaf)) return;
  auto known = by_name_.find(directory);
  if (known == by_name_.end() || known->second == nullptr) return;
  // Whether it may be written is asked of the file system.
  known->second->Add(leaf, kind);
}

void KnownDirectories::Erased(std::string_view name) {
  std::string_view directory, leaf;
  if (!SplitName(name, &directory, &leaf)) return;
  auto known = by_name_.find(directory);
  if (known == by_name_.end() || known->second == nullptr) return;
  known->second->Remove(leaf);
}

void KnownDirectories::Clear() {
  by_name_.clear();
  by_identity_.clear();
  read_.clear();
  recent_ = {};
}

}  // namespace keldrix
