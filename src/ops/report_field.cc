#include "ops/report_field.h"

#include <algorithm>

#include "util/text.h"

namespace keldrix {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

namespace {

FieldKind ReportKindOf(const ListingColumn& c) {
  switch (c.kind) {
    case ColumnKind::kByte:
      return FieldKind::kByte;
    case ColumnKind::kText:
      return FieldKind::kText;
    case ColumnKind::kArchiver:
      return FieldKind::kArc;
    case ColumnKind::kFlag:
      // AllGroups shows Y only when it is 1: its other bits are reserved.
      return c.offset == area::kAllGroups ? FieldKind::kAllGroups : FieldKind::kBit;
    default:
      return FieldKind::kWord;
  }
}

}  // namespace

std::vector<ReportField> ListingFields(bool de_flag) {
  std::vector<ReportField> fields;
  for (const ListingColumn& c : kListingColumns) {
    FieldKind kind = ReportKindOf(c);
    std::string label(c.label);
    if (c.kind == ColumnKind::kFlag) label = "attribute " + label;
    fields.push_back(
        {label, c.OffsetWith(de_flag), kind, kind == FieldKind::kBit ? c.bit : uint8_t{0}});
  }
  return fields;
}

std::string ShownValue(const AreaRecord& r, const ReportField& f, const Archivers& archivers) {
  switch (f.kind) {
    case FieldKind::kWord:
      return LongToStr(r.Word(f.offset));
    case FieldKind::kByte:
      return LongToStr(r.Byte(f.offset));
    case FieldKind::kText:
      return Quoted(r.String(f.offset));
    case FieldKind::kBit:
      return (r.Byte(f.offset) & f.bit) ? "Y" : "N";
    case FieldKind::kAllGroups:
      return r.Byte(f.offset) == 1 ? "Y" : "N";
    case FieldKind::kArc: {
      uint8_t type = r.Byte(f.offset);
      return Quoted(type >= 1 && type <= archivers.size() ? archivers[type - 1] : "");
    }
  }
  return {};
}

bool SameValue(const AreaRecord& a, const AreaRecord& b, const ReportField& f) {
  switch (f.kind) {
    case FieldKind::kWord:
      return a.Word(f.offset) == b.Word(f.offset);
    case FieldKind::kText:
      return a.String(f.offset) == b.String(f.offset);
    case FieldKind::kBit:
      return ((a.Byte(f.offset) ^ b.Byte(f.offset)) & f.bit) == 0;
    default:
      return a.Byte(f.offset) == b.Byte(f.offset);
  }
}

std::optional<std::string> RawByteWhenHidden(const AreaRecord& r, const ReportField& f) {
  if (f.kind == FieldKind::kAllGroups || f.kind == FieldKind::kArc) {
    return " (" + LongToStr(r.Byte(f.offset)) + ")";
  }
  return std::nullopt;
}

void MarkShown(const AreaRecord& a, const AreaRecord& b, const ReportField& f,
               std::array<bool, AreaRecord::kSize>& unexplained) {
  size_t size = 1;
  if (f.kind == FieldKind::kWord) size = 2;
  if (f.kind == FieldKind::kText) {
    size_t length = std::max(a.String(f.offset).size(), b.String(f.offset).size());
    size = 1 + length;
  }
  for (size_t i = 0; i < size; ++i) unexplained[f.offset + i] = false;
}

std::string OffsetRanges(const std::array<bool, AreaRecord::kSize>& marked) {
  std::string text;
  for (size_t i = 0; i < marked.size(); ++i) {
    if (!marked[i]) continue;
    size_t end = i;
    while (end + 1 < marked.size() && marked[end + 1]) ++end;
    if (!text.empty()) text += ", ";
    text += LongToStr(static_cast<int32_t>(i));
    if (end > i) text += "-" + LongToStr(static_cast<int32_t>(end));
    i = end;
  }
  return text;
}

}  // namespace keldrix
