#include "shell/help_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/fatal_error.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

constexpr char kSquare = '\xFE';
constexpr char kDash = '\xC4';

// A row of the screen built from texts placed at their columns.
struct Placed {
  int column;
  std::string text;
};

std::string RowOf(const std::vector<Placed>& parts) {
  std::string row;
  for (const Placed& p : parts) {
    row.resize(static_cast<size_t>(p.column - 1), ' ');
    row += p.text;
  }
  return row;
}

std::vector<std::string> ExpectedHelpRows() {
  const std::string banner = Banner();
  return {
      RowOf({{1, banner}, {54, "Compiled: 17-03-98 / 14:30u"}}),
      RowOf({{1, std::string(1, kSquare) +
                     " Usage#1: Keldrix.Exe MAKE  (TargetFile) (/DeFlag) (/Small)"}}),
      RowOf({{1, std::string(1, kSquare) +
                     " Usage#2: Keldrix.Exe USE   (SourceFile) (/DeFlag) (/B)"}}),
      RowOf({{1, std::string(1, kSquare) +
                     " Usage#3: Keldrix.Exe RENUM (SourceFile) <- must be a FULL listing!"}}),
      std::string(27, kDash) + " list format explanation " + std::string(28, kDash),
      RowOf({{3, "A#       = areanumber (not changeable)"}, {49, "G1 = alternate groupnumber 1"}}),
      RowOf({{3, "AreaName = how the area is/should be named"},
             {49, "G2 = alternate groupnumber 2"}}),
      RowOf({{3, "G#       = groupnumber"}, {49, "G3 = alternate groupnumber 3"}}),
      "",
      RowOf({{3, "DLsec/LSsec/ULsec = download/list/upload security-level"}}),
      "",
      RowOf({{3, "D-A/L-A/U-A = download/list/upload flags A (same for the B, C and D flags)"}}),
      "",
      RowOf({{3, "1 = newfile scan"}, {30, "Cst  = default cost"}}),
      RowOf({{3, "2 = dupe scan"}, {30, "Dev  = fixed-media device (see Ra.Doc)"}}),
      RowOf({{3, "3 = CD-Rom area"}, {30, "Age  = minimum age required"}}),
      RowOf({{3, "4 = free files"}, {30, "DL!  = # days to keep files since last download"}}),
      RowOf({{3, "5 = long descriptions"}, {30, "FD!  = # days to keep files since filedate"}}),
      RowOf({{3, "6 = direct download"}, {30, "Arc  = archive format"}}),
      RowOf({{3, "7 = PW-protect upload"}, {30, "Upld = alternate upload area"}}),
      RowOf({{3, "8 = scan uploads"}, {30, "Move = area to move old files to"}}),
      RowOf({{3, "9 = area in ALL groups"}, {30, "FilePath = path to the files (in area)"}}),
      "",
  };
}

// The attribute of a run of cells: row, first and last column.
struct Colour {
  int row;
  int first;
  int last;
  int attribute;
};

