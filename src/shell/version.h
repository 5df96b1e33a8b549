// The version of this build of keldrix, the one project() in CMakeLists.txt
// gives, answered to "keldrix --version".
#pragma once

#include <string_view>

namespace keldrix {

// "0.28": the version number alone, without the program's name.
extern const std::string_view kVersion;

}  // namespace keldrix
