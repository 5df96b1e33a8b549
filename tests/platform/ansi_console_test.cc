/*
 * Checks, byte for byte, what AnsiConsole sends to its stream for short scripts of calls. The
 * output suites pair a lambda with its expected text: Output gives the script a fresh console on a
 * captured stream, calls Finish and returns the stream's contents, so the expected texts include
 * what Finish adds. The flush suite leaves Finish to the script and looks at the bytes already
 * flushed while the console is still alive. One plain test follows the column, row and attribute
 * the console reports. No state passes from case to case, since stream and console are locals of a
 * single run.
 */
#include "platform/ansi_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "support/captured_stream.h"

namespace keldrix {
namespace {

using Script = std::function<void(AnsiConsole&)>;

// A stream standing in for the terminal: it shows its bytes only once they
// are flushed, and only the console flushes it.
using MemoryStream = testing::CapturedStream;

// Some scripts call Finish themselves; the call below is then a repeated one, and their expected
// texts rely on it adding nothing.
std::string Output(bool colors, const Script& script) {
  // Declared outside the block so that it outlives the console, which is destroyed before Closed
  // reads the bytes.
  MemoryStream stream;
  {
    AnsiConsole console(stream.file(), colors);
    script(console);
    // Every run of the program ends with Finish.
    console.Finish();
  }
  return stream.Closed();
}

// Text is taken as single bytes, one per column, not as UTF-8. The cast keeps bytes from 0x80 up
// positive where char is signed, so '\xC4' arrives as 0xC4.
void Write(AnsiConsole& console, std::string_view text) {
  for (char c : text) console.Put(static_cast<uint8_t>(c));
}

// The count must not be negative: the cast would turn it into a huge size and the string
// constructor would throw.
std::string Repeat(char c, int count) { return std::string(static_cast<size_t>(count), c); }

// The leading 0 in a colour sequence clears what was set before, so it describes the whole
// attribute and needs no knowledge of the previous one. This one belongs to attribute 0x03.
const std::string kCyan = "\x1b[0;36;40m";
const std::string kLightCyan = "\x1b[0;96;40m";
const std::string kGrey = "\x1b[0;37;40m";
// The bare reset returns the terminal to its own defaults. It belongs to Finish and
// WriteStdoutLine, never to a change of attribute.
const std::string kReset = "\x1b[0m";

// The low four bits of the attribute are the foreground, the next three the background, and the
// top bit is blinking. DOS and ANSI swap the red and blue bits. For 0x4E, foreground 14 is bright
// 6, and 6 becomes 3, giving 93; background 4 becomes 1, giving 41. For 0xF5 the top bit adds
// ";5", background 7 stays 47 and foreground 5 stays 35.
struct ColorCase {
  uint8_t attribute;
  const char* sgr;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ColorCase. Without it a failure would show the raw bytes of the struct, pointer included.
void PrintTo(const ColorCase& c, std::ostream* os) {
  // "0x", two hex digits and the terminating null take five of the eight bytes.
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", c.attribute);
  *os << text;
}

class AnsiConsoleColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(AnsiConsoleColorTest, WritesTheSgrOfTheAttributeBeforeTheCharacter) {
  const ColorCase& c = GetParam();
  // Capturing by reference is fine here because Output runs the script before it returns.
  std::string out = Output(true, [&](AnsiConsole& console) {
    console.SetAttribute(c.attribute);
    console.Put('A');
  });
  // 'A' leaves the cursor in column 2, so Finish sees an unfinished row and adds a line end after
  // the reset.
  EXPECT_EQ(out, std::string(c.sgr) + "A" + kReset + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(AnsiColors, AnsiConsoleColorTest,
                         ::testing::Values(
                             // The sixteen foregrounds on black: the DOS order blue, green, red
                             // against the ANSI order red, green, blue.
                             ColorCase{0x00, "\x1b[0;30;40m"}, ColorCase{0x01, "\x1b[0;34;40m"},
                             ColorCase{0x02, "\x1b[0;32;40m"}, ColorCase{0x03, "\x1b[0;36;40m"},
                             ColorCase{0x04, "\x1b[0;31;40m"}, ColorCase{0x05, "\x1b[0;35;40m"},
                             ColorCase{0x06, "\x1b[0;33;40m"}, ColorCase{0x07, "\x1b[0;37;40m"},
                             ColorCase{0x08, "\x1b[0;90;40m"}, ColorCase{0x09, "\x1b[0;94;40m"},
                             ColorCase{0x0A, "\x1b[0;92;40m"}, ColorCase{0x0B, "\x1b[0;96;40m"},
                             ColorCase{0x0C, "\x1b[0;91;40m"}, ColorCase{0x0D, "\x1b[0;95;40m"},
                             ColorCase{0x0E, "\x1b[0;93;40m"}, ColorCase{0x0F, "\x1b[0;97;40m"},
                             // Backgrounds.
                             ColorCase{0x1F, "\x1b[0;97;44m"}, ColorCase{0x2E, "\x1b[0;93;42m"},
                             ColorCase{0x30, "\x1b[0;30;46m"}, ColorCase{0x4E, "\x1b[0;93;41m"},
                             ColorCase{0x57, "\x1b[0;37;45m"}, ColorCase{0x60, "\x1b[0;30;43m"},
                             ColorCase{0x71, "\x1b[0;34;47m"},
                             // Blinking: 140 is blinking light red.
                             ColorCase{0x8C, "\x1b[0;91;40;5m"}, ColorCase{0x83, "\x1b[0;36;40;5m"},
                             ColorCase{0xF5, "\x1b[0;35;47;5m"}),
                         [](const ::testing::TestParamInfo<ColorCase>& info) {
                           // "Attribute", two digits and the null need 12 bytes. GoogleTest wants
                           // unique names of letters, digits and underscores, so an attribute may
                           // be listed just once.
                           char name[16];
                           std::snprintf(name, sizeof name, "Attribute%02X", info.param.attribute);
                           return std::string(name);
                         });

// One scripted run and its result. The expected text covers the whole run, including the reset and
// line end that Finish may add.
struct ScriptCase {
  // Becomes part of the test name, so it must be unique within its suite and hold no spaces or
  // punctuation.
  const char* name;
  // When false, no colour sequence and no reset may appear, while cursor and clear sequences still
  // do.
  bool colors;
  Script script;
  std::string expected;
};

// Prints the name alone, since a std::function has no readable form.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; }

class AnsiConsoleOutputTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(AnsiConsoleOutputTest, WritesExactlyTheseBytes) {
  const ScriptCase& c = GetParam();
  EXPECT_EQ(Output(c.colors, c.script), c.expected);
}

// SetAttribute by itself writes nothing. The sequence goes out just before the next character, and
// then only if the attribute differs from the one last written. A run that set an attribute but
// wrote no character therefore yields an empty text, without even a reset.
INSTANTIATE_TEST_SUITE_P(
    AnsiLazyColors, AnsiConsoleOutputTest,
    ::testing::Values(
        ScriptCase{"SameAttributeIsNotRepeated", true,
                   [](AnsiConsole& c) {
                     c.SetAttribute(0x03);
                     Write(c, "AB");
                     c.SetAttribute(0x03);
                     Write(c, "C");
                   },
                   kCyan + "ABC" + kReset + "\r\n"},
        ScriptCase{"AttributeSetAndSetBackBeforeAnyCharacter", true,
                   [](AnsiConsole& c) {
                     c.SetAttribute(0x03);
                     Write(c, "A");
                     // This value is replaced before a character is put, so it leaves no trace;
                     // comparing with the last set attribute instead of the last written one would
                     // add a needless sequence.
                     c.SetAttribute(0x0B);
                     c.SetAttribute(0x03);
                     Write(c, "B");
                   },
                   kCyan + "AB" + kReset + "\r\n"},
        ScriptCase{"EachChangeBeforeACharacter", true,
                   [](AnsiConsole& c) {
                     c.SetAttribute(0x0B);
                     Write(c, "A");
                     c.SetAttribute(0x03);
                     Write(c, "B");
                     c.SetAttribute(0x0B);
                     Write(c, "C");
                   },
                   kLightCyan + "A" + kCyan + "B" + kLightCyan + "C" + kReset + "\r\n"},
        ScriptCase{"DefaultAttributeIsWrittenOnceForTheFirstCharacter", true,
                   [](AnsiConsole& c) { Write(c, "ab"); }, kGrey + "ab" + kReset + "\r\n"},
        ScriptCase{"AttributeWithoutCharacterWritesNothing", true,
                   [](AnsiConsole& c) { c.SetAttribute(0x0B); }, ""},
        ScriptCase{"LineEndKeepsTheAttribute", true,
                   [](AnsiConsole& c) {
                     c.SetAttribute(0x03);
                     Write(c, "A");
                     // The terminal keeps its colour across a line end, so 'B' follows without a
                     // new sequence.
                     c.NewLine();
                     Write(c, "B");
                   },
                   kCyan + "A\r\nB" + kReset + "\r\n"}),
    CaseName);

// A report row: each piece in its colour, wrapped at column 80 as any text.
const std::string kLightRed = "\x1b[0;91;40m";
// WriteLongLine takes pairs of attribute and text and ends the row itself. Finish then finds the
// cursor in column 1 and adds the reset alone, which is why the line end stands before the reset
// in these texts. With no pieces at all no colour was written, so there is no reset either.
INSTANTIATE_TEST_SUITE_P(
    AnsiLongLine, AnsiConsoleOutputTest,
    ::testing::Values(
        ScriptCase{
            "PiecesInTheirColours", true,
            [](AnsiConsole& c) {
              // The attributes are decimal: 12 is 0x0C, hence 91. The bytes C4 81 would be one
              // letter in UTF-8, but they are shown as two glyphs, because piece text is mapped
              // byte by byte just as in Put.
              c.WriteLongLine({{3, "a "}, {12, "\"\xC4\x81\""}, {3, " -> "}, {11, "b"}});
            },
            kCyan + "a " + kLightRed + "\"─ü\"" + kCyan + " -> " + kLightCyan + "b\r\n" + kReset},
        ScriptCase{"PiecesOfOneColourAreOneRun", true,
                   [](AnsiConsole& c) {
                     c.WriteLongLine({{3, "a"}, {3, "b"}});
                   },
                   kCyan + "ab\r\n" + kReset},
        ScriptCase{"AnEmptyPieceStillSetsItsColour", true,
                   [](AnsiConsole& c) {
                     // Unlike SetAttribute, an empty piece does send its sequence. The last
                     // written colour is then light red, so "b" needs cyan again although "a" was
                     // cyan.
                     c.WriteLongLine({{3, "a"}, {12, ""}, {3, "b"}});
                   },
                   kCyan + "a" + kLightRed + kCyan + "b\r\n" + kReset},
        ScriptCase{"ALongLineWrapsAtColumn80", true,
                   [](AnsiConsole& c) {
                     // The 70 x leave ten columns, so the y split into ten and ten. The colour is
                     // not repeated after the wrap.
                     c.WriteLongLine({{3, Repeat('x', 70)}, {12, Repeat('y', 20)}});
                   },
                   kCyan + Repeat('x', 70) + kLightRed + Repeat('y', 10) + "\r\n" +
                       Repeat('y', 10) + "\r\n" + kReset},
        ScriptCase{"ALineOfEightyColumnsEndsOnce", true,
                   [](AnsiConsole& c) {
                     // Filling column 80 already ends the row, and WriteLongLine adds no second
                     // line end. NewLine after 80 characters behaves differently and leaves an
                     // empty row.
                     c.WriteLongLine({{3, Repeat('x', 80)}});
                   },
                   kCyan + Repeat('x', 80) + "\r\n" + kReset},
        ScriptCase{"AnEmptyLineIsALineEnd", true, [](AnsiConsole& c) { c.WriteLongLine({}); },
                   "\r\n"}),
    CaseName);

// Valid columns are 1 to 80; a move outside them writes nothing and leaves the cursor alone.
// Whether Finish adds a line end depends on the column: after a move to 54 or 80 it does, after a
// move to 1 it does not.
INSTANTIATE_TEST_SUITE_P(
    AnsiCursor, AnsiConsoleOutputTest,
    ::testing::Values(
        ScriptCase{"NewLineIsCrLf", false, [](AnsiConsole& c) { c.NewLine(); }, "\r\n"},
        ScriptCase{"MoveToColumn54", false, [](AnsiConsole& c) { c.MoveToColumn(54); },
                   "\x1b[54G\r\n"},
        ScriptCase{"MoveToColumn1", false, [](AnsiConsole& c) { c.MoveToColumn(1); }, "\x1b[1G"},
        ScriptCase{"MoveToColumn80", false, [](AnsiConsole& c) { c.MoveToColumn(80); },
                   "\x1b[80G\r\n"},
        ScriptCase{"MoveToColumn0IsIgnored", false, [](AnsiConsole& c) { c.MoveToColumn(0); }, ""},
        ScriptCase{"MoveToColumn81IsIgnored", false, [](AnsiConsole& c) { c.MoveToColumn(81); },
                   ""},
        ScriptCase{"MoveToNegativeColumnIsIgnored", false,
                   [](AnsiConsole& c) { c.MoveToColumn(-3); }, ""},
        ScriptCase{"ClearToEndOfRowWithoutColors", false,
                   [](AnsiConsole& c) { c.ClearToEndOfRow(); }, "\x1b[K"},
        ScriptCase{"ClearToEndOfRowShowsTheBackground", true,
                   [](AnsiConsole& c) {
                     c.SetAttribute(0x1F);
                     // The terminal fills cleared cells with its current background, so the colour
                     // has to go out before the clear, though no character follows. The cursor
                     // stays in column 1, so Finish adds just the reset.
                     c.ClearToEndOfRow();
                   },
                   "\x1b[0;97;44m\x1b[K" + kReset},
        ScriptCase{"ClearScreenWithoutColors", false, [](AnsiConsole& c) { c.ClearScreen(); },
                   "\x1b[2J\x1b[H"},
        ScriptCase{"ClearScreenShowsTheBackground", true,
                   [](AnsiConsole& c) {
                     c.SetAttribute(0x17);
                     // Clearing the screen does not move the terminal's cursor, hence the separate
                     // home sequence. The colour sent for the clear also serves the 'A' after it.
                     c.ClearScreen();
                     Write(c, "A");
                   },
                   "\x1b[0;37;44m\x1b[2J\x1b[HA" + kReset + "\r\n"},
        ScriptCase{"ProgressRowRewritten", false,
                   [](AnsiConsole& c) {
                     Write(c, "area #1");
                     c.MoveToColumn(1);
                     c.ClearToEndOfRow();
                     Write(c, "area #2");
                     c.NewLine();
                   },
                   "area #1\x1b[1G\x1b[Karea #2\r\n"},
        // The first rewrite is shown at once; of those that follow within a
        // moment only the last reaches the terminal, since each clears the row.
        ScriptCase{"RewritesNoOneSawAreLeftOut", false,
                   [](AnsiConsole& c) {
                     Write(c, "area #1");
                     // The returns to column 1 must all fall within that moment for this text to
                     // hold. "area #1" is shown by the first return; rewrites 2 to 499 are each
                     // dropped when the next one clears the row, and 500 remains.
                     for (int n = 2; n <= 500; ++n) {
                       c.MoveToColumn(1);
                       c.ClearToEndOfRow();
                       Write(c, "area #" + std::to_string(n));
                     }
                     c.NewLine();
                   },
                   "area #1\x1b[1G\x1b[Karea #500\r\n"},
        ScriptCase{"ALeftOutRewriteTakesItsColourAlong", true,
                   [](AnsiConsole& c) {
                     Write(c, "a1");
                     c.MoveToColumn(1);
                     c.ClearToEndOfRow();
                     // The red sequence is dropped together with "a2". The console must then go
                     // back to regarding grey as the last written colour; otherwise "a3" would
                     // come with a needless sequence or in the wrong colour.
                     c.SetAttribute(0x0C);
                     Write(c, "a2");
                     c.MoveToColumn(1);
                     c.SetAttribute(0x07);
                     c.ClearToEndOfRow();
                     Write(c, "a3");
                   },
                   kGrey + "a1\x1b[1G\x1b[Ka3" + kReset + "\r\n"},
        // A rewrite that does not clear the row keeps what it does not overwrite.
        ScriptCase{"ARewriteWithoutAClearKeepsTheRow", false,
                   [](AnsiConsole& c) {
                     Write(c, "area #1");
                     c.MoveToColumn(1);
                     c.ClearToEndOfRow();
                     Write(c, "abcdef");
                     // No clear follows this return, so "abcdef" must not be dropped. "xy" covers
                     // columns 1 and 2, the later clear starts at column 4, and the "c" in column
                     // 3 is still visible: the row reads "xyc".
                     c.MoveToColumn(1);
                     Write(c, "xy");
                     c.MoveToColumn(4);
                     c.ClearToEndOfRow();
                     c.NewLine();
                   },
                   "area #1\x1b[1G\x1b[Kabcdef\x1b[1Gxy\x1b[4G\x1b[K\r\n"},
        // Rows that are done are never left out.
        ScriptCase{"FinishedRowsStay", false,
                   [](AnsiConsole& c) {
                     Write(c, "one");
                     c.MoveToColumn(1);
                     // The line end completes the row even though the cursor is back in column 1,
                     // so "one" must survive. "two" stays as well, being the first text of its row
                     // and not a rewrite.
                     c.NewLine();
                     Write(c, "two");
                     c.MoveToColumn(1);
                     c.ClearToEndOfRow();
                     Write(c, "three");
                   },
                   "one\x1b[1G\r\ntwo\x1b[1G\x1b[Kthree\r\n"}),
    CaseName);

// The console writes the line end itself as soon as column 80 is filled, without waiting for an
// 81st character. After 79 characters the row is still open, and its line end comes from Finish.
INSTANTIATE_TEST_SUITE_P(
    AnsiWrap, AnsiConsoleOutputTest,
    ::testing::Values(ScriptCase{"Column79StaysOnTheRow", false,
                                 [](AnsiConsole& c) { Write(c, Repeat('x', 79)); },
                                 Repeat('x', 79) + "\r\n"},
                      ScriptCase{"Column80EndsTheRow", false,
                                 [](AnsiConsole& c) { Write(c, Repeat('x', 80) + "y"); },
                                 Repeat('x', 80) + "\r\ny\r\n"},
                      ScriptCase{"Column80ThenLineEndLeavesAnEmptyRow", false,
                                 [](AnsiConsole& c) {
                                   // The cursor is already in column 1 of the next row here, so
                                   // NewLine ends that empty row.
                                   Write(c, Repeat('x', 80));
                                   c.NewLine();
                                 },
                                 Repeat('x', 80) + "\r\n\r\n"},
                      ScriptCase{"FromColumn54TheStampFillsTheRow", false,
                                 [](AnsiConsole& c) {
                                   c.MoveToColumn(54);
                                   // The text has 27 characters and takes columns 54 to 80
                                   // exactly, so the wrap comes right after it and "x" opens the
                                   // next row.
                                   Write(c, "Compiled: 17-03-98 / 14:30u");
                                   Write(c, "x");
                                 },
                                 "\x1b[54GCompiled: 17-03-98 / 14:30u\r\nx\r\n"},
                      ScriptCase{"WrapKeepsTheAttribute", true,
                                 [](AnsiConsole& c) {
                                   c.SetAttribute(0x03);
                                   Write(c, Repeat('x', 81));
                                 },
                                 kCyan + Repeat('x', 80) + "\r\nx" + kReset + "\r\n"}),
    CaseName);

// Each byte is written as the UTF-8 form of its code page 437 glyph. That includes 0x01 and 0x7F,
// which must not reach the terminal as control codes.
INSTANTIATE_TEST_SUITE_P(
    AnsiGlyphs, AnsiConsoleOutputTest,
    ::testing::Values(
        ScriptCase{"Square", false, [](AnsiConsole& c) { c.Put(0xFE); }, "■\r\n"},
        ScriptCase{"HorizontalRule", false, [](AnsiConsole& c) { c.Put(0xC4); }, "─\r\n"},
        ScriptCase{"UpperLeftCorner", false, [](AnsiConsole& c) { c.Put(0xDA); }, "┌\r\n"},
        ScriptCase{"CapitalAe", false, [](AnsiConsole& c) { c.Put(0x92); }, "Æ\r\n"},
        ScriptCase{"Smiley", false, [](AnsiConsole& c) { c.Put(0x01); }, "☺\r\n"},
        ScriptCase{"Ascii", false, [](AnsiConsole& c) { Write(c, "Az~"); }, "Az~\r\n"},
        // ASCII and glyphs in one text, a glyph in column 80 and the text on in the next row.
        ScriptCase{"MixedTextOverTheRowEnd", false,
                   [](AnsiConsole& c) {
                     c.MoveToColumn(76);
                     // The literal is split because a hex escape takes in all hex digits that
                     // follow: "\x7F" joined to "c" would be read as 0x7FC. From column 76 the
                     // rule glyph lands in column 80, so the row ends before "de".
                     Write(c,
                           "ab\x7F"
                           "c\xC4"
                           "de\x01"
                           "fg");
                   },
                   "\x1b[76Gab⌂c─\r\nde☺fg\r\n"},
        // Eighty glyphs of three bytes each still fill exactly one row.
        ScriptCase{"EightyRuleGlyphsFillOneRow", false,
                   [](AnsiConsole& c) {
                     // Columns count characters, not bytes: the 240 bytes written here make one
                     // row.
                     for (int i = 0; i < 80; ++i) c.Put(0xC4);
                     Write(c, "x");
                   },
                   [] {
                     // Repeat takes a single char and cannot repeat a glyph of three bytes, so
                     // this lambda builds the text and is called on the spot.
                     std::string rule;
                     for (int i = 0; i < 80; ++i) rule += "─";
                     return rule + "\r\nx\r\n";
                   }()}),
    CaseName);

// Without colours SetAttribute is still accepted but sends nothing, and neither Finish nor
// WriteStdoutLine writes a reset.
INSTANTIATE_TEST_SUITE_P(
    AnsiNoColor, AnsiConsoleOutputTest,
    ::testing::Values(ScriptCase{"ErrorLineHasNoSgr", false,
                                 [](AnsiConsole& c) {
                                   c.SetAttribute(0x8C);
                                   c.Put(0xFE);
                                   c.Put(' ');
                                   c.SetAttribute(0x0C);
                                   Write(c, "Error: abc");
                                   c.NewLine();
                                   c.Finish();
                                 },
                                 "■ Error: abc\r\n"},
                      ScriptCase{"CursorControlStays", false,
                                 [](AnsiConsole& c) {
                                   c.SetAttribute(0x1E);
                                   c.ClearScreen();
                                   Write(c, "ab");
                                   c.MoveToColumn(54);
                                   c.ClearToEndOfRow();
                                   c.Finish();
                                 },
                                 "\x1b[2J\x1b[Hab\x1b[54G\x1b[K\r\n"},
                      ScriptCase{"StdoutLineHasNoReset", false,
                                 [](AnsiConsole& c) {
                                   Write(c, "ab");
                                   // "ab" is still on an open row, so a line end goes out first
                                   // and the message starts in column 1.
                                   c.WriteStdoutLine("Runtime error 002 at open C:\\RA\\files.ra.");
                                 },
                                 "ab\r\nRuntime error 002 at open C:\\RA\\files.ra.\r\n"}),
    CaseName);

// Finish writes the reset only if a colour is in force on the terminal, then a line end only if
// the cursor is not in column 1, in that order.
INSTANTIATE_TEST_SUITE_P(AnsiFinish, AnsiConsoleOutputTest,
                         ::testing::Values(ScriptCase{"ResetsAfterColorsAtTheStartOfARow", true,
                                                      [](AnsiConsole& c) {
                                                        Write(c, "A");
                                                        c.NewLine();
                                                        c.Finish();
                                                      },
                                                      kGrey + "A\r\n" + kReset},
                                           ScriptCase{"ResetsThenEndsAnUnfinishedRow", true,
                                                      [](AnsiConsole& c) {
                                                        c.SetAttribute(0x03);
                                                        Write(c, "A");
                                                        c.Finish();
                                                      },
                                                      kCyan + "A" + kReset + "\r\n"},
                                           ScriptCase{"NothingWrittenNothingToReset", true,
                                                      [](AnsiConsole& c) { c.Finish(); }, ""},
                                           ScriptCase{"CursorMovedOnAnEmptyRowEndsTheRow", false,
                                                      [](AnsiConsole& c) {
                                                        // An open row is recognised by the column, not by
                                                        // printed text, so a bare move is enough to call for
                                                        // a line end.
                                                        c.MoveToColumn(5);
                                                        c.Finish();
                                                      },
                                                      "\x1b[5G\r\n"},
                                           ScriptCase{"SecondFinishAddsNothing", true,
                                                      [](AnsiConsole& c) {
                                                        Write(c, "A");
                                                        c.Finish();
                                                        c.Finish();
                                                      },
                                                      kGrey + "A" + kReset + "\r\n"}),
                         CaseName);

// WriteStdoutLine closes an open row, resets, then writes the text and its line end. The reset
// comes even when no colour was written before, where Finish would leave it out.
INSTANTIATE_TEST_SUITE_P(
    AnsiStdoutLine, AnsiConsoleOutputTest,
    ::testing::Values(
        ScriptCase{"AtTheStartOfARow", true,
                   [](AnsiConsole& c) { c.WriteStdoutLine("Runtime error 005 at erase X."); },
                   kReset + "Runtime error 005 at erase X.\r\n"},
        ScriptCase{
            "AfterAnUnfinishedRow", true,
            [](AnsiConsole& c) {
              c.SetAttribute(0x03);
              Write(c, "building area #7");
              // Here the line end precedes the reset, the reverse of what Finish does with an open
              // row.
              c.WriteStdoutLine("Runtime error 101 at write files.tmp.");
            },
            kCyan + "building area #7\r\n" + kReset + "Runtime error 101 at write files.tmp.\r\n"},
        ScriptCase{"ColorsAreWrittenAgainAfterIt", true,
                   [](AnsiConsole& c) {
                     c.SetAttribute(0x03);
                     Write(c, "A");
                     c.NewLine();
                     // The reset makes the console forget the last written colour, so "B" gets the
                     // cyan sequence again although the attribute never changed.
                     c.WriteStdoutLine("line");
                     Write(c, "B");
                     c.Finish();
                   },
                   kCyan + "A\r\n" + kReset + "line\r\n" + kCyan + "B" + kReset + "\r\n"},
        ScriptCase{"FinishAfterItDoesNotResetAgain", true,
                   [](AnsiConsole& c) {
                     Write(c, "A");
                     c.WriteStdoutLine("line");
                     c.Finish();
                   },
                   kGrey + "A\r\n" + kReset + "line\r\n"}),
    CaseName);

// Rows and columns count from 1, and Column is where the next character will go, so "abc" leaves
// it at 4.
TEST(AnsiConsoleTest, TracksColumnAndRow) {
  MemoryStream stream;
  AnsiConsole console(stream.file(), true);
  EXPECT_EQ(console.Column(), 1);
  EXPECT_EQ(console.Row(), 1);
  Write(console, "abc");
  EXPECT_EQ(console.Column(), 4);
  console.Put(0xFE);
  EXPECT_EQ(console.Column(), 5) << "a glyph of several bytes is one column";
  console.NewLine();
  EXPECT_EQ(console.Row(), 2);
  EXPECT_EQ(console.Column(), 1);
  // Starting in column 1 of row 2, the 80 characters fill the row and the wrap moves to row 3.
  Write(console, Repeat('x', 80));
  EXPECT_EQ(console.Row(), 3);
  EXPECT_EQ(console.Column(), 1);
  console.MoveToColumn(30);
  EXPECT_EQ(console.Column(), 30);
  console.MoveToColumn(81);
  EXPECT_EQ(console.Column(), 30);
  console.ClearToEndOfRow();
  EXPECT_EQ(console.Column(), 30);
  // From row 3, column 30, closing the open row gives row 4 and the line's own end gives row 5.
  console.WriteStdoutLine("line");
  EXPECT_EQ(console.Row(), 5) << "the unfinished row and the line itself";
  EXPECT_EQ(console.Column(), 1);
  console.ClearScreen();
  EXPECT_EQ(console.Row(), 1);
  EXPECT_EQ(console.Column(), 1);
  console.SetAttribute(0x8C);
  // The attribute is reported as soon as it is set, before any character carries it to the
  // terminal.
  EXPECT_EQ(console.Attribute(), 0x8C);
}

struct FlushCase {
  const char* name;
  Script script;
  // What reaches the stream without Finish.
  std::string flushed;
};

void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }

class AnsiConsoleFlushTest : public ::testing::TestWithParam<FlushCase> {};

// The console is still alive when the stream is checked, so nothing its destructor might do can
// count as flushed.
TEST_P(AnsiConsoleFlushTest, ReachesTheStreamAtTheseMoments) {
  const FlushCase& c = GetParam();
  MemoryStream stream;
  AnsiConsole console(stream.file(), false);
  c.script(console);
  EXPECT_EQ(stream.Flushed(), c.flushed);
}

// A line end, a wrap, the first return to column 1, a stdout line and Finish bring bytes out;
// plain characters, other moves and clears wait. In the wrap case the 81st character stays behind,
// because the flush comes with the line end.
INSTANTIATE_TEST_SUITE_P(
    AnsiFlush, AnsiConsoleFlushTest,
    ::testing::Values(FlushCase{"CharactersWait", [](AnsiConsole& c) { Write(c, "abc"); }, ""},
                      FlushCase{"LineEnd",
                                [](AnsiConsole& c) {
                                  Write(c, "abc");
                                  c.NewLine();
                                },
                                "abc\r\n"},
                      FlushCase{"WrapAtColumn80", [](AnsiConsole& c) { Write(c, Repeat('x', 81)); },
                                Repeat('x', 80) + "\r\n"},
                      FlushCase{"ReturnToColumn1ShowsTheProgressRow",
                                [](AnsiConsole& c) {
                                  Write(c, "area #1");
                                  // The row is flushed before the move is written, so the shown
                                  // text does not yet contain the cursor sequence.
                                  c.MoveToColumn(1);
                                },
                                "area #1"},
                      // Rewrites that follow each other within a moment
                      // reach the terminal together.
                      FlushCase{"QuickRewritesWait",
                                [](AnsiConsole& c) {
                                  Write(c, "area #1");
                                  c.MoveToColumn(1);
                                  c.ClearToEndOfRow();
                                  Write(c, "area #2");
                                  c.MoveToColumn(1);
                                  Write(c, "area #3");
                                  // A line end normally flushes, but so soon after the first
                                  // rewrite was shown even this one waits, and the stream still
                                  // holds just "area #1".
                                  c.NewLine();
                                },
                                "area #1"},
                      FlushCase{"OtherColumnsWait",
                                [](AnsiConsole& c) {
                                  Write(c, "ab");
                                  c.MoveToColumn(30);
                                  c.ClearToEndOfRow();
                                },
                                ""},
                      FlushCase{"ClearScreenWaits", [](AnsiConsole& c) { c.ClearScreen(); }, ""},
                      FlushCase{"StdoutLine", [](AnsiConsole& c) { c.WriteStdoutLine("line"); },
                                "line\r\n"},
                      FlushCase{"Finish",
                                [](AnsiConsole& c) {
                                  Write(c, "ab");
                                  c.Finish();
                                },
                                "ab\r\n"}),
    [](const ::testing::TestParamInfo<FlushCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldrix
