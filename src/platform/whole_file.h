// A whole file read into memory through any file system, for the preview's
// before-and-after comparison of the files a run changed.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace keldrix {

// Reads a whole file into `content`; answers kDosOk or the error.
DosError ReadWholeFile(FileSystem& fs, std::string_view name, std::string* content);

}  // namespace keldrix
