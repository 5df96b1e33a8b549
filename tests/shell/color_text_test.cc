/*
 * Tests the functions that write coloured text and a centred title rule, by running them against a
 * ScreenConsole and reading back what it holds. Both tests walk a table, and each case gets its
 * own console, which starts at row 1, column 1 with attribute 7. The first test compares row
 * texts, chosen cells, and the cursor and attribute left behind. The second joins the cells up to
 * the cursor into one string, because a rule may run over several rows.
 */
#include "shell/color_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_console.h"

namespace keldrix {
namespace {

// The horizontal line of code page 437, not an ASCII hyphen.
constexpr char kDash = '\xC4';

// Rows and columns count from 1. Colours show only here, and so do trailing blanks, which the row
// texts leave off: "^00 " is expected as an empty row.
struct CellCheck {
  int row;
  int column;
  char ch;
  int attribute;
};

struct ColorCase {
  const char* what;
  std::string text;
  std::vector<std::string> rows;
  std::vector<CellCheck> cells;
  int final_attribute;
  int final_row;
  int final_column;
};

const std::string kLongNote = "Note: string length estimate disregards all color codes. =)";

// A mark takes the two characters after it, whatever they are. In "^^12x" the first mark takes
// "^1", which has no effect, and "2x" is left to print. Two digits set the attribute, and a digit
// followed by a non-digit sets it to 0.
TEST(WriteColorText, CarriesOutItsCodes) {
  const std::string x79(79, 'x');
  const std::string x80(80, 'x');
  // The limit of 79 applies to an estimate: the length less three for each mark. "^05" and 79
  // letters give 82 - 3 = 79 and pass; 80 letters and "^AB" give 83 - 3 = 80 and are refused.
  // "^^^^" gives 4 - 12 = -8, which must count as short.
  const ColorCase cases[] = {
      {"plain text", "abc", {"abc"}, {{1, 1, 'a', 7}, {1, 3, 'c', 7}}, 7, 1, 4},
      {"two-digit codes",
       "^12red^03cyan",
       {"redcyan"},
       {{1, 1, 'r', 12}, {1, 3, 'd', 12}, {1, 4, 'c', 3}, {1, 7, 'n', 3}},
       3,
       1,
       8},
      {"a code sets the whole attribute", "^99x", {"x"}, {{1, 1, 'x', 99}}, 99, 1, 2},
      {"digit and no digit give black on black", "^1xA", {"A"}, {{1, 1, 'A', 0}}, 0, 1, 2},
      {"digit and letter", "^0AB", {"B"}, {{1, 1, 'B', 0}}, 0, 1, 2},
      {"invisible blank", "^00 ", {""}, {{1, 1, ' ', 0}, {1, 2, ' ', 7}}, 0, 1, 2},
      {"line end", "a^LNb", {"a", "b"}, {{2, 1, 'b', 7}}, 7, 2, 2},
      {"two line ends", "^LN^LN", {"", "", ""}, {}, 7, 3, 1},
      {"lower-case line end has no effect", "a^lnb", {"ab"}, {{1, 2, 'b', 7}}, 7, 1, 3},
      {"mixed-case line end has no effect", "a^Lnb^lNc", {"abc"}, {}, 7, 1, 4},
      {"letters have no effect", "a^ABb", {"ab"}, {{1, 2, 'b', 7}}, 7, 1, 3},
      {"a mark after a mark", "^^12x", {"2x"}, {{1, 1, '2', 7}}, 7, 1, 3},
      {"mark in the last position", "ab^", {"ab"}, {}, 7, 1, 3},
      {"mark in the second-to-last position", "ab^1", {"ab"}, {}, 7, 1, 3},
      {"mark with a line end cut short", "ab^L", {"ab"}, {}, 7, 1, 3},
      {"only a mark", "^", {""}, {}, 7, 1, 1},
      // Four marks in four characters: the estimate falls below zero.
      {"negative estimate", "^^^^", {""}, {}, 7, 1, 1},
      {"79 visible characters", "^05" + x79, {x79}, {{1, 1, 'x', 5}, {1, 79, 'x', 5}}, 5, 1, 80},
      {"80 visible characters are refused",
       x80,
       {"Your string length was 80 characters, 1 characters to long.", kLongNote},
       {{1, 1, 'Y', 12}, {1, 59, '.', 12}, {2, 1, 'N', 4}, {2, 59, ')', 4}},
       4,
       2,
       60},
      // 81 characters, but the cut-short mark counts three: 78, accepted,
      // and the 80th character moves the cursor to the next row.
      {"a cut-short mark counts three", x80 + "^", {x80, ""}, {{1, 80, 'x', 7}}, 7, 2, 1},
      {"a mark that is no code still counts",
       x80 + "^AB",
       {"Your string length was 80 characters, 1 characters to long.", kLongNote},
       {},
       4,
       2,
       60},
      {"far too long",
       std::string(100, 'x'),
       {"Your string length was 100 characters, 21 characters to long.", kLongNote},
       {},
       4,
       2,
       60},
  };
  for (const ColorCase& c : cases) {
    ScreenConsole console;
    WriteColorText(console, c.text);
    std::vector<std::string> rows = console.RowTexts();
    EXPECT_EQ(rows, c.rows) << c.what;
    for (const CellCheck& cell : c.cells) {
      EXPECT_EQ(console.Cell(cell.row, cell.column).ch, static_cast<uint8_t>(cell.ch))
          << c.what << " at " << cell.row << "," << cell.column;
      EXPECT_EQ(console.Cell(cell.row, cell.column).attribute, cell.attribute)
          << c.what << " at " << cell.row << "," << cell.column;
    }
    EXPECT_EQ(console.Attribute(), c.final_attribute) << c.what;
    EXPECT_EQ(console.Row(), c.final_row) << c.what;
    EXPECT_EQ(console.Column(), c.final_column) << c.what;
  }
}

// Every character written, row after row, up to the cursor.
std::string WrittenCells(const ScreenConsole& console) {
  std::string cells;
  for (int row = 1; row <= console.Row(); ++row) {
    // Rows above the cursor count in full, its own row only up to the column before it. After a
    // rule of 80 cells the cursor is at row 2, column 1, so row 2 adds nothing.
    int end = row == console.Row() ? console.Column() - 1 : kScreenColumns;
    for (int column = 1; column <= end; ++column)
      cells += static_cast<char>(console.Cell(row, column).ch);
  }
  return cells;
}

std::string Dashes(size_t count) { return std::string(count, kDash); }

// The dashes fill what the title and its two blanks leave of 80: "x" leaves 77, split 38 and 39.
// An empty title gets no blanks. A side never shrinks to no dash for lack of room in the row, so
// 77 characters make a rule of 81. With 253, the dash, blank and title fill all 255 places and the
// right side is cut off.
TEST(WriteTitleRule, CentresTheTitleInARuleOfDashes) {
  const std::string t75(75, 'T');
  const std::string t76(76, 'T');
  const std::string t77(77, 'T');
  const std::string t78(78, 'T');
  const std::string t253(253, 'T');
  struct Case {
    std::string title;
    std::string rule;
  };
  const Case cases[] = {
      {"", Dashes(80)},
      {"list format explanation", Dashes(27) + " list format explanation " + Dashes(28)},
      // An odd length with the blanks: the right side has one dash more.
      {"x", Dashes(38) + " x " + Dashes(39)},
      {"ab", Dashes(38) + " ab " + Dashes(38)},
      {t75, Dashes(1) + " " + t75 + " " + Dashes(2)},
      {t76, Dashes(1) + " " + t76 + " " + Dashes(1)},
      // From 77 characters on the rule is wider than a row.
      {t77, Dashes(1) + " " + t77 + " " + Dashes(1)},
      {t78, Dashes(1) + " " + t78 + " " + Dashes(1)},
      // The working string holds at most 255 characters.
      {t253, Dashes(1) + " " + t253},
  };
  for (const Case& c : cases) {
    ScreenConsole console;
    // Differs from the starting 7, so the check below shows that the rule takes the current
    // colour.
    console.SetAttribute(4);
    WriteTitleRule(console, c.title);
    EXPECT_EQ(WrittenCells(console), c.rule) << c.title.size();
    EXPECT_EQ(console.Cell(1, 1).attribute, 4) << c.title.size();
    if (c.rule.size() == 80) {
      // A whole row, and the cursor at the start of the next one.
      EXPECT_EQ(console.Row(), 2) << c.title.size();
      EXPECT_EQ(console.Column(), 1) << c.title.size();
    }
  }
}

}  // namespace
}  // namespace keldrix
