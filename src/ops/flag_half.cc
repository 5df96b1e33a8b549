/*
 * Detects a listing whose flag columns were made for the other half of the flags than the one
 * `de_flag_` selects. Add gathers the evidence record by record, and Check, called after the last
 * Add, stops the run on it.
 */
#include "ops/flag_half.h"

#include "util/stop.h"

namespace keldrix {
namespace {

constexpr size_t kSecurityBlocks[] = {area::kDownloadSec, area::kListSec, area::kUploadSec};
constexpr size_t kFlagBytes = 4;

// Whether the twelve flag bytes at `half` of `a` equal those at `other` of `b`.
bool SameFlags(const AreaRecord& a, size_t half, const AreaRecord& b, size_t other) {
  for (size_t block : kSecurityBlocks) {
    for (size_t i = 0; i < kFlagBytes; ++i) {
      if (a.Byte(block + half + i) != b.Byte(block + other + i)) return false;
    }
  }
  return true;
}

}  // namespace

void FlagHalfCheck::Add(const AreaRecord& fields, const AreaRecord& record) {
  // A record whose two halves are equal fits either reading, so it is not counted.
  if (SameFlags(record, area::kFlags, record, area::kNotFlags)) return;
  ++differing_;
  size_t own = de_flag_ ? area::kNotFlags : area::kFlags;
  size_t other = de_flag_ ? area::kFlags : area::kNotFlags;
  if (SameFlags(fields, own, record, other) && !SameFlags(fields, own, record, own)) {
    ++other_half_;
  }
}

void FlagHalfCheck::Check(const std::string& listing_name) const {
  // One differing record that does not match the other half is enough to let the run go on: 3
  // differing with 2 matching passes, 3 with 3 stops.
  if (differing_ == 0 || other_half_ != differing_) return;
  if (de_flag_) {
    FatalError("the flag columns of " + listing_name +
               " hold the Flags of FILES.RA: was it made without /D? Leave /D out");
  }
  FatalError("the flag columns of " + listing_name +
             " hold the NotFlags of FILES.RA: was it made with MAKE /D? Give /D");
}

}  // namespace keldrix
