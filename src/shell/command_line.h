// The words of the command line: the command word, then the options, found
// in one table of the words the program knows, and the listing name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ops/options.h"

namespace keldrix {

// Whether a word names a file of the host rather than an option: it starts
// with "/" and holds another "/" (/srv/bbs/areas.lst), whether or not its
// directory exists.
bool IsNativePath(std::string_view word);

// The command (the help screen when it is asked for, kUnknown for a first
// word that is none of the command words) and, after a command word, the
// flags of the options and the listing name ("KELDRIX.LST" unless one is given; the last one wins,
// an empty word is none).
// A word that starts with "/" and is no option of the program stops the run with a message naming
// it.
Options ReadCommandLine(const std::vector<std::string>& args);

}  // namespace keldrix
