#include "ops/report_field.h"

#include <algorithm>

#include "util/text.h"

namespace keldrix {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::vector<ReportField> ListingFields(bool de_flag) {
  using area::kAltGroup;
  std::vector<ReportField> fields = {
      {"A#", area::kAreaNum, FieldKind::kWord},
      {"AreaName", area::kAreaName, FieldKind::kText},
      {"G#", area::kGroup, FieldKind::kWord},
      {"G1", kAltGroup, FieldKind::kWord},
      {"G2", kAltGroup + 2, FieldKind::kWord},
      {"G3", kAltGroup + 4, FieldKind::kWord},
      {"DLsec", area::kDownloadSec + area::kLevel, FieldKind::kWord},
      {"LSsec", area::kListSec + area::kLevel, FieldKind::kWord},
      {"ULsec", area::kUploadSec + area::kLevel, FieldKind::kWord},
  };
  const std::pair<char, size_t> kSecurities[] = {
      {'D', area::kDownloadSec}, {'L', area::kListSec}, {'U', area::kUploadSec}};
  for (const auto& [letter, security] : kSecurities) {
    for (size_t flag = 0; flag < 4; ++flag) {
      std::string label = {letter, '-', static_cast<char>('A' + flag)};
      fields.push_back(
          {label, security + (de_flag ? area::kNotFlags : area::kFlags) + flag, FieldKind::kByte});
    }
  }
  // Attributes 1 to 8 in the listing's order, which is not the bit order.
  const uint8_t kAttributeBits[] = {
      area::kNewFileScan,      area::kDupeScan,       area::kCdRomArea,      area::kFreeFiles,
      area::kLongDescriptions, area::kDirectDownload, area::kPasswordUpload, area::kScanUploads};
  for (size_t i = 0; i < 8; ++i) {
    fields.push_back({"attribute " + LongToStr(static_cast<int32_t>(i + 1)), area::kAttrib,
                      FieldKind::kBit, kAttributeBits[i]});
  }
  const ReportField kRest[] = {
      {"attribute 9", area::kAllGroups, FieldKind::kAllGroups},
      {"Cst", area::kDefaultCost, FieldKind::kWord},
      {"Dev", area::kDevice, FieldKind::kByte},
      {"Age", area::kMinAge, FieldKind::kByte},
      {"DL!", area::kKeepDaysDL, FieldKind::kWord},
      {"FD!", area::kKeepDaysFD, FieldKind::kWord},
      {"Arc", area::kArcType, FieldKind::kArc},
      {"Upld", area::kUploadArea, FieldKind::kWord},
      {"Move", area::kMoveArea, FieldKind::kWord},
      {"FilePath", area::kFilePath, FieldKind::kText},
  };
  fields.insert(fields.end(), std::begin(kRest), std::end(kRest));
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