const Colour kHelpColours[] = {
    // Banner light cyan, the compile stamp light grey.
    {1, 1, static_cast<int>(Banner().size()), 11},
    {1, 54, 80, 7},
    // Usage lines: magenta square, light grey label, dark grey colon, cyan text.
    {2, 1, 1, 5},
    {2, 2, 9, 7},
    {2, 10, 10, 8},
    {2, 11, 29, 3},
    {2, 30, 30, 8},
    {2, 31, 40, 3},
    {2, 41, 43, 8},
    {3, 1, 1, 5},
    {4, 1, 1, 5},
    {4, 29, 29, 3},
    {4, 30, 30, 8},
    {4, 41, 41, 8},
    // The warning in red, FULL in light red.
    {4, 42, 55, 4},
    {4, 56, 59, 12},
    {4, 60, 68, 4},
    // The rule takes the colour that is current: red.
    {5, 1, 80, 4},
    // Labels light cyan, "=" dark grey, explanations cyan.
    {6, 3, 10, 11},
    {6, 11, 12, 8},
    {6, 13, 40, 3},
    {6, 49, 50, 11},
    {6, 51, 52, 8},
    {6, 53, 76, 3},
    {10, 3, 7, 11},
    {10, 8, 8, 8},
    {10, 9, 13, 11},
    {12, 3, 5, 11},
    {12, 6, 6, 8},
    {12, 7, 9, 11},
    {12, 14, 15, 8},
    {12, 16, 45, 3},
    {12, 46, 76, 8},
    // The black-on-black blank.
    {13, 14, 14, 0},
    {14, 3, 3, 11},
    {14, 5, 5, 8},
    {14, 6, 18, 3},
    {14, 30, 34, 11},
    {14, 35, 35, 8},
    {15, 37, 41, 3},
    {15, 42, 42, 8},
    {15, 43, 54, 3},
    {15, 56, 67, 8},
    {22, 3, 3, 11},
    {22, 30, 38, 11},
    {22, 39, 39, 8},
    {22, 40, 57, 3},
    {22, 59, 67, 8},
};

// The help screen, and below it the error row of `error` when one is given.
void ExpectHelpScreen(const Board& board, const std::string& error = "") {
  const ScreenConsole& screen = board.screen();
  std::vector<std::string> rows = ExpectedHelpRows();
  if (!error.empty()) rows.insert(rows.end() - 1, ErrorRow(error));
  EXPECT_EQ(board.ScreenRows(), rows);
  for (const Colour& c : kHelpColours) {
    for (int column = c.first; column <= c.last; ++column) {
      EXPECT_EQ(screen.Cell(c.row, column).attribute, c.attribute)
          << "row " << c.row << ", column " << column;
    }
  }
  EXPECT_EQ(screen.Cell(13, 14).ch, ' ');
  // Nothing else of row 13 was written.
  EXPECT_EQ(screen.Cell(13, 13).attribute, 7);
  EXPECT_EQ(screen.Cell(13, 15).attribute, 7);
  EXPECT_EQ(screen.Row(), error.empty() ? 23 : 24);
  EXPECT_EQ(screen.Column(), 1);
  EXPECT_TRUE(screen.stdout_lines().empty());
}

// The version of project(), as "keldrix --version" answers it.
TEST(HelpScreen, BannerCarriesTheVersionOfTheProjectAndFitsBeforeTheCompileStamp) {
  EXPECT_EQ(Banner(), "\xFE KELDRIX v" KELDRIX_PROJECT_VERSION " - RemoteAccess file area editor");
  EXPECT_LE(Banner().size(), 53u);
}

