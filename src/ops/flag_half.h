// Which half of each security block the flag columns of a listing carry:
// a listing made with MAKE /D carries the NotFlags, and given without /D it
// would write them into the Flags, which changes who may download.
#pragma once

#include <cstddef>
#include <string>

#include "formats/area_record.h"

namespace keldrix {

class FlagHalfCheck {
 public:
  explicit FlagHalfCheck(bool de_flag) : de_flag_(de_flag) {}

  // Takes a line's decoded fields (the flag columns in the half `de_flag`
  // says) and the FILES.RA record of its area.
  void Add(const AreaRecord& fields, const AreaRecord& record);

  // Ends the run through FatalError before anything is written when, on
  // every area whose Flags and NotFlags differ (at least one), the flag
  // columns hold the other half and not their own.
  void Check(const std::string& listing_name) const;

 private:
  bool de_flag_;
  size_t differing_ = 0;
  size_t other_half_ = 0;
};

}  // namespace keldrix
