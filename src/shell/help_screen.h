// The colour help screen shown for a missing or unknown command word: the
// banner, the three usages and the explanation of every listing column.
#pragma once

#include <string_view>

#include "platform/console.h"

namespace keldrix {

// The program's title line, at most 53 characters.
extern const std::string_view kBanner;

void WriteHelpScreen(Console& console);

}  // namespace keldrix
