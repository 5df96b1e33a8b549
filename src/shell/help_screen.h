// The colour help screen shown for a missing or unknown command word: the
// banner, the three usages and the explanation of every listing column.
#pragma once

#include <string>

#include "platform/console.h"

namespace keldrix {

// The program's title line, with the version "keldrix --version" answers;
// at most 53 characters, so that the help screen's compile stamp leaves it whole.
std::string Banner();

void WriteHelpScreen(Console& console);

}  // namespace keldrix
