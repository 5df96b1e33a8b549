#include "shell/unavailable_reason.h"

#include "formats/area_record.h"
#include "formats/config_record.h"
#include "ops/board_drive.h"
#include "platform/dos_name.h"
#include "util/file_ops.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr std::string_view kBoardFiles[] = {"files.ra", "files.rdx", "config.ra"};

// A name as the sysop knows it: the board's own files in capitals.
std::string ShownName(const std::string& name) {
  std::string file = FilePart(name);
  for (std::string_view board_file : kBoardFiles) {
    if (EqualsIgnoringCase(file, board_file)) return DirectoryPart(name) + UpperCase(file);
  }
  return name;
}

// The file that `temp`, a replacement (FILESRA.BAK.kx~ or one of a run's
// own, FILESRA.BAK.1a2b3c4d.kx~), is written for; empty for any other name.
std::string ReplacedBy(FileSystem& fs, const std::string& temp) {
  constexpr std::string_view kSuffix = ".kx~";
  if (temp.size() <= kSuffix.size() ||
      !EqualsIgnoringCase(std::string_view(temp).substr(temp.size() - kSuffix.size()), kSuffix)) {
    return {};
  }
  std::string dest = temp.substr(0, temp.size() - kSuffix.size());
  // Asked without a stop of its own: the row is written while a stop is told.
  EntryKind kind = EntryKind::kOther;
  if (fs.GetEntryKind(dest, &kind) == kDosOk && kind == EntryKind::kFile) return dest;
  size_t dot = dest.rfind('.');
  bool own = dot != std::string::npos && dest.size() - dot == 9 &&
             dest.find_first_not_of("0123456789abcdef", dot + 1) == std::string::npos;
  return own ? dest.substr(0, dot) : dest;
}

std::string AccessDeniedReason(std::string_view shown) {
  return std::string(shown) + " may not be read or written (access denied)";
}

// What the command that stopped makes in a directory it may not write.
std::string UnwritableDirectoryRow(const std::string& shown, Command command) {
  switch (command) {
    case Command::kMake:
      return shown + " may not be written, MAKE makes the listing there";
    case Command::kCheck:
      return shown +
             " may not be written: CHECK /F needs to write there; CHECK alone works on a board you "
             "may only read";
    default:
      return shown +
             " may not be written: USE and RENUM need to write there; MAKE works on a board you "
             "may only read";
  }
}

// Why nothing in `directory` may be opened or made: it may not be
// searched, or (when `making` a name in it) not written by `command`;
// empty when it may. The current directory is asked for by making only.
std::string DirectoryAccessReason(FileSystem& fs, const std::string& directory, bool making,
                                  Command command) {
  if (directory.empty() && !making) return {};
  std::string asked = directory.empty() ? "." : directory;
  std::string shown = directory.empty() ? "the current directory" : directory;
  bool allowed = true;
  if (fs.MaySearch(asked, &allowed) == kDosOk && !allowed) {
    return shown + " may not be searched (no x permission)";
  }
  if (making && fs.MayWrite(asked, &allowed) == kDosOk && !allowed) {
    return UnwritableDirectoryRow(shown, command);
  }
  return {};
}

// The length of an existing file, 0 when it cannot be told.
uint64_t LengthOf(FileSystem& fs, const std::string& name) {
  FileId id = -1;
  uint64_t size = 0;
  if (fs.Open(name, OpenMode::kReadOnly, &id) != kDosOk) return 0;
  if (fs.Size(id, &size) != kDosOk) size = 0;
  fs.Close(id);
  return size;
}

std::string Bytes(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// The row below a read past the end of FILES.RA or CONFIG.RA: the size
// found and the size expected.
std::string ShortFileReason(FileSystem& fs, const IoStop& stop) {
  std::string file = FilePart(stop.name);
  uint64_t size = LengthOf(fs, stop.name);
  std::string found = UpperCase(file) + " is " + Bytes(size) + " long";
  if (EqualsIgnoringCase(file, "files.ra")) {
    uint64_t whole = size / AreaRecord::kSize * AreaRecord::kSize;
    return found + ", its records of " + std::to_string(AreaRecord::kSize) + " bytes make " +
           Bytes(whole) + " or " + Bytes(whole + AreaRecord::kSize) + "\n" +
           std::string(kRunCheckRow);
  }
  if (EqualsIgnoringCase(file, "config.ra")) {
    return found + ", its record is " + Bytes(ConfigRecord().bytes.size());
  }
  return {};
}

}  // namespace

