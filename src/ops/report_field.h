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
// Appends the value as the listing writes it to `*text`.
void AppendShownValue(const AreaRecord& r, const ReportField& f, const Archivers& archivers,
                      std::string* text);
// Appends the decimal digits of a number to `*text`.
void AppendDecimal(uint32_t value, std::string* text);
// Whether the field holds the same in both records, tested on its bytes.
inline bool SameValue(const AreaRecord& a, const AreaRecord& b, const ReportField& f) {
  switch (f.kind) {
    case FieldKind::kWord:
      return a.Word(f.offset) == b.Word(f.offset);
    case FieldKind::kText:
      return a.StringView(f.offset) == b.StringView(f.offset);
    case FieldKind::kBit:
      return ((a.Byte(f.offset) ^ b.Byte(f.offset)) & f.bit) == 0;
    default:
      return a.Byte(f.offset) == b.Byte(f.offset);
  }
}
// The byte a value that shows alike stands on: AllGroups 2 and 0 both show N.
std::optional<std::string> RawByteWhenHidden(const AreaRecord& r, const ReportField& f);
// Appends the field's value in `before` to `*was` and in `after` to `*now`
// as the listing writes them, each with its byte where the two show alike.
void AppendShownChange(const AreaRecord& before, const AreaRecord& after, const ReportField& f,
                       const Archivers& archivers, std::string* was, std::string* now);
// Clears in `unexplained` the bytes of a record that a field's row accounts for.
void MarkShown(const AreaRecord& a, const AreaRecord& b, const ReportField& f,
               std::array<bool, AreaRecord::kSize>& unexplained);
// "2-3, 91-106": the offsets still marked, as ranges.
std::string OffsetRanges(const std::array<bool, AreaRecord::kSize>& marked);

}  // namespace keldrix
