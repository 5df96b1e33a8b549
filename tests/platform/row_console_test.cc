#include "platform/row_console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_console.h"

namespace keldrix {
namespace {

// Texts of 0 to 13 characters written from columns near both ends of a
// row: each cell they reach holds its character in the colour it was
// written in, the text goes on at column 1 of the next row after column 80,
// and no other cell changes.
TEST(RowConsole, EachCellHoldsItsCharacterInTheColourOfItsText) {
  for (int start : {1, 2, 5, 75, 77, 78, 80}) {
    for (size_t length = 0; length <= 13; ++length) {
      ScreenConsole console;
      WriteText(console, "before");
      console.MoveToColumn(start);
      uint8_t attribute = static_cast<uint8_t>(0x10 + length);
      console.SetAttribute(attribute);
      std::string text;
      for (size_t i = 0; i < length; ++i)
        text += static_cast<char>(i % 2 == 0 ? 'a' + i : 0xB0 + i);
      WriteText(console, text);
      const std::string where =
          "column " + std::to_string(start) + ", " + std::to_string(length) + " characters";
      for (int row = 1; row <= 2; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
          int place = (row - 1) * kScreenColumns + column - start;
          const ScreenCell& cell = console.Cell(row, column);
          if (place >= 0 && static_cast<size_t>(place) < length) {
            EXPECT_EQ(cell.ch, static_cast<uint8_t>(text[static_cast<size_t>(place)])) << where;
            EXPECT_EQ(cell.attribute, attribute) << where;
          } else {
            char before = row == 1 && column <= 6 ? "before"[column - 1] : ' ';
            EXPECT_EQ(cell.ch, static_cast<uint8_t>(before)) << where << ", " << column;
            EXPECT_EQ(cell.attribute, 0x07) << where << ", " << column;
          }
        }
      }
      int end = start + static_cast<int>(length);
      EXPECT_EQ(console.Row(), end > kScreenColumns ? 2 : 1) << where;
      EXPECT_EQ(console.Column(), end > kScreenColumns ? end - kScreenColumns : end) << where;
    }
  }
}

}  // namespace
}  // namespace keldrix