// Asked for, the help screen is what the run was to do: exit code 0. "/?"
// is asked for wherever it stands, as Windows programs take it.
TEST(HelpScreen, ShownWithExitCode0WhenAskedFor) {
  const std::vector<std::vector<std::string>> command_lines = {
      {},
      {"--help"},
      {"-h"},
      {"/?"},
      {"USE", "/?"},
      {"make", "a.lst", "/?"},
      {"RENUM", "/B", "/?"},
      {"LIST", "/?"},
      {"USE", "/BB", "/?"},
  };
  for (const auto& args : command_lines) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Board board;
    const auto before = DiskState(board.fs);
    EXPECT_EQ(board.Run(args), 0);
    ExpectHelpScreen(board);
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

// A mistyped command word has done nothing: the help screen, the word named
// below it, and exit code 1, so that a script does not take it for success.
TEST(HelpScreen, ShownWithExitCode1ForAWordThatIsNoCommandWord) {
  struct Case {
    std::vector<std::string> args;
    std::string shown;
  };
  const Case cases[] = {
      {{"USR"}, "USR"},       {{"MAKEE"}, "MAKEE"}, {{"--bogus"}, "--bogus"},
      {{"MAKES"}, "MAKES"},   {{"LIST"}, "LIST"},   {{"MAK"}, "MAK"},
      {{""}, "\"\""},         {{"/S"}, "/S"},       {{"KELDRIX.LST", "MAKE"}, "KELDRIX.LST"},
      {{"help"}, "help"},     {{"-?"}, "-?"},       {{"--HELP"}, "--HELP"},
      {{"-H"}, "-H"},         {{"-v"}, "-v"},       {{"--VERSION"}, "--VERSION"},
      {{"usr", "/B"}, "usr"}, {{"USE/B"}, "USE/B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Board board;
    const auto before = DiskState(board.fs);
    EXPECT_EQ(board.Run(c.args), 1);
    ExpectHelpScreen(board, c.shown + " is no command word of KELDRIX!");
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

TEST(HelpScreen, NeedsNeitherRaNorTheRemoteAccessFiles) {
  MemoryFileSystem empty_disk;
  Board board;
  board.env.clear();
  board.fs = MemoryFileSystem();
  EXPECT_EQ(board.Run({}), 0);
  ExpectHelpScreen(board);
  EXPECT_EQ(board.fs.List(), empty_disk.List());
}

TEST(HelpScreen, ErasesNoLeftoverTemporaryFile) {
  for (bool ra_set : {true, false}) {
    Board board;
    if (!ra_set) board.env.clear();
    board.fs.AddFile("C:\\rdx.tmp", "rdx");
    board.fs.AddFile("C:\\files.tmp", "files");
    board.fs.AddFile("C:\\RA\\rdx.tmp", "rdx");
    board.fs.AddFile("C:\\RA\\files.tmp", "files");
    const std::vector<std::string> before = board.fs.List();
    EXPECT_EQ(board.Run({"LIST"}), 1);
    ExpectHelpScreen(board, "LIST is no command word of KELDRIX!");
    EXPECT_EQ(board.fs.List(), before);
  }
}

TEST(HelpScreen, NotShownForTheCommandWordsInAnyLetterCase) {
  for (const char* word : {"make", "Make", "mAKE", "MAKE"}) {
    Board board;
    EXPECT_EQ(board.Run({word}), 0) << word;
    EXPECT_TRUE(board.Exists("C:\\KELDRIX.LST")) << word;
    EXPECT_NE(board.screen().RowText(2).find("KELDRIX v" KELDRIX_PROJECT_VERSION " "),
              std::string::npos)
        << word;
    EXPECT_EQ(board.screen().RowText(2).find("Compiled"), std::string::npos) << word;
  }
}

// The help screen is asked for by the command line alone: a stop whose
// message begins with "!" is an error like any other.
TEST(HelpScreen, AMessageBeginningWithExclamationMarkIsAnError) {
  Board board;
  keldrix::Run run(*board.console, board.fs, board.env, {});
  run.board.ra_path = "C:\\RA\\";
  EXPECT_EQ(ReportFatalStop(run, FatalStop{"!this is shown"}), 1);
  EXPECT_EQ(board.ScreenRows(), (std::vector<std::string>{ErrorRow("!this is shown"), ""}));
}

// A listing whose name begins with "!" is refused like any other: the run
// fails with the error row, it does not pass for a help request.
TEST(HelpScreen, NotShownForARefusedListingWhoseNameBeginsWithExclamationMark) {
  Board board;
  board.WriteAreas({Area(1, "One")});
  board.WriteListing({}, "!AREAS.LST");
  const auto before = DiskState(board.fs);

  EXPECT_EQ(board.Run({"USE", "!AREAS.LST"}), 1);

  std::vector<std::string> rows = board.ScreenRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), ErrorRow("!AREAS.LST holds no area line!")),
            rows.end())
      << board.Screen();
  EXPECT_EQ(board.Screen().find("Compiled"), std::string::npos);
  EXPECT_EQ(DiskState(board.fs), before);
}

}  // namespace
}  // namespace keldrix::testing
