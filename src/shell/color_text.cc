/*
 * Writes to the console a text with colour codes or a title set in a rule. WriteColorText
 * estimates the length before it writes anything, so a text is either walked to its end or refused
 * whole.
 */
#include "shell/color_text.h"

#include <algorithm>
#include <string>

#include "util/text.h"

namespace keldrix {
namespace {

constexpr char kCodeMark = '^';
constexpr int kRefusedEstimate = 80;
constexpr char kRuleDash = '\xC4';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Takes off three characters for each mark: "^14Hi" counts 5 - 3 = 2. Marks without full codes
// could push it below zero ("^^" gives -4), hence the floor.
int EstimateVisibleLength(std::string_view text) {
  int marks = static_cast<int>(std::count(text.begin(), text.end(), kCodeMark));
  return std::max(0, static_cast<int>(text.size()) - 3 * marks);
}

// 79 is the longest estimate accepted, so 85 is told as 6 too many. Attribute 4 stays set
// afterwards.
void RefuseText(Console& console, int estimate) {
  console.SetAttribute(12);
  WriteText(console, "Your string length was " + LongToStr(estimate) + " characters, " +
                         LongToStr(estimate - 79) + " characters to long.");
  console.NewLine();
  console.SetAttribute(4);
  WriteText(console, "Note: string length estimate disregards all color codes. =)");
}

// Carries out the code whose two characters follow a "^".
void ApplyCode(Console& console, char first, char second) {
  // A digit followed by a non-digit sets attribute 0. Codes other than digits and a capital "LN"
  // do nothing.
  if (IsDigit(first)) {
    int value = IsDigit(second) ? (first - '0') * 10 + (second - '0') : 0;
    console.SetAttribute(static_cast<uint8_t>(value));
  } else if (first == 'L' && second == 'N') {
    console.NewLine();
  }
}

}  // namespace

void WriteColorText(Console& console, std::string_view text) {
  int estimate = EstimateVisibleLength(text);
  if (estimate >= kRefusedEstimate) {
    RefuseText(console, estimate);
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kCodeMark) {
      console.Put(static_cast<uint8_t>(text[i]));
      continue;
    }
    // A code cut short by the end of the text is passed over.
    if (i + 2 < text.size()) ApplyCode(console, text[i + 1], text[i + 2]);
    // With the loop's own step this skips all three characters, even of an unknown code.
    i += 2;
  }
}

void WriteTitleRule(Console& console, std::string_view title) {
  std::string rule(title);
  if (!title.empty()) rule = " " + rule + " ";
  // Two dashes a round keep the length odd or even: even ones go from 78 to 80, odd ones stop at
  // 79 and get one more dash on the right.
  do {
    rule = kRuleDash + rule + kRuleDash;
  } while (rule.size() < 79);
  if (rule.size() == 79) rule += kRuleDash;
  if (rule.size() > kMaxStringLength) rule.resize(kMaxStringLength);
  WriteText(console, rule);
}

}  // namespace keldrix
