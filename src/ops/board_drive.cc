/*
 * Puts root-relative DOS names on the RemoteAccess drive and explains why a drive cannot be
 * reached; both functions take the drive letter from ParseDosName, where 0 means none.
 */
#include "ops/board_drive.h"

#include "platform/dos_name.h"
#include "platform/drive_map.h"
#include "util/file_ops.h"
#include "util/stop.h"

namespace keldrix {

std::string OnBoardDrive(std::string_view ra_path, std::string_view name) {
  // Relative names, names with a drive and network names (\\server\share) are left alone.
  if (name.empty() || !IsDosSeparator(name[0])) return std::string(name);
  if (name.size() >= 2 && IsDosSeparator(name[1])) return std::string(name);
  char drive = ParseDosName(ra_path).drive;
  if (drive != 0) return std::string(1, drive) + ":" + std::string(name);
  // RA names a directory of the host; a name from "/" is one too.
  bool ra_native = !ra_path.empty() && ra_path[0] == '/';
  if (ra_native && name[0] == '\\') {
    // Check::CheckFilePath catches this as a FatalStop and turns its message into a finding of the
    // area, so the check goes on.
    FatalError(std::string(name) + " names no drive and RA names none, give it a drive letter!");
  }
  // Also reached when ra_path is empty or relative: the name then stays without a drive.
  return std::string(name);
}

std::string UnmappedDriveReason(const Board& board, std::string_view name) {
  char drive = ParseDosName(name).drive;
  // Only the drive's root is tested, so an empty result does not mean that the name itself exists.
  if (drive == 0 || DirExists(board.fs, std::string(1, drive) + ":\\")) return {};
  std::string letter(1, drive);
  std::string variable = std::string(kDriveVariablePrefix) + letter;
  if (board.fs.HasOwnDrives()) {
    return "drive " + letter + ": does not exist (" + variable +
           " maps it to a directory, if wanted)";
  }
  // The root is already known to be no directory, so an entry found here has a bad target.
  auto mapped = board.drives.find(drive);
  if (mapped != board.drives.end()) {
    return "drive " + letter + ": stands for " + mapped->second + " (" + variable +
           "), which is no directory";
  }
  return "drive " + letter + ": not mapped, set " + variable;
}

}  // namespace keldrix
