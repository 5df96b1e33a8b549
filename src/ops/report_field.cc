/*
 * Turns the fields of area records into report text. ListingFields builds one descriptor per entry
 * of kListingColumns, and the later functions read a record through such a descriptor, so offset,
 * kind and flag bit are settled there. AppendShownChange writes an old and a new value through
 * AppendShownValue. MarkShown and OffsetRanges work on the caller's array of marks, one per record
 * byte: the first clears the bytes a field covers, the second prints those still marked.
 */
#include "ops/report_field.h"

#include <algorithm>
#include <cstring>

#include "util/text.h"

namespace keldrix {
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
    // Any column kind without a case above is read as a two-byte word.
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
    // The bit is kept for kBit alone, as AllGroups is compared as a whole byte.
    fields.push_back(
        {label, c.OffsetWith(de_flag), kind, kind == FieldKind::kBit ? c.bit : uint8_t{0}});
  }
  return fields;
}

void AppendDecimal(uint32_t value, std::string* text) {
  char digits[kMaxDigitCount];
  size_t count = DigitCount(value);
  // The digits are placed by their end, so they must be counted first: 345 fills digits[0] to
  // digits[2].
  WriteDigitsBefore(digits + count, value);
  text->append(digits, count);
}

namespace {

void AppendQuoted(std::string_view value, std::string* text) {
  *text += '"';
  *text += value;
  *text += '"';
}

}  // namespace

void AppendShownValue(const AreaRecord& r, const ReportField& f, const Archivers& archivers,
                      std::string* text) {
  switch (f.kind) {
    case FieldKind::kWord:
      AppendDecimal(r.Word(f.offset), text);
      return;
    case FieldKind::kByte:
      AppendDecimal(r.Byte(f.offset), text);
      return;
    case FieldKind::kText:
      AppendQuoted(r.StringView(f.offset), text);
      return;
    case FieldKind::kBit:
      *text += (r.Byte(f.offset) & f.bit) ? 'Y' : 'N';
      return;
    case FieldKind::kAllGroups:
      *text += r.Byte(f.offset) == 1 ? 'Y' : 'N';
      return;
    case FieldKind::kArc: {
      uint8_t type = r.Byte(f.offset);
      // Archiver types count from 1, so type 1 shows archivers[0]; 0 or a type past the list shows
      // as "".
      AppendQuoted(type >= 1 && type <= archivers.size() ? archivers[type - 1] : "", text);
      return;
    }
  }
}

std::optional<std::string> RawByteWhenHidden(const AreaRecord& r, const ReportField& f) {
  if (f.kind == FieldKind::kAllGroups || f.kind == FieldKind::kArc) {
    return " (" + LongToStr(r.Byte(f.offset)) + ")";
  }
  return std::nullopt;
}

void AppendShownChange(const AreaRecord& before, const AreaRecord& after, const ReportField& f,
                       const Archivers& archivers, std::string* was, std::string* now) {
  // Both strings may already hold text, so only what is appended from here on is compared.
  size_t was_from = was->size();
  size_t now_from = now->size();
  AppendShownValue(before, f, archivers, was);
  AppendShownValue(after, f, archivers, now);
  // AllGroups going from 2 to 0 reads N both times and becomes "N (2)" and "N (0)"; kinds without
  // a raw byte stay as they are.
  if (std::string_view(*was).substr(was_from) == std::string_view(*now).substr(now_from)) {
    *was += RawByteWhenHidden(before, f).value_or("");
    *now += RawByteWhenHidden(after, f).value_or("");
  }
}

void MarkShown(const AreaRecord& a, const AreaRecord& b, const ReportField& f,
               std::array<bool, AreaRecord::kSize>& unexplained) {
  size_t size = 1;
  if (f.kind == FieldKind::kWord) size = 2;
  if (f.kind == FieldKind::kText) {
    // The longer text counts, plus one byte ahead of it: lengths 3 and 5 clear 6 bytes, and marks
    // beyond them stay.
    size_t length = std::max(a.StringView(f.offset).size(), b.StringView(f.offset).size());
    size = 1 + length;
  }
  for (size_t i = 0; i < size; ++i) unexplained[f.offset + i] = false;
}

std::string OffsetRanges(const std::array<bool, AreaRecord::kSize>& marked) {
  std::string text;
  // Most records have no offset left: the marks are looked for as bytes.
  static_assert(sizeof(bool) == 1);
  const bool* begin = marked.data();
  const bool* end = begin + marked.size();
  for (const bool* from = begin; from != end;) {
    from = static_cast<const bool*>(std::memchr(from, true, static_cast<size_t>(end - from)));
    if (from == nullptr) break;
    // `to` is one past the run, so marks on 2, 3 and 91 give "2-3, 91".
    const bool* to = std::find(from, end, false);
    if (!text.empty()) text += ", ";
    AppendDecimal(static_cast<uint32_t>(from - begin), &text);
    if (to - from > 1) {
      text += '-';
      AppendDecimal(static_cast<uint32_t>(to - 1 - begin), &text);
    }
    from = to;
  }
  return text;
}

}  // namespace keldrix
