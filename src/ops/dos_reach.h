// What DOS cannot reach of a board: a FilePath or FileBasePath that breaks
// the rule of DOS names, placed in the listing's columns, and the warning rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/listing_layout.h"
#include "platform/console.h"

namespace keldrix {

// The part of a FilePath DOS cannot open, where it stands in the FilePath
// columns and why: "FilePath (columns 195-205)", "PROGRAMMING is longer
// than ..."; nothing when DOS opens the path. `path` is the text of the
// FilePath columns from their first one.
std::optional<LineFault> FilePathDosFault(std::string_view path);

// The same fault told of a directory that exists: "DOS cannot reach
// C:\FILES\MY GAMES: a blank in MY GAMES, ...".
LineFault UnreachableFault(std::string_view path, LineFault fault);

// The row of a FileBasePath DOS cannot open, empty when it can.
std::string FileBasePathWarning(std::string_view file_base_path);

// Rows after a closing message, in the colours of an error message: the
// run succeeded, but they say what the board will not do as it stands.
void ShowWarnings(Console& console, const std::vector<std::string>& rows);

}  // namespace keldrix