std::string UnavailableReason(const Run& run, std::string_view name, std::string_view shown,
                              DosError error) {
  auto ra = run.env.find("RA");
  if (ra == run.env.end() || ra->second.empty()) {
    return "RA is not set: set it to the RemoteAccess system directory, e.g. RA=C:\\RA";
  }
  std::string drive = UnmappedDriveReason(run.board, name);
  if (!drive.empty()) return drive;
  std::string directory = DirectoryPart(name);
  if (!directory.empty() && !DirExists(run.fs, directory)) {
    return "the directory " + directory + " does not exist";
  }
  if (DirExists(run.fs, name)) return directory + std::string(shown) + " is a directory";
  if (error == kDosSharingViolation) return HeldFileRow(directory + std::string(shown));
  if (error == kDosAccessDenied) {
    std::string reason = DirectoryAccessReason(run.fs, directory, false, run.options.command);
    return reason.empty() ? AccessDeniedReason(shown) : reason;
  }
  if (error == kDosFileNotFound) return directory + " holds no " + std::string(shown);
  return "DOS error " + LongToStr(error) + " on " + std::string(name);
}

std::string RuntimeErrorReason(const Run& run, const IoStop& stop) {
  FileSystem& fs = run.fs;
  // FILES.RA or CONFIG.RA read short: a partial record at its end, which
  // CHECK names too.
  if (stop.code == kDosDiskReadError) return ShortFileReason(fs, stop);
  if (stop.code == kDosSharingViolation) return HeldFileRow(ShownName(stop.name));
  std::string drive = UnmappedDriveReason(run.board, stop.name);
  if (!drive.empty()) return drive;
  // A file to be made in a directory that is not there (an FDB directory
  // removed by hand).
  std::string directory = DirectoryPart(stop.name);
  if (stop.code == kDosPathNotFound && !directory.empty() && !DirExists(fs, directory)) {
    return "the directory " + directory + " does not exist";
  }
  if (stop.code != kDosAccessDenied) return {};
  bool creating = stop.location.rfind("create ", 0) == 0;
  std::string reason =
      DirectoryAccessReason(fs, DirectoryPart(stop.name), creating, run.options.command);
  if (!reason.empty()) return reason;
  // A file to be made (an FDB file) whose name a directory, a named pipe or
  // a device holds.
  NodeKind kind = NodeKind::kFile;
  if (creating && fs.GetNodeKind(stop.name, &kind) == kDosOk && kind != NodeKind::kFile) {
    return stop.name + " is " + NodeKindText(kind) +
           " where KELDRIX makes a file of its own; remove it";
  }
  // New content that could not take the place of a read-only file: the
  // stop names the content's temporary, the row the file.
  std::string replaced = ReplacedBy(fs, stop.name);
  uint8_t attributes = 0;
  if (stop.location.rfind("rename ", 0) == 0 && !replaced.empty() &&
      fs.GetAttributes(replaced, &attributes) == kDosOk && (attributes & kAttrReadOnly) != 0) {
    return replaced + " is read-only, it may not be replaced";
  }
  std::string file = FilePart(stop.name);
  for (std::string_view board_file : kBoardFiles) {
    if (EqualsIgnoringCase(file, board_file)) return AccessDeniedReason(UpperCase(file));
  }
  // A read-only backup found before anything is written.
  if (stop.location.rfind("replace ", 0) == 0 &&
      fs.GetAttributes(stop.name, &attributes) == kDosOk && (attributes & kAttrReadOnly) != 0) {
    return stop.name + " is read-only, it may not be replaced";
  }
  return {};
}

}  // namespace keldrix
