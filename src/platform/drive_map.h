// The host directories that DOS drive letters stand for, as the sysop sets
// them in the environment: KELDRIX_DRIVE_C=/srv/bbs/c.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace keldrix {

// The variables' names: this, then the letter.
constexpr std::string_view kDriveVariablePrefix = "KELDRIX_DRIVE_";

// The drive map of the environment's KELDRIX_DRIVE_<letter> variables.
std::map<char, std::string> DriveMapFromEnvironment(const std::map<std::string, std::string>& env);

}  // namespace keldrix
