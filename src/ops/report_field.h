// One column of the listing as the report of a preview names, shows and
// compares it, read from an area record at its offset.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/area_line.h"
#include "formats/area_record.h"

namespace keldrix {

// How a field is read from the record and shown.
enum class FieldKind { kWord, kByte, kText, kBit, kAllGroups, kArc };

// One column of the listing: its label in the report, where it stands in
// the record and how it is read.
struct ReportField {
  std::string label;
  size_t offset;
  FieldKind kind;
  uint8_t bit = 0;
};

// The fields in the listing's column order; with /D the flag columns are NotFlags.
std::vector<ReportField> ListingFields(bool de_flag);
// The value as the listing writes it.
std::string ShownValue(const AreaRecord& r, const ReportField& f, const Archivers& archivers);
// Whether the field holds the same in both records, tested on its bytes.
bool SameValue(const AreaRecord& a, const AreaRecord& b, const ReportField& f);
// The byte a value that shows alike stands on: AllGroups 2 and 0 both show N.
std::optional<std::string> RawByteWhenHidden(const AreaRecord& r, const ReportField& f);
// Clears in `unexplained` the bytes of a record that a field's row accounts for.
void MarkShown(const AreaRecord& a, const AreaRecord& b, const ReportField& f,
               std::array<bool, AreaRecord::kSize>& unexplained);
// "2-3, 91-106": the offsets still marked, as ranges.
std::string OffsetRanges(const std::array<bool, AreaRecord::kSize>& marked);

}  // namespace keldrix
