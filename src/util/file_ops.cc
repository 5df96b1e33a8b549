#include "util/file_ops.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "util/file.h"
#include "util/stop.h"

namespace keldrix {
namespace {

constexpr size_t kMaxDirTestLength = 79;

void CopyBlocks(File& in, File& out) {
  std::vector<uint8_t> buffer(kCopyBlockSize);
  for (;;) {
    size_t count = in.ReadSome(buffer.data(), buffer.size());
    if (count == 0) return;
    // A disk that accepts fewer bytes than were read is full.
    out.WriteExactly(buffer.data(), count);
  }
}

bool InSameDirectory(FileSystem& fs, std::string_view a, std::string_view b) {
  std::string dir_a = DirectoryPart(a);
  std::string dir_b = DirectoryPart(b);
  // The names of one FDB directory are all spelled alike: no need to ask the disk.
  if (!dir_a.empty() && EqualsIgnoringCase(dir_a, dir_b)) return true;
  return fs.SameFile(dir_a + ".", dir_b + ".");
}

// How a copy is made: how its source is opened, whether a copy that
// replaces no file must be on the disk too, and whose permissions it takes:
// a backup those of the file it copies, a move those of the file it
// replaces (a new file those the system gives it).
struct CopyWay {
  OpenMode source_mode;
  bool sync_always;
  bool keeps_source_permissions;
};

// `dest` is replaced itself: a link there is no board file, and a copy
// goes to the name, never to where a link leads.
void CopyThroughReplacement(FileSystem& fs, std::string_view source, std::string_view dest,
                            CopyWay way) {
  if (fs.SameFile(source, dest)) StopOnIoError(kDosAccessDenied, "move", source);
  File in = File::Open(fs, source, way.source_mode);
  File out;
  std::string temp;
  DosError error = CreateReplacement(fs, dest, &out, &temp);
  if (error != kDosOk) StopOnIoError(error, "create", temp);
  try {
    CopyBlocks(in, out);
    bool replaces = FileExists(fs, dest);
    // The new content must be on the disk before it replaces old content.
    if (way.sync_always || replaces) out.Sync();
    out.Close();
    in.Close();
    if (way.keeps_source_permissions) {
      error = fs.CopyPermissions(source, temp);
      // A copy of a read-only file may still be replaced by the next copy.
      if (error == kDosOk) error = fs.ClearReadOnly(temp);
      if (error != kDosOk) StopOnIoError(error, "chmod", temp);
      RenameOrStop(fs, temp, dest);
    } else {
      CommitReplacement(fs, temp, dest);
    }
  } catch (const IoStop&) {
    // The half-written replacement is of no use to anyone; the old content
    // of dest and the source are still whole.
    if (out.is_open()) out = File();
    fs.Erase(temp);
    throw;
  }
}

// Whether `a` and `b` are one name in one directory, however spelled.
bool IsSameName(FileSystem& fs, std::string_view a, std::string_view b) {
  return EqualsIgnoringCase(FilePart(a), FilePart(b)) &&
         fs.SameFile(DirectoryPart(a) + ".", DirectoryPart(b) + ".");
}

// Makes the replacement of `dest` with `make`: under ReplacementName(dest)
// when `shared_first`, or when `make` answers `taken` there, under a name of
// its own beside it. Answers the error of the last try; `*temp` is the name
// made or the one that failed, the shared one where every name was taken.
template <typename Make>
DosError MakeReplacement(std::string_view dest, DosError taken, bool shared_first,
                         std::string* temp, Make make) {
  DosError error = taken;
  if (shared_first) {
    *temp = ReplacementName(dest);
    error = make(*temp);
    if (error != taken) return error;
  }
  std::random_device device;
  std::mt19937 random(device() ^ static_cast<uint32_t>(
                                     std::chrono::steady_clock::now().time_since_epoch().count()));
  constexpr int kTries = 64;
  for (int i = 0; i < kTries; ++i) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
    std::string own = std::string(dest) + suffix + ".kx~";
    error = make(own);
    if (error != taken) {
      *temp = own;
      return error;
    }
  }
  // Every name was taken: the shared one stands for them all.
  *temp = ReplacementName(dest);
  return error;
}

}  // namespace

