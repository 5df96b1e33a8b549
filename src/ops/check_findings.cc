/*
 * Gathers findings in the order they are reported and prints them grouped by area. Names are
 * looked up only while the rows are shown, so an area may be named before or after its findings
 * are added. Errors are counted as they come in, and warnings are what remains of the total.
 */
#include "ops/check_findings.h"

#include <algorithm>

#include "util/text.h"

namespace keldrix {
namespace {

constexpr int kErrorMarkColor = 140;  // blinking light red, as an error message's mark
constexpr int kErrorColor = 12;       // light red
constexpr int kWarningColor = 14;     // yellow

}  // namespace

// Only a count of 1 takes the singular, so 0 gives "0 errors"; an empty plural means the noun with
// an "s".
std::string CountOf(size_t count, const std::string& noun, const std::string& plural) {
  std::string many = plural.empty() ? noun + "s" : plural;
  return LongToStr(static_cast<int32_t>(count)) + " " + (count == 1 ? noun : many);
}

void Findings::NameArea(uint32_t area, std::string name) {
  // The NUL bytes a length above the name's let in are no part of it.
  while (!name.empty() && name.back() == '\0') name.pop_back();
  // Indexed by area number itself: naming area 7 first makes 8 entries, the unnamed ones empty,
  // which Subject leaves out.
  if (names_.size() <= area) names_.resize(area + 1);
  names_[area] = std::move(name);
}

void Findings::Add(uint32_t area, bool error, std::string text) {
  findings_.push_back({area, error, std::move(text)});
  // Must keep step with findings_, since warnings() subtracts it from the size.
  if (error) ++errors_;
}

bool Findings::HasErrorOf(uint32_t area) const {
  return std::any_of(findings_.begin(), findings_.end(),
                     [area](const Finding& f) { return f.error && f.area == area; });
}

std::string Findings::Subject(uint32_t area) const {
  if (area == 0) return "";
  std::string subject = "area " + LongToStr(static_cast<int32_t>(area));
  if (area < names_.size() && !names_[area].empty()) subject += " " + names_[area];
  return subject + ": ";
}

void Findings::Show(Console& console, size_t area_count) const {
  std::vector<const Finding*> rows;
  rows.reserve(findings_.size());
  for (const Finding& f : findings_) rows.push_back(&f);
  // Stable, so findings of one area keep the order they were added in; sorting pointers leaves
  // findings_ untouched.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Finding* a, const Finding* b) { return a->area < b->area; });
  for (const Finding* f : rows) {
    std::string text = (f->error ? "Error: " : "Warning: ") + Subject(f->area) + f->text;
    if (f->error) {
      console.WriteLongLine({{kErrorMarkColor, "\xFE "}, {kErrorColor, std::move(text)}});
    } else {
      console.WriteLongLine({{kWarningColor, "\xFE " + text}});
    }
  }
  if (!rows.empty()) console.NewLine();
  SetColor(console, 3);
  if (empty()) {
    WriteLine(console, "the board is whole");
    return;
  }
  WriteLine(console, CountOf(area_count, "area") + ", " + CountOf(errors(), "error") + ", " +
                         CountOf(warnings(), "warning"));
}

}  // namespace keldrix
