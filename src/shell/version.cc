// KELDRIX_VERSION comes from the build (CMakeLists.txt), so that the number
// is written in one place only.
#include "shell/version.h"

namespace keldrix {

const std::string_view kVersion = KELDRIX_VERSION;

}  // namespace keldrix