void RenameOrStop(FileSystem& fs, std::string_view from, std::string_view to) {
  DosError error = fs.Rename(from, to);
  if (error == kDosAmbiguousName) {
    std::vector<std::string> spellings;
    fs.Spellings(from, &spellings);
    StopOnTwoSpellings(fs, spellings.size() >= 2 ? from : to);
  }
  // A replacement that another program's hold on the replaced file
  // refuses names that file.
  if (error == kDosSharingViolation && fs.TestRename(to) == kDosSharingViolation) {
    throw IoStop{error, "rename " + std::string(from), std::string(to)};
  }
  if (error != kDosOk) StopOnIoError(error, "rename", from);
}

bool FileExists(FileSystem& fs, std::string_view name) {
  EntryKind kind = EntryKind::kOther;
  DosError error = fs.GetEntryKind(name, &kind);
  if (error == kDosFileNotFound || error == kDosPathNotFound) return false;
  // A file that cannot be looked at is not taken for a missing one: the
  // program would create it anew or move the wrong files.
  if (error != kDosOk) StopOnIoError(error, "query", name);
  return kind == EntryKind::kFile;
}

std::optional<NodeKind> NodeKindOf(FileSystem& fs, std::string_view name) {
  NodeKind kind = NodeKind::kFile;
  DosError error = fs.GetNodeKind(name, &kind);
  if (error == kDosFileNotFound || error == kDosPathNotFound) return std::nullopt;
  if (error != kDosOk) StopOnIoError(error, "query", name);
  return kind;
}

std::string NodeKindText(NodeKind kind) {
  switch (kind) {
    case NodeKind::kDirectory:
      return "a directory";
    case NodeKind::kCharacterDevice:
      return "a character device";
    case NodeKind::kNamedPipe:
      return "a named pipe";
    case NodeKind::kSocket:
      return "a socket";
    case NodeKind::kBlockDevice:
      return "a block device";
    case NodeKind::kFile:
      break;
  }
  return "a file";
}

bool DirExists(FileSystem& fs, std::string_view path) {
  std::string name(path.substr(0, kMaxDirTestLength));
  if (!name.empty() && name.back() == '\\') name.pop_back();
  name += "\\.";
  if (name.size() > kMaxDirTestLength) name.resize(kMaxDirTestLength);
  EntryKind kind = EntryKind::kOther;
  return fs.GetEntryKind(name, &kind) == kDosOk && kind == EntryKind::kDirectory;
}

bool NamesSameFile(FileSystem& fs, std::string_view a, std::string_view b) {
  return fs.SameFile(a, b) || IsSameName(fs, a, b);
}

std::string ListingBackupName(std::string_view listing) {
  std::string name = FilePart(listing);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return DirectoryPart(listing) + name + ".BAK";
}

std::string FollowedName(FileSystem& fs, std::string_view name) {
  std::string target;
  DosError error = fs.FollowLink(name, &target);
  if (error != kDosOk) StopOnIoError(error, "query", name);
  return target;
}

std::string ReplacementName(std::string_view dest) { return std::string(dest) + ".kx~"; }

DosError CreateReplacement(FileSystem& fs, std::string_view dest, File* file, std::string* temp) {
  // Access denied: the name is taken, or the directory may not be written,
  // which the names of its own then show.
  return MakeReplacement(dest, kDosAccessDenied, true, temp, [&](const std::string& name) {
    DosError error = File::TryOpen(fs, name, OpenMode::kCreateNew, file);
    // A link is no run's temporary: it goes, and the name is made anew.
    std::string target;
    if (error == kDosAccessDenied && name == ReplacementName(dest) &&
        fs.LinkTarget(name, &target) == kDosOk && !target.empty()) {
      RemoveLeftover(fs, name);
      error = File::TryOpen(fs, name, OpenMode::kCreateNew, file);
    }
    return error;
  });
}

void CopyFileOver(FileSystem& fs, std::string_view source, std::string_view dest) {
  CopyThroughReplacement(fs, source, dest, {OpenMode::kReadWrite, false, true});
}

void KeepCopy(FileSystem& fs, std::string_view source, std::string_view dest) {
  CopyThroughReplacement(fs, source, dest, {OpenMode::kReadOnly, true, true});
}

