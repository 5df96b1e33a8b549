// The drive of the board: a DOS name from the root without a drive letter,
// such as a FilePath of \FILES\, is on the drive of the RemoteAccess directory.
#pragma once

#include <string>
#include <string_view>

#include "ops/board.h"

namespace keldrix {

// The name as the program opens it: a name from the root without a drive
// letter gets the drive of `ra_path` ("\FILES\" with RaPath C:\RA\ gives
// "C:\FILES\"); every other name stays as it is. When RaPath is a path of
// the host (/srv/bbs/ra), a name from "\" has no drive to be on: the run stops
// with a message naming it.
std::string OnBoardDrive(std::string_view ra_path, std::string_view name);

// "drive D: not mapped, set KELDRIX_DRIVE_D" when the name's drive stands for no
// directory of the host, or "drive D: stands for /srv/moved (KELDRIX_DRIVE_D),
// which is no directory" where the variable maps it to what is none; on a
// host with drives of its own (Windows) "drive D: does not exist
// (KELDRIX_DRIVE_D maps it to a directory, if wanted)"; empty otherwise.
std::string UnmappedDriveReason(const Board& board, std::string_view name);

}  // namespace keldrix
