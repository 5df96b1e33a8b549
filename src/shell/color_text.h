// The help screen's two writers: texts with embedded colour codes ("^NN"
// sets the attribute, "^LN" a line end) and a title centred in a rule of dashes.
#pragma once

#include <string_view>

#include "platform/console.h"

namespace keldrix {

// Writes the text at the cursor, carrying out its colour codes. A text whose
// visible-length estimate reaches 80 is refused with a two-line note instead.
void WriteColorText(Console& console, std::string_view text);

// Writes " title " in the middle of a rule of "─", 80 wide for titles up to 76.
void WriteTitleRule(Console& console, std::string_view title);

}  // namespace keldrix