// As a copy does, the backup replaces a link at its name, never where it leads.
void KeepByLink(FileSystem& fs, std::string_view source_name, std::string_view dest) {
  // A source that is a symbolic link is kept as the file it leads to: a
  // second name of the link itself would lead to whatever replaces that file.
  std::string source = FollowedName(fs, source_name);
  if (fs.SameFile(source, dest)) {
    // A backup that is a second name of the file (another run has just
    // made it so) holds it already; the copy refuses any other way to it.
    if (AreTwoNamesOfOneFile(fs, source, dest)) return;
    return KeepCopy(fs, source, dest);
  }
  uint8_t attributes = 0;
  // A backup of a read-only file is a copy that the next backup may replace;
  // so is that of a file another program holds, since a second name of it
  // could be neither renamed nor erased while it is held.
  if (fs.GetAttributes(source, &attributes) != kDosOk || (attributes & kAttrReadOnly) != 0 ||
      fs.TestRename(source) == kDosSharingViolation) {
    return KeepCopy(fs, source, dest);
  }
  // The content the backup shares must be on the disk before it replaces anything.
  File kept = File::Open(fs, source, OpenMode::kReadOnly);
  kept.Sync();
  kept.Close();
  // The second name is one of this run's own, which no other run makes; a
  // disk without second names gets a copy.
  std::string temp;
  DosError error = MakeReplacement(dest, kDosAccessDenied, false, &temp,
                                   [&](const std::string& name) { return fs.Link(source, name); });
  if (error == kDosInvalidFunction) return KeepCopy(fs, source, dest);
  if (error != kDosOk) StopOnIoError(error, "link", temp);
  try {
    RenameOrStop(fs, temp, dest);
    // The host renames nothing between two names of one file: where another
    // run has just kept this very file, the name of this run's own is left.
    if (fs.SameFile(temp, dest)) {
      DosError erased = fs.Erase(temp);
      if (erased != kDosOk && erased != kDosFileNotFound) StopOnIoError(erased, "erase", temp);
    }
  } catch (const IoStop&) {
    fs.Erase(temp);
    throw;
  }
}

bool AreTwoNamesOfOneFile(FileSystem& fs, std::string_view a, std::string_view b) {
  if (FollowedName(fs, a) != a || FollowedName(fs, b) != b || !fs.SameFile(a, b)) return false;
  return !IsSameName(fs, a, b);
}

void CommitReplacement(FileSystem& fs, std::string_view temp, std::string_view dest) {
  if (FileExists(fs, dest)) {
    DosError error = fs.CopyPermissions(dest, temp);
    if (error != kDosOk) StopOnIoError(error, "chmod", temp);
  }
  RenameOrStop(fs, temp, dest);
}

// Refuses, as a copy would, a source that cannot be opened for writing.
void CheckMovableSource(FileSystem& fs, std::string_view source) {
  uint8_t attributes = 0;
  DosError error = fs.GetAttributes(source, &attributes);
  if (error == kDosOk && (attributes & (kAttrReadOnly | kAttrDirectory | kAttrVolumeLabel))) {
    error = kDosAccessDenied;
  }
  if (error != kDosOk) StopOnIoError(error, "open", source);
}

namespace {

// MoveFile, the source flushed first where `flush` asks it.
void MoveFileFlushing(FileSystem& fs, std::string_view source, std::string_view dest_name,
                      bool flush) {
  // A FILES.RA that is a link is replaced through it: the new content goes
  // beside the file it leads to, which may be in another directory.
  std::string dest = FollowedName(fs, dest_name);
  bool same_directory = InSameDirectory(fs, source, dest);
  // Two names of one directory that differ in more than case are two files.
  if ((!same_directory || EqualsIgnoringCase(FilePart(source), FilePart(dest))) &&
      fs.SameFile(source, dest)) {
    StopOnIoError(kDosAccessDenied, "move", source);
  }
  if (!same_directory) {
    CopyThroughReplacement(fs, source, dest, {OpenMode::kReadWrite, false, false});
    EraseFile(fs, source);
    return;
  }
  // Within one directory the file is renamed: its content is never copied
  // and stands whole under one of the two names at every moment.
  CheckMovableSource(fs, source);
  if (!FileExists(fs, dest)) {
    RenameOrStop(fs, source, dest);
    return;
  }
  // It replaces a file: its content goes to the disk first.
  if (flush) {
    File in = File::Open(fs, source, OpenMode::kReadWrite);
    in.Sync();
    in.Close();
  }
  CommitReplacement(fs, source, dest);
}

}  // namespace

void MoveFile(FileSystem& fs, std::string_view source, std::string_view dest_name) {
  MoveFileFlushing(fs, source, dest_name, true);
}

void MoveFlushedFile(FileSystem& fs, std::string_view source, std::string_view dest) {
  MoveFileFlushing(fs, source, dest, false);
}

bool RemoveLeftover(FileSystem& fs, std::string_view name) {
  DosError error = fs.EraseEntry(name);
  if (error == kDosOk || error == kDosFileNotFound) return error == kDosOk;
  if (error == kDosAmbiguousName) StopOnTwoSpellings(fs, name);
  if (error == kDosAccessDenied) RefuseDirectoryAt(fs, name);
  StopOnIoError(error, "erase", name);
}

std::string HeldFileRow(std::string_view name) {
  return std::string(name) +
         " is open in another program, the BBS perhaps: try again when it is closed";
}

void RefuseHeldFile(FileSystem& fs, const std::string& name, std::string_view consequence) {
  if (fs.TestRename(name) != kDosSharingViolation) return;
  FatalError(name + " cannot be renamed now, " + std::string(consequence), HeldFileRow(name));
}

void RefuseUnrenamableFile(FileSystem& fs, const std::string& name, std::string_view consequence) {
  if (fs.TestRename(name) != kDosAccessDenied || !FileExists(fs, name)) return;
  FatalError(name + " may not be renamed or replaced, " + std::string(consequence),
             "its directory lets only the file's owner rename or replace it");
}

void RefuseDirectoryAt(FileSystem& fs, std::string_view name) {
  std::string target;
  EntryKind kind = EntryKind::kOther;
  // A link to a directory is replaced itself.
  if (fs.LinkTarget(name, &target) != kDosOk || !target.empty()) return;
  if (fs.GetEntryKind(name, &kind) == kDosOk && kind == EntryKind::kDirectory) {
    FatalError(std::string(name) +
               " is a directory where KELDRIX makes a file of its own; remove it");
  }
}

File CreateAnew(FileSystem& fs, std::string_view name) {
  RemoveLeftover(fs, name);
  return File::Open(fs, name, OpenMode::kCreateNew);
}

std::string DanglingLinkFault(FileSystem& fs, std::string_view name) {
  std::string target;
  if (fs.LinkTarget(name, &target) != kDosOk || target.empty()) return {};
  EntryKind kind = EntryKind::kOther;
  if (fs.GetEntryKind(name, &kind) != kDosFileNotFound) return {};
  return std::string(name) + " is a link to " + target + " that does not exist; remove it";
}

void RefuseDanglingLink(FileSystem& fs, std::string_view name) {
  std::string fault = DanglingLinkFault(fs, name);
  if (!fault.empty()) FatalError(std::move(fault));
}

void RefuseNoFileAt(FileSystem& fs, std::string_view name) {
  RefuseDanglingLink(fs, name);
  NodeKind kind = NodeKind::kFile;
  if (fs.GetNodeKind(name, &kind) != kDosOk || kind == NodeKind::kFile) return;
  FatalError(std::string(name) + " is " + NodeKindText(kind) +
             " where KELDRIX makes a file of its own; remove it");
}

void EraseFile(FileSystem& fs, std::string_view name) {
  DosError error = fs.Erase(name);
  if (error != kDosOk) StopOnIoError(error, "erase", name);
}

std::string WhatStandsInstead(FileSystem& fs, const std::string& name, NodeKind wanted) {
  NodeKind kind = wanted;
  std::string target;
  if (fs.GetNodeKind(name, &kind) == kDosOk) {
    if (kind == wanted) return {};
    return NodeKindText(kind) + ", not " + NodeKindText(wanted) + ": remove it";
  }
  if (fs.LinkTarget(name, &target) == kDosOk && !target.empty()) {
    return "a link to " + target + " that does not exist; remove it";
  }
  return {};
}

}  // namespace keldrix
