/*
 * Checks, byte for byte, the text a transcript console leaves in its output stream. Each table
 * case is a script of console calls; the shared test body runs it on a fresh console over a
 * captured stream, calls Finish if the case asks for it, and compares what the stream received.
 * The cases together describe a console that holds the current row in memory, where it can still
 * be moved over, overwritten and cleared, and writes it as plain UTF-8 once its line ends. Two
 * separate tests cover what a text comparison at the end can't show: the colour left behind and
 * the moment of flushing.
 */
#include "platform/transcript_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "support/captured_stream.h"

namespace keldrix {
namespace {

using Script = std::function<void(TranscriptConsole&)>;

// The count must not be negative, as the cast would turn it into an enormous size.
std::string Repeat(char c, int count) { return std::string(static_cast<size_t>(count), c); }

// One run: the calls to make and the exact bytes they must leave. The expected text is UTF-8,
// while scripts pass code page 437 bytes to the console.
struct TranscriptCase {
  const char* name;
  Script script;
  // Whether the run ends with Finish, as every run of the program does.
  bool finish;
  std::string expected;
};

// GoogleTest finds this through the namespace of the type and prints the case name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const TranscriptCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own, so cases can't influence each other; stream and console are built
// anew in the test body.
class TranscriptConsoleTest : public ::testing::TestWithParam<TranscriptCase> {};

TEST_P(TranscriptConsoleTest, WritesExactlyThisText) {
  const TranscriptCase& c = GetParam();
  testing::CapturedStream stream;
  // Stops here if there is no file, before the console is built on a null pointer.
  ASSERT_NE(stream.file(), nullptr);
  {
    // The inner block ends the console's life before the stream is read. Cases without Finish
    // therefore also show that destroying the console doesn't write a pending row:
    // UnfinishedProgressRowWaitsForFinish expects an empty text.
    TranscriptConsole console(stream.file());
    c.script(console);
    if (c.finish) console.Finish();
  }
  EXPECT_EQ(stream.Closed(), c.expected);
}

// Rewrites one row count times, as a progress display does, and leaves the cursor behind the last
// text without ending the row. A count of 0 does nothing.
void Progress(TranscriptConsole& c, int count) {
  for (int i = 1; i <= count; ++i) {
    c.MoveToColumn(1);
    // Needed when the row held a longer text before, whose tail would otherwise stay behind the
    // new one.
    c.ClearToEndOfRow();
    WriteText(c, "building area #" + std::to_string(i));
  }
}

// Rows that fit on the screen: they are written at the line end as they read then, without colours
// and without blanks at their end. An empty row still gives a line when NewLine ends it.
INSTANTIATE_TEST_SUITE_P(
    TranscriptRows, TranscriptConsoleTest,
    ::testing::Values(
        TranscriptCase{"RowIsWrittenAtItsLineEnd",
                       [](TranscriptConsole& c) { WriteLine(c, "Hello"); }, false, "Hello\n"},
        TranscriptCase{"TrailingBlanksAreRemoved",
                       [](TranscriptConsole& c) { WriteLine(c, "  Hello   "); }, false,
                       "  Hello\n"},
        TranscriptCase{"EmptyRowIsAnEmptyLine", [](TranscriptConsole& c) { c.NewLine(); }, false,
                       "\n"},
        TranscriptCase{"BlankInBlackIsStillABlank",
                       [](TranscriptConsole& c) {
                         // Black on black is invisible, but colour plays no part in trimming: the
                         // blank at column 14 and the gap before it vanish, leaving an empty line.
                         c.SetAttribute(0x00);
                         c.MoveToColumn(14);
                         WriteLine(c, " ");
                       },
                       false, "\n"},
        TranscriptCase{"ColoursLeaveNoTrace",
                       [](TranscriptConsole& c) {
                         // Byte 0xFE is the black square of code page 437 and comes out as its
                         // UTF-8 form. The blank after it stays, because text follows.
                         c.SetAttribute(0x8C);
                         c.Put(0xFE);
                         c.Put(' ');
                         c.SetAttribute(0x0C);
                         WriteLine(c, "Error: abc");
                       },
                       false, "■ Error: abc\n"},
        TranscriptCase{"Cp437IsWrittenAsUtf8",
                       [](TranscriptConsole& c) { WriteLine(c, "\xDA\xC4\xC4\x92\xFE"); }, false,
                       "┌──Æ■\n"},
        TranscriptCase{"ColumnMovesLeaveBlanks",
                       [](TranscriptConsole& c) {
                         // The text ends in column 2, so the move to column 54 leaves columns 3 to
                         // 53 blank, which makes the 51 blanks expected.
                         WriteText(c, "ab");
                         c.MoveToColumn(54);
                         WriteText(c, "Compiled");
                         c.NewLine();
                       },
                       false, "ab" + Repeat(' ', 51) + "Compiled\n"},
        TranscriptCase{"RowShowsWhatItFinallyReads",
                       [](TranscriptConsole& c) {
                         // Going back to column 1 overwrites only what is written again: ab
                         // replaces 12, and 345 stays.
                         WriteText(c, "12345");
                         c.MoveToColumn(1);
                         WriteText(c, "ab");
                         c.NewLine();
                       },
                       false, "ab345\n"},
        TranscriptCase{"ClearedTailIsTrimmed",
                       [](TranscriptConsole& c) {
                         WriteText(c, "12345");
                         // Clearing includes the cursor's own column, so 3, 4 and 5 go and 12
                         // remains.
                         c.MoveToColumn(3);
                         c.ClearToEndOfRow();
                         c.NewLine();
                       },
                       false, "12\n"}),
    [](const ::testing::TestParamInfo<TranscriptCase>& info) {
      // GoogleTest builds the test name from this, so names must be unique within the suite and
      // made of letters, digits or underscores.
      return std::string(info.param.name);
    });

// Progress rows and text that reaches column 80. Wrapping there doesn't end the transcript line:
// 170 characters fill two rows and 10 columns of a third and still come out as one line. Trimming
// applies to the whole line, so in the case of 70 x the blank that lands in column 80 survives
// because a word follows, while ab with 78 blanks shrinks to ab.
INSTANTIATE_TEST_SUITE_P(
    TranscriptProgressAndWrap, TranscriptConsoleTest,
    ::testing::Values(
        TranscriptCase{"ProgressRowAppearsOnceAsItsLastText",
                       [](TranscriptConsole& c) {
                         // None of the 4999 earlier texts may reach the stream, since the row has
                         // not ended when they are replaced.
                         Progress(c, 5000);
                         c.NewLine();
                       },
                       false, "building area #5000\n"},
        TranscriptCase{"ShorterProgressTextAfterClearing",
                       [](TranscriptConsole& c) {
                         WriteText(c, "building area #10000");
                         c.MoveToColumn(1);
                         // Without clearing, the row would read "doneding area #10000", as done
                         // covers just the first four of 20 characters.
                         c.ClearToEndOfRow();
                         WriteText(c, "done");
                         c.NewLine();
                       },
                       false, "done\n"},
        TranscriptCase{"UnfinishedProgressRowWaitsForFinish",
                       [](TranscriptConsole& c) { Progress(c, 50); }, false, ""},
        TranscriptCase{"UnfinishedProgressRowIsWrittenAtFinish",
                       [](TranscriptConsole& c) { Progress(c, 50); }, true, "building area #50\n"},
        // A message is one line for grep, however long.
        TranscriptCase{"Column80HoldsTheRowForItsContinuation",
                       [](TranscriptConsole& c) { WriteText(c, Repeat('x', 80)); }, false, ""},
        TranscriptCase{"Column80AtFinishIsOneLine",
                       [](TranscriptConsole& c) { WriteText(c, Repeat('x', 80)); }, true,
                       Repeat('x', 80) + "\n"},
        TranscriptCase{"Column79DoesNot",
                       [](TranscriptConsole& c) { WriteText(c, Repeat('x', 79)); }, false, ""},
        TranscriptCase{"TextBeyondColumn80ContinuesTheLine",
                       [](TranscriptConsole& c) { WriteText(c, Repeat('x', 80) + "yz"); }, true,
                       Repeat('x', 80) + "yz\n"},
        TranscriptCase{
            "ABlankInColumn80StaysBetweenItsWords",
            [](TranscriptConsole& c) { WriteLine(c, Repeat('x', 70) + " would be overwritten"); },
            false, Repeat('x', 70) + " would be overwritten\n"},
        TranscriptCase{"ALineOfThreeRowsIsOneLine",
                       [](TranscriptConsole& c) { WriteLine(c, Repeat('x', 170)); }, false,
                       Repeat('x', 170) + "\n"},
        TranscriptCase{"Column80ThenLineEndIsOneLine",
                       [](TranscriptConsole& c) { WriteLine(c, Repeat('x', 80)); }, false,
                       Repeat('x', 80) + "\n"},
        TranscriptCase{"BlanksUpToColumn80AreTrimmed",
                       [](TranscriptConsole& c) { WriteLine(c, "ab" + Repeat(' ', 78)); }, false,
                       "ab\n"},
        TranscriptCase{"ARowEndKeptAtColumn80IsALineOfItsOwn",
                       [](TranscriptConsole& c) {
                         WriteText(c, Repeat('x', 80));
                         // Makes the wrap at column 80 a real line end, so the following text
                         // starts a new line instead of continuing the held one.
                         c.KeepRowEnd();
                         WriteLine(c, "yz");
                       },
                       false, Repeat('x', 80) + "\nyz\n"},
        TranscriptCase{"ARowEndKeptElsewhereChangesNothing",
                       [](TranscriptConsole& c) {
                         WriteText(c, "ab");
                         // The cursor stands in column 3, not behind a full row, so there is no
                         // row end to keep and the text goes on.
                         c.KeepRowEnd();
                         WriteLine(c, "yz");
                       },
                       false, "abyz\n"},
        TranscriptCase{"AWrappedLineEndsBeforeTheStdoutLine",
                       [](TranscriptConsole& c) {
                         WriteText(c, Repeat('x', 80));
                         // The held row gets its line end first, and exactly one: the cursor
                         // already being on the next row must not add an empty line.
                         c.WriteStdoutLine("Runtime error 101 at write files.tmp.");
                       },
                       false, Repeat('x', 80) + "\nRuntime error 101 at write files.tmp.\n"},
        TranscriptCase{"AWrappedLineStaysWrittenAfterClearScreen",
                       [](TranscriptConsole& c) {
                         // The 81st x stands alone on the second row. ClearScreen drops that
                         // unfinished row but not the full one before it, which gets its line end,
                         // so 80 x remain and def starts a new line.
                         WriteText(c, Repeat('x', 81));
                         c.ClearScreen();
                         WriteLine(c, "def");
                       },
                       true, Repeat('x', 80) + "\ndef\n"}),
    [](const ::testing::TestParamInfo<TranscriptCase>& info) {
      return std::string(info.param.name);
    });

// ClearScreen discards the row in progress but can't take back lines already ended, and Finish
// writes a pending row only if something other than blanks is left in it.
INSTANTIATE_TEST_SUITE_P(
    TranscriptClearAndFinish, TranscriptConsoleTest,
    ::testing::Values(TranscriptCase{"ClearScreenWritesNothing",
                                     [](TranscriptConsole& c) { c.ClearScreen(); }, true, ""},
                      TranscriptCase{"ClearScreenDropsTheUnfinishedRow",
                                     [](TranscriptConsole& c) {
                                       WriteText(c, "abc");
                                       c.ClearScreen();
                                       WriteLine(c, "def");
                                     },
                                     true, "def\n"},
                      TranscriptCase{"FinishedRowsStayWrittenAfterClearScreen",
                                     [](TranscriptConsole& c) {
                                       WriteLine(c, "abc");
                                       c.ClearScreen();
                                     },
                                     true, "abc\n"},
                      TranscriptCase{"FinishAtTheStartOfARowAddsNothing",
                                     [](TranscriptConsole& c) { WriteLine(c, "abc"); }, true,
                                     "abc\n"},
                      TranscriptCase{"FinishWithOnlyBlanksAddsNothing",
                                     [](TranscriptConsole& c) {
                                       // Unlike NewLine, which turns an empty row into an empty
                                       // line, Finish adds nothing for a row that holds only
                                       // blanks.
                                       c.MoveToColumn(20);
                                       WriteText(c, "   ");
                                     },
                                     true, ""},
                      TranscriptCase{"UnfinishedRowIsWrittenAtFinish",
                                     [](TranscriptConsole& c) { WriteText(c, "abc   "); }, true,
                                     "abc\n"},
                      TranscriptCase{"SecondFinishAddsNothing",
                                     [](TranscriptConsole& c) {
                                       WriteText(c, "abc");
                                       // The case also sets finish, so the test body calls Finish
                                       // a second time; the row must not be written again.
                                       c.Finish();
                                     },
                                     true, "abc\n"}),
    [](const ::testing::TestParamInfo<TranscriptCase>& info) {
      return std::string(info.param.name);
    });

// WriteStdoutLine puts its text on a line of its own: a pending row is ended first, and at the
// start of a row no empty line comes before it.
INSTANTIATE_TEST_SUITE_P(
    TranscriptStdoutLine, TranscriptConsoleTest,
    ::testing::Values(TranscriptCase{"AtTheStartOfARow",
                                     [](TranscriptConsole& c) {
                                       c.WriteStdoutLine(
                                           "Runtime error 002 at open C:\\RA\\files.ra.");
                                     },
                                     true, "Runtime error 002 at open C:\\RA\\files.ra.\n"},
                      TranscriptCase{"AfterAnUnfinishedRow",
                                     [](TranscriptConsole& c) {
                                       WriteText(c, "building area #7");
                                       c.WriteStdoutLine("Runtime error 101 at write files.tmp.");
                                     },
                                     true,
                                     "building area #7\nRuntime error 101 at write files.tmp.\n"},
                      TranscriptCase{"UnfinishedRowIsNotWrittenTwice",
                                     [](TranscriptConsole& c) {
                                       WriteText(c, "building area #7");
                                       // Writing the pending row must also empty it. Otherwise
                                       // "more" would be added to the old progress text and Finish
                                       // would write that text again.
                                       c.WriteStdoutLine("line");
                                       WriteText(c, "more");
                                     },
                                     true, "building area #7\nline\nmore\n"},
                      TranscriptCase{"AfterFinishedRows",
                                     [](TranscriptConsole& c) {
                                       WriteLine(c, "one");
                                       c.WriteStdoutLine("line");
                                     },
                                     true, "one\nline\n"}),
    [](const ::testing::TestParamInfo<TranscriptCase>& info) {
      return std::string(info.param.name);
    });

// A report row in its colours: one line however long, after the row the
// screen was writing.
INSTANTIATE_TEST_SUITE_P(
    TranscriptLongLine, TranscriptConsoleTest,
    ::testing::Values(TranscriptCase{"PiecesAreOneLineInUtf8",
                                     [](TranscriptConsole& c) {
                                       // Each piece is a colour and a text. The pieces come to 218
                                       // characters and are still one line, with no break at
                                       // column 80; the colours leave nothing in the output.
                                       c.WriteLongLine({{3, "area 1 \x9A: "},
                                                        {12, "\"\xC4\xC4\""},
                                                        {3, " -> "},
                                                        {10, Repeat('x', 200)}});
                                     },
                                     false, "area 1 Ü: \"──\" -> " + Repeat('x', 200) + "\n"},
                      TranscriptCase{"AnEmptyLine",
                                     [](TranscriptConsole& c) { c.WriteLongLine({}); }, false,
                                     "\n"},
                      TranscriptCase{"TheUnfinishedRowComesFirst",
                                     [](TranscriptConsole& c) {
                                       WriteText(c, "building area #7");
                                       c.WriteLongLine({{3, "row"}});
                                     },
                                     false, "building area #7\nrow\n"},
                      TranscriptCase{"AProgressRowComesFirstAsItFinallyReads",
                                     [](TranscriptConsole& c) {
                                       // Only the third text is still in the row when the long
                                       // line pushes it out.
                                       Progress(c, 3);
                                       c.WriteLongLine({{3, "row"}});
                                     },
                                     false, "building area #3\nrow\n"},
                      TranscriptCase{"AClearedRowIsNoLine",
                                     [](TranscriptConsole& c) {
                                       // The row was written to and then cleared, so it counts as
                                       // empty and gives no empty line before the long one.
                                       WriteText(c, "abc");
                                       c.MoveToColumn(1);
                                       c.ClearToEndOfRow();
                                       c.WriteLongLine({{3, "row"}});
                                     },
                                     false, "row\n"},
                      TranscriptCase{"ARowCutAtColumn80ComesFirst",
                                     [](TranscriptConsole& c) {
                                       // The full row is still held for a continuation. The long
                                       // line is not that continuation, so the row is ended first.
                                       WriteText(c, Repeat('x', 80));
                                       c.WriteLongLine({{3, "row"}});
                                     },
                                     false, Repeat('x', 80) + "\nrow\n"},
                      TranscriptCase{"TextAfterARowEndKeptComesFirst",
                                     [](TranscriptConsole& c) {
                                       // Three lines result: the kept row end closes the x row, ab
                                       // is a pending row of its own, and the long line follows
                                       // both.
                                       WriteText(c, Repeat('x', 80));
                                       c.KeepRowEnd();
                                       WriteText(c, "ab");
                                       c.WriteLongLine({{3, "row"}});
                                     },
                                     false, Repeat('x', 80) + "\nab\nrow\n"},
                      TranscriptCase{"RowsAfterTheLineStartBlank",
                                     [](TranscriptConsole& c) {
                                       // Each long line ends itself, so the next one and the
                                       // ordinary row after them start in an empty row, with no
                                       // blank lines between.
                                       c.WriteLongLine({{3, "one"}});
                                       c.WriteLongLine({{3, "two"}});
                                       WriteLine(c, "three");
                                     },
                                     true, "one\ntwo\nthree\n"}),
    [](const ::testing::TestParamInfo<TranscriptCase>& info) {
      return std::string(info.param.name);
    });

// A piece's colour replaces the low four bits of the attribute and leaves the high four: 0x17 with
// colour 10 becomes 0x1A. The last piece counts even though its text is empty.
TEST(TranscriptConsoleLongLineTest, LeavesTheColourOfTheLastPiece) {
  testing::CapturedStream stream;
  TranscriptConsole console(stream.file());
  console.SetAttribute(0x17);
  console.WriteLongLine({{3, "a"}, {12, "b"}, {10, ""}});
  EXPECT_EQ(console.Attribute(), 0x1A);
}

// Both comparisons are made while the console still exists and before the stream is closed, so the
// text must have been pushed out by the call just made. The text of the first check is contained
// in the second, which compares everything since the start.
TEST(TranscriptConsoleFlushTest, FinishedRowIsFlushedByWriteStdoutLineAndFinish) {
  testing::CapturedStream stream;
  ASSERT_NE(stream.file(), nullptr);
  TranscriptConsole console(stream.file());
  WriteText(console, "abc");
  console.WriteStdoutLine("line");
  EXPECT_EQ(stream.Flushed(), "abc\nline\n");
  WriteText(console, "def");
  console.Finish();
  EXPECT_EQ(stream.Flushed(), "abc\nline\ndef\n");
}

}  // namespace
}  // namespace keldrix
