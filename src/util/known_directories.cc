#include "util/known_directories.h"

#include <cstring>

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
  size_t cut = name.size();
  while (cut > 0 && name[cut - 1] != '\\' && name[cut - 1] != '/') --cut;
  if (cut == 0 || cut == name.size()) return false;
  *directory = name.substr(0, cut);
  *leaf = name.substr(cut);
  return *leaf != "." && *leaf != ".." && name.find('\0') == std::string_view::npos;
}

// What tells the names of the recent directories apart at a glance: the
// length and the last eight bytes, where the FDB directories differ.
uint64_t GlanceOf(std::string_view name) {
  uint64_t last = 0;
  if (name.size() >= 8) {
    std::memcpy(&last, name.data() + name.size() - 8, 8);
  } else {
    for (char c : name) last = last << 8 | static_cast<unsigned char>(c);
  }
  return last ^ (static_cast<uint64_t>(name.size()) << 56);
}

// Whether two names of one glance are the same: of one length, their last
// eight bytes are, and a name of up to sixteen needs only its first eight
// compared besides.
bool SameAtAGlance(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() < 8 || a.size() > 16) return a == b;
  uint64_t head_a, head_b;
  std::memcpy(&head_a, a.data(), 8);
  std::memcpy(&head_b, b.data(), 8);
  return head_a == head_b;
}

// The directory and the name in it that DirExists(path) tests, which is the
// path without its separator behind it, with "\." added; false for a path
// only a test of its name answers alike.
bool DirTestParent(std::string_view path, std::string_view* directory, std::string_view* leaf) {
  std::string_view name = path;
  if (!name.empty() && name.back() == '\\') name.remove_suffix(1);
  return path.size() <= kMaxDirTestLength && name.size() + 2 <= kMaxDirTestLength &&
         SplitName(name, directory, leaf);
}

}  // namespace

DirectoryEntries* KnownDirectories::Read(std::string_view directory) {
  uint64_t glance = GlanceOf(directory);
  for (const Recent& r : recent_) {
    if (r.glance == glance && !r.name.empty() && SameAtAGlance(r.name, directory)) {
      return r.entries;
    }
  }
  DirectoryEntries* entries = Recall(directory);
  recent_[next_recent_] = Recent{std::string(directory), glance, entries};
  next_recent_ = (next_recent_ + 1) % recent_.size();
  return entries;
}

DirectoryEntries* KnownDirectories::Recall(std::string_view directory) {
  auto known = by_name_.find(directory);
  if (known != by_name_.end()) return known->second;
  auto entries = std::make_unique<DirectoryEntries>();
  DosError error = kDosOk;
  auto ahead = ahead_.find(directory);
  if (ahead != ahead_.end()) {
    error = ahead->second->Finish(entries.get());
    ahead_.erase(ahead);
  } else {
    error = fs_.ReadDirectory(directory, detail_, entries.get());
  }
  return Keep(directory, error, std::move(entries));
}

DirectoryEntries* KnownDirectories::Keep(std::string_view directory, DosError error,
                                         std::unique_ptr<DirectoryEntries> entries) {
  DirectoryEntries* result = nullptr;
  if (error == kDosOk) {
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

void KnownDirectories::ReadAhead(std::string_view directory) {
  if (by_name_.count(directory) != 0 || ahead_.count(directory) != 0) return;
  ahead_.emplace(directory, fs_.StartDirectoryRead(directory, detail_));
}

void KnownDirectories::ReadAheadParentOf(std::string_view path) {
  std::string_view directory, leaf;
  if (DirTestParent(path, &directory, &leaf)) ReadAhead(directory);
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

bool KnownDirectories::MayHoldOther(std::string_view directory, std::string_view leaf) {
  DirectoryEntries::Entry entry;
  Known known = Look(directory, leaf, &entry);
  return known != Known::kNone && known != Known::kFile;
}

bool KnownDirectories::DirExists(std::string_view path) {
  std::string_view directory, leaf;
  DirectoryEntries::Entry entry;
  if (DirTestParent(path, &directory, &leaf)) {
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
  if (!name.empty() && name.back() == '\\') name.remove_suffix(1);
  std::string_view leaf;
  if (DirectoryEntries* entries = EntriesAround(name, &leaf)) {
    // Whether it may be written is asked of the file system.
    entries->Add(leaf, kind);
  }
}

void KnownDirectories::Erased(std::string_view name) {
  std::string_view leaf;
  if (DirectoryEntries* entries = EntriesAround(name, &leaf)) entries->Remove(leaf);
}

DirectoryEntries* KnownDirectories::EntriesAround(std::string_view name, std::string_view* leaf) {
  std::string_view directory;
  if (!SplitName(name, &directory, leaf)) return nullptr;
  // A read begun before the change may or may not hold it: it is finished
  // first, so that the change is told to what it found.
  if (ahead_.count(directory) != 0) Recall(directory);
  auto known = by_name_.find(directory);
  return known == by_name_.end() ? nullptr : known->second;
}

void KnownDirectories::Clear() {
  // A read begun is waited for and dropped: it may be older than what the
  // run has changed since.
  ahead_.clear();
  by_name_.clear();
  by_identity_.clear();
  read_.clear();
  recent_ = {};
}

}  // namespace keldrix
