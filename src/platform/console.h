// The program's screen: an 80-column DOS text screen with a cursor and a
// current text attribute. Characters are code page 437 bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace keldrix {

constexpr int kScreenColumns = 80;

// A piece of a line in one text-mode colour (0 to 15).
struct ColoredText {
  int color;
  std::string text;
};

// A line of code page 437 text in pieces of colour, kept as one text and
// where each piece begins: built piece by piece into the same room, row
// after row, without a string for each piece.
class ColoredLine {
 public:
  ColoredLine() = default;
  ColoredLine(std::initializer_list<ColoredText> pieces);

  void Clear() {
    text_.clear();
    pieces_.clear();
  }
  // The text of a piece in `color` to append to: the last piece when it has
  // that colour already, a new one otherwise (empty pieces count too).
  std::string& Piece(int color);
  void Append(int color, std::string_view text) { Piece(color) += text; }

  std::string_view text() const { return text_; }
  size_t piece_count() const { return pieces_.size(); }
  int color(size_t piece) const { return pieces_[piece].color; }
  std::string_view piece_text(size_t piece) const;

 private:
  struct Start {
    int color;
    size_t at;
  };
  std::string text_;
  std::vector<Start> pieces_;
};

class Console {
 public:
  virtual ~Console() = default;

  // Clears the screen; the cursor stands at row 1, column 1 afterwards.
  virtual void ClearScreen() = 0;
  // Writes one character at the cursor in the current attribute. A character
  // written in column 80 moves the cursor to the start of the next row.
  virtual void Put(uint8_t ch) = 0;
  // Writes each byte of the text as Put does.
  virtual void PutText(std::string_view text) {
    for (char c : text) Put(static_cast<uint8_t>(c));
  }
  // Writes a line end: the cursor moves to column 1 of the next row.
  virtual void NewLine() = 0;
  // Says that the row a character in column 80 has just finished is a row
  // of a screen laid out in rows (the help screen). A screen has moved on
  // already; a transcript, which joins a row cut at column 80 with its
  // continuation, writes it as a line of its own.
  virtual void KeepRowEnd() {}
  // Moves the cursor to a column (1 to 80) of its row; other columns are ignored.
  virtual void MoveToColumn(int column) = 0;
  // Blanks the current row from the cursor to its end; the cursor stays.
  virtual void ClearToEndOfRow() = 0;
  virtual int Column() const = 0;
  virtual int Row() const = 0;
  // Foreground in bits 0-3, background in bits 4-6, blinking in bit 7.
  virtual void SetAttribute(uint8_t attribute) = 0;
  virtual uint8_t Attribute() const = 0;
  // Writes a line to standard output outside the screen (the I/O error stop).
  virtual void WriteStdoutLine(std::string_view text) = 0;
  // Ends the run's output: the unfinished row is finished, colours are reset.
  virtual void Finish() = 0;
  // Writes the pieces in their colours and a line end. A screen wraps the
  // line at column 80 as any text; a transcript keeps it one line, however
  // long, so that each line of a report stays one line for grep and diff.
  virtual void WriteLongLine(const ColoredLine& line);
};

// Text-mode colour: N of 0 to 15 sets that foreground, N of 16 or more sets
// foreground N mod 16 with blinking; the background stays.
void SetColor(Console& console, int color);

// Writes each byte of the text at the cursor.
void WriteText(Console& console, std::string_view text);

// Writes the text followed by a line end.
void WriteLine(Console& console, std::string_view text);
// The mark an error row begins with, "\xFE " in blinking light red, leaving
// light red set for the row's text.
void WriteErrorMark(Console& console);

}  // namespace keldrix
