/*
 * Runs the program's start-up against a board held in memory and checks what a user sees and what
 * stays on disk. The usual path is to build a Board, change its files or environment, run a
 * command, then compare the exit code, the screen rows and, where files matter, a DiskState taken
 * after the set-up and before the run. A refused start ends with exit code 1 and a light red line
 * on the screen, whereas a runtime error goes to the standard output lines and its number is the
 * exit code. Expected rows come from ErrorRow and ScreenRowsOf, so a change in the layout of
 * errors has to be made there too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/config_record.h"
#include "formats/listing_layout.h"
#include "shell/fatal_error.h"
#include "shell/help_screen.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

// Held in one place because its length also gives the column of the last cell whose colour is
// checked.
const std::string kNotice = "- DuskOwlet detected, conversion mode activated..";

// No areas are written to this board, so the export succeeds with a count of 0 and the expected
// rows stay fixed.
TEST(StartUp, LinesBeforeTheExport) {
  Board board;
  ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();
  const std::string banner = Banner();
  EXPECT_EQ(board.ScreenRows(),
            (std::vector<std::string>{"", banner, "", "", "",
                                      "KELDRIX.LST has been created.. 0 areas processed..", ""}));
  // Cells count rows and columns from 1, the vector above counts from 0: the banner is element 1
  // and row 2, the message element 5 and row 6.
  const ScreenConsole& screen = board.screen();
  for (int column = 1; column <= static_cast<int>(banner.size()); ++column) {
    EXPECT_EQ(screen.Cell(2, column).attribute, 11) << column;
  }
  // Cyan from then on.
  EXPECT_EQ(screen.Cell(6, 1).attribute, 3);
  // The message is 50 characters long, so columns 1 and 50 are its two ends; a colour that changed
  // halfway would show here.
  EXPECT_EQ(screen.Cell(6, 50).attribute, 3);
}

// The notice depends on two things that are compared differently: the command word in any letter
// case, the sysop name byte for byte. A board with another name, or another command, must show the
// same start-up rows without the notice.
TEST(StartUp, ConversionNoticeOnlyForUseAndTheExactSysopName) {
  struct Case {
    const char* sysop;
    const char* command;
    bool notice;
  };
  // One difference from the exact name is enough to lose the notice: other letter case, one blank
  // at the end, or one blank inside. "use" in lower case still gets it.
  const Case cases[] = {
      {"DuskOwlet", "USE", true},    {"DuskOwlet", "use", true},   {"DuskOwlet", "MAKE", false},
      {"DuskOwlet", "RENUM", false}, {"duskowlet", "USE", false},  {"DUSKOWLET", "USE", false},
      {"DuskOwlet ", "USE", false},  {"Dusk Owlet", "USE", false}, {"Marta Kessler", "USE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sysop) + " / " + c.command);
    Board board;
    BoardConfig config;
    config.sysop_name = c.sysop;
    board.WriteConfig(config);
    board.WriteListing({ListingHeaderLine()});
    board.Run({c.command});
    const ScreenConsole& screen = board.screen();
    EXPECT_EQ(screen.RowText(1), "");
    EXPECT_EQ(screen.RowText(2), Banner());
    if (c.notice) {
      EXPECT_EQ(screen.RowText(3), kNotice);
      EXPECT_EQ(screen.Cell(3, 1).attribute, 3);
      EXPECT_EQ(screen.Cell(3, static_cast<int>(kNotice.size())).attribute, 3);
      EXPECT_EQ(screen.RowText(4), "");
    } else {
      EXPECT_EQ(screen.RowText(3), "");
      // Searches the whole screen, so a notice that slipped to another row than the third fails as
      // well.
      EXPECT_EQ(board.Screen().find("DuskOwlet detected"), std::string::npos);
    }
  }
}

// The screen rows of lines written one after the other: a line longer than a
// row goes on in the next one; the cursor ends on an empty row.
std::vector<std::string> ScreenRowsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    // A line of kScreenColumns + 1 characters gives two rows, the second with one character; a
    // line of exactly kScreenColumns gives one. An empty line adds no row at all, because the loop
    // never runs for it, so callers cannot use "" here to ask for an empty row.
    for (size_t at = 0; at < line.size(); at += kScreenColumns) {
      // Blanks at the end of a row are dropped to match how the screen's rows are compared, also
      // where a long line happens to break just after a blank.
      std::string row = line.substr(at, kScreenColumns);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
    }
  }
  rows.push_back("");
  return rows;
}

TEST(StartUp, ErrorsAboutTheRemoteAccessFiles) {
  // The prefix is 10 characters, with 30 more it makes 40; the next one is 29 and 31, which makes
  // 60. With "\FILES.RA is not available!" behind it, the longer one gives a message of 87
  // characters before the error marker is added.
  const std::string dir40 = "C:\\BOARDS\\" + std::string(30, 'R');
  const std::string dir60 = "C:\\Users\\Sysop\\DOSBox\\Node 1\\" + std::string(31, 'R');
  struct Case {
    const char* what;
    // No value leaves RA out of the environment, an empty string sets it to nothing; both must end
    // in the same message and reason.
    std::optional<std::string> ra;
    // Applied to the fresh board's file system just before the run, so a case starts from a
    // complete board and takes away or alters only what it is about.
    std::function<void(MemoryFileSystem&)> change;
    std::vector<std::string> args;
    std::string message;
    std::string reason = "";  // the row below it
  };
  // The returned function holds its own copy of the names, since it is called from the loop below,
  // long after the parameter of this lambda is gone.
  auto erase = [](std::vector<std::string> names) {
    return [names](MemoryFileSystem& fs) {
      for (const std::string& name : names) fs.Erase(name);
    };
  };
  auto nothing = [](MemoryFileSystem&) {};
  const std::string kRaNotSet =
      "RA is not set: set it to the RemoteAccess system directory, e.g. RA=C:\\RA";
  const Case cases[] = {
      {"RA unset", std::nullopt, nothing, {"MAKE"}, "\\FILES.RA is not available!", kRaNotSet},
      {"RA empty", "", nothing, {"USE"}, "\\FILES.RA is not available!", kRaNotSet},
      {"no FILES.RA",
       "C:\\RA",
       erase({"C:\\RA\\FILES.RA"}),
       {"MAKE"},
       "C:\\RA\\FILES.RA is not available!",
       "C:\\RA\\ holds no FILES.RA"},
      {"no FILES.RA, RA with backslash",
       "C:\\RA\\",
       erase({"C:\\RA\\FILES.RA"}),
       {"RENUM"},
       "C:\\RA\\FILES.RA is not available!",
       "C:\\RA\\ holds no FILES.RA"},
      {"RA in lower case",
       "c:\\ra",
       erase({"C:\\RA\\FILES.RA"}),
       {"MAKE"},
       "c:\\ra\\FILES.RA is not available!",
       "c:\\ra\\ holds no FILES.RA"},
      // MAKE only reads the two files; the commands that import need more.
      {"write-protected FILES.RA",
       "C:\\RA",
       [](MemoryFileSystem& fs) { fs.SetAttributes("C:\\RA\\FILES.RA", kAttrReadOnly); },
       {"USE"},
       "C:\\RA\\FILES.RA is not available!",
       "FILES.RA may not be read or written (access denied)"},
      {"FILES.RA is a directory",
       "C:\\RA",
       [](MemoryFileSystem& fs) {
         // The file must go first, so that the name stands for a directory alone: the name exists,
         // yet the reason must not say that FILES.RA is missing.
         fs.Erase("C:\\RA\\FILES.RA");
         fs.AddDirectory("C:\\RA\\FILES.RA");
       },
       {"MAKE"},
       "C:\\RA\\FILES.RA is not available!",
       "C:\\RA\\FILES.RA is a directory"},
      {"no CONFIG.RA",
       "C:\\RA",
       erase({"C:\\RA\\CONFIG.RA"}),
       {"MAKE"},
       "C:\\RA\\CONFIG.RA is not available!",
       "C:\\RA\\ holds no CONFIG.RA"},
      {"no CONFIG.RA, RA with backslash",
       "C:\\RA\\",
       erase({"C:\\RA\\CONFIG.RA"}),
       {"USE"},
       "C:\\RA\\CONFIG.RA is not available!",
       "C:\\RA\\ holds no CONFIG.RA"},
      {"write-protected CONFIG.RA",
       "C:\\RA",
       [](MemoryFileSystem& fs) { fs.SetAttributes("C:\\RA\\CONFIG.RA", kAttrReadOnly); },
       {"RENUM"},
       "C:\\RA\\CONFIG.RA is not available!",
       "CONFIG.RA may not be read or written (access denied)"},
      {"neither file",
       "C:\\RA",
       erase({"C:\\RA\\FILES.RA", "C:\\RA\\CONFIG.RA"}),
       {"MAKE"},
       "C:\\RA\\FILES.RA is not available!",
       "C:\\RA\\ holds no FILES.RA"},
      {"RA directory missing",
       "C:\\NOWHERE",
       nothing,
       {"MAKE"},
       "C:\\NOWHERE\\FILES.RA is not available!",
       "the directory C:\\NOWHERE\\ does not exist"},
      {"drive of RA not there",
       "D:\\RA",
       nothing,
       {"MAKE"},
       "D:\\RA\\FILES.RA is not available!",
       "drive D: not mapped, set KELDRIX_DRIVE_D"},
      // On Windows the letters are the host's own: D: is not there.
      {"drive of RA not there, on Windows",
       "D:\\RA",
       [](MemoryFileSystem& fs) { fs.SetOwnDrives(true); },
       {"MAKE"},
       "D:\\RA\\FILES.RA is not available!",
       "drive D: does not exist (KELDRIX_DRIVE_D maps it to a directory, if wanted)"},
      // RA is used whole, whatever its length, with one final backslash.
      {"RA of 40 characters",
       dir40,
       nothing,
       {"MAKE"},
       dir40 + "\\FILES.RA is not available!",
       "the directory " + dir40 + "\\ does not exist"},
      {"RA of 60 characters",
       dir60,
       nothing,
       {"MAKE"},
       dir60 + "\\FILES.RA is not available!",
       "the directory " + dir60 + "\\ does not exist"},
      {"RA of 60 characters with a final backslash",
       dir60 + "\\",
       nothing,
       {"USE"},
       dir60 + "\\FILES.RA is not available!",
       "the directory " + dir60 + "\\ does not exist"},
      {"no CONFIG.RA under an RA of 60 characters",
       dir60,
       [&](MemoryFileSystem& fs) { fs.AddFile(dir60 + "\\FILES.RA", ""); },
       {"RENUM"},
       dir60 + "\\CONFIG.RA is not available!",
       dir60 + "\\ holds no CONFIG.RA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    // Drops the RA the board comes with; without this the case with RA unset would run with a
    // valid directory.
    board.env.clear();
    if (c.ra) board.env["RA"] = *c.ra;
    c.change(board.fs);
    EXPECT_EQ(board.Run(c.args), 1);
    // The reason is a line of its own, indented by two blanks, and both lines are broken into rows
    // separately, so a long message pushes the reason further down.
    EXPECT_EQ(board.ScreenRows(), ScreenRowsOf({ErrorRow(c.message), "  " + c.reason}));
    EXPECT_TRUE(board.screen().stdout_lines().empty());
  }
}

// A drive whose variable maps it to what is no directory (a board moved,
// a typo in the path) is named with its mapping, not as a drive not mapped.
TEST(StartUp, ADriveMappedToNoDirectoryIsNamedWithItsMapping) {
  struct Case {
    const char* variable;
    std::string reason;
  };
  const Case cases[] = {
      {"KELDRIX_DRIVE_D",
       "drive D: stands for /srv/moved (KELDRIX_DRIVE_D), which is no directory"},
      {"KELDRIX_DRIVE_E", "drive D: not mapped, set KELDRIX_DRIVE_D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    Board board;
    // Replaces the whole environment, so RA and one variable are all that is set. In the second
    // case the variable belongs to drive E:, which must not count as a mapping of D:, so the plain
    // "not mapped" reason is expected.
    board.env = {{"RA", "D:\\RA"}, {c.variable, "/srv/moved"}};
    EXPECT_EQ(board.Run({"MAKE"}), 1);
    EXPECT_EQ(board.ScreenRows(),
              ScreenRowsOf({ErrorRow("D:\\RA\\FILES.RA is not available!"), "  " + c.reason}));
  }
}

// A listing on a drive that stands for nothing is not there to read or to
// make: the row below the stop names the drive, as it does for FILES.RA;
// a directory missing on a drive that is there gets no row.
TEST(StartUp, AListingOnADriveThatStandsForNothingIsNamedWithTheDrive) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string row;      // below the message, empty for none
    bool mapped = false;  // KELDRIX_DRIVE_E names a directory that is not there
  };
  const std::string unmapped = "  drive E: not mapped, set KELDRIX_DRIVE_E";
  const Case cases[] = {
      {{"MAKE", "E:\\AREAS.LST"},
       "E:\\AREAS.LST cannot be made, its directory does not exist!",
       unmapped},
      {{"USE", "E:\\AREAS.LST"}, "either E:\\AREAS.LST disappeared, or you made a typo!", unmapped},
      {{"RENUM", "/P", "E:\\AREAS.LST"},
       "either E:\\AREAS.LST disappeared, or you made a typo!",
       unmapped},
      {{"USE", "E:\\AREAS.LST"},
       "either E:\\AREAS.LST disappeared, or you made a typo!",
       "  drive E: stands for /srv/moved (KELDRIX_DRIVE_E), which is no directory",
       true},
      {{"USE", "C:\\NOPE\\AREAS.LST"},
       "either C:\\NOPE\\AREAS.LST disappeared, or you made a typo!",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    Board board;
    board.WriteAreas({Area(1, "Uploads")});
    if (c.mapped) board.env["KELDRIX_DRIVE_E"] = "/srv/moved";
    // Taken after the areas are written, so that the comparison at the end shows what the refused
    // run itself did to the disk.
    const auto before = DiskState(board.fs);

    EXPECT_EQ(board.Run(c.args), 1);

    // The rows are judged from the bottom up, because start-up lines may stand above the error.
    // Empty rows at the end, such as the one with the cursor, are removed first.
    std::vector<std::string> rows = board.ScreenRows();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    // Keeps the index rows.size() - 2 below from wrapping around when the screen holds fewer rows
    // than expected.
    ASSERT_GE(rows.size(), 2u);
    // With a drive row expected, the message is the last row but one; without one it must be the
    // very last, so an unwanted extra row fails the comparison.
    std::string last = c.row.empty() ? rows.back() : rows[rows.size() - 2];
    EXPECT_EQ(last, ErrorRow(c.message)) << board.Screen();
    if (!c.row.empty()) {
      EXPECT_EQ(rows.back(), c.row) << board.Screen();
    }
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

// On Windows a listing name, RA or a drive mapping with a character code
// page 437 lacks is refused naming it, before anything is read or written;
// another variable that holds one is none of the program's business.
TEST(StartUp, ANameWithACharacterCodePage437LacksIsRefusedNamingIt) {
  struct Case {
    LackingCharacter lacking;
    std::vector<std::string> args;
    std::string message;  // empty: the run goes on
  };
  // The first string is the variable that holds the name and is empty for a command line argument.
  // That decides the message: an argument is shown alone, a variable as NAME=value. The last
  // number is the code of the character, e.g. 0x20AC, shown as U+20AC. USERPROFILE is no variable
  // the program takes a name from, so that run succeeds.
  const Case cases[] = {
      {{"", "Preis-<U+20AC>.lst", 0x20AC},
       {"MAKE", "Preis-<U+20AC>.lst"},
       "Preis-<U+20AC>.lst holds U+20AC, a character code page 437 lacks: DOS names cannot hold "
       "it!"},
      {{"RA", "C:\\<U+20AC>\\RA", 0x20AC},
       {"USE"},
       "RA=C:\\<U+20AC>\\RA holds U+20AC, a character code page 437 lacks: DOS names cannot hold "
       "it!"},
      {{"KELDRIX_DRIVE_D", "D:\\B<U+4E2D>", 0x4E2D},
       {"RENUM", "/B"},
       "KELDRIX_DRIVE_D=D:\\B<U+4E2D> holds U+4E2D, a character code page 437 lacks: DOS names "
       "cannot hold it!"},
      {{"USERPROFILE", "C:\\Users\\<U+4E2D>", 0x4E2D}, {"MAKE"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lacking.text);
    Board board;
    board.WriteAreas({Area(1, "Uploads")});
    const auto before = DiskState(board.fs);
    // Builds the Run by hand instead of calling board.Run, because the list of lacking characters
    // has to be filled in before RunProgram starts.
    keldrix::Run run(*board.console, board.fs, board.env, c.args);
    run.lacking_characters = {c.lacking};
    if (c.message.empty()) {
      EXPECT_EQ(RunProgram(run), 0) << board.Screen();
      // The listing on disk shows that the export ran to its end and did not merely return 0.
      EXPECT_TRUE(board.Exists("C:\\KELDRIX.LST"));
      continue;
    }
    EXPECT_EQ(RunProgram(run), 1);
    EXPECT_EQ(board.ScreenRows(), ScreenRowsOf({ErrorRow(c.message)}));
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

// A listing on a drive of the board is a file DOS opens too: a name DOS
// cannot open is refused before anything is read or written, by each
// command that takes a listing, naming the part at fault. Lower case is a
// DOS name (DOS upper-cases it); a name of the host, or of a drive that is
// the host's own (Windows) and no mapping, is the host's to judge.
TEST(StartUp, AListingNameDosCannotOpenOnADriveOfTheBoardIsRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string detail;  // empty: the run goes on
    bool own_drives = false;
    bool mapped = false;  // KELDRIX_DRIVE_C is set
  };
  // The limits are eight characters, a dot and three: NINECHARS has nine before the dot, LSTX four
  // after it. A device name is refused with an extension, in lower case and inside a directory
  // too, and a blank is refused in a directory part as well. The same C:\AREAS.LSTX is accepted
  // when the drives are the host's own, and refused again once KELDRIX_DRIVE_C maps the drive.
  const Case cases[] = {
      {{"MAKE", "C:\\AUX.TXT"}, "AUX.TXT names the DOS device AUX"},
      {{"MAKE", "C:CON"}, "CON is a DOS device"},
      {{"MAKE", "C:\\RA\\nul"}, "nul is a DOS device"},
      {{"MAKE", "C:\\NINECHARS.L"},
       "NINECHARS.L is longer than a DOS name (8 characters, a dot and 3)"},
      {{"MAKE", "C:\\AREAS..LST"},
       "AREAS..LST holds more than one dot, a DOS name holds one at most"},
      {{"MAKE", "C:\\AREAS."}, "AREAS. ends in a dot"},
      {{"MAKE", "C:\\MY AREAS.LST"}, "a blank in MY AREAS.LST, DOS names hold none"},
      {{"MAKE", "C:\\LISTS OF\\AREAS.LST"}, "a blank in LISTS OF, DOS names hold none"},
      {{"USE", "C:\\AREAS.LSTX"},
       "AREAS.LSTX is longer than a DOS name (8 characters, a dot and 3)"},
      {{"RENUM", "/B", "c:\\prn.lst"}, "prn.lst names the DOS device prn"},
      {{"MAKE", "c:\\areas.lst"}, ""},
      {{"MAKE", "C:\\RA\\..\\A.B"}, ""},
      {{"MAKE", "AREAS.LSTX"}, ""},
      {{"MAKE", "C:\\AREAS.LSTX"}, "", true},
      {{"MAKE", "C:\\AREAS.LSTX"},
       "AREAS.LSTX is longer than a DOS name (8 characters, a dot and 3)",
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Board board;
    board.fs.SetOwnDrives(c.own_drives);
    if (c.mapped) board.env["KELDRIX_DRIVE_C"] = "D:\\BOARD\\C";
    // The directory exists, so the refusal of C:\LISTS OF\AREAS.LST is about its name and cannot
    // be a missing directory.
    board.fs.AddDirectory("C:\\LISTS OF");
    board.WriteAreas({Area(1, "Uploads")});
    // A listing that could be read lies under the overlong name, so USE is refused for the name
    // and not because the file is absent.
    board.WriteListing({ListingHeaderLine(), "1    Uploads"}, "C:\\AREAS.LSTX");
    const auto before = DiskState(board.fs);
    if (c.detail.empty()) {
      EXPECT_EQ(board.Run(c.args), 0) << board.Screen();
      // An accepted name may leave a new listing on the disk, so the comparison with the earlier
      // state below holds for refused names only.
      continue;
    }
    EXPECT_EQ(board.Run(c.args), 1);
    EXPECT_EQ(board.ScreenRows(),
              ScreenRowsOf({ErrorRow(c.args.back() +
                                     " is a name DOS cannot open, name the listing otherwise!"),
                            "  " + c.detail}));
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

// The counterpart of the write-protected cases above: the same attribute that stops USE and RENUM
// must not stop MAKE. The attributes are set after WriteAreas, which has to write FILES.RA first.
TEST(StartUp, MakeExportsABoardWhoseFilesItMayOnlyRead) {
  Board board;
  board.WriteAreas({Area(1, "Uploads"), Area(2, "Games")});
  board.fs.SetAttributes("C:\\RA\\FILES.RA", kAttrReadOnly);
  board.fs.SetAttributes("C:\\RA\\CONFIG.RA", kAttrReadOnly);
  const auto before = DiskState(board.fs);

  ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();

  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].substr(0, 10), "2    Games");
  auto after = DiskState(board.fs);
  // The listing is the one file the export may add; with it taken out, the state must be what it
  // was, the two read-only files included.
  after.erase("C:\\KELDRIX.LST");
  EXPECT_EQ(after, before);
}

// 140 is 0x8C, the blink bit 0x80 plus 12 for light red. Only the marker and the blank after it
// blink, so the loop over the text starts at column 3 and expects 12.
TEST(StartUp, ErrorLineColours) {
  Board board;
  board.fs.Erase("C:\\RA\\CONFIG.RA");
  ASSERT_EQ(board.Run({"MAKE"}), 1);
  const std::string row = ErrorRow("C:\\RA\\CONFIG.RA is not available!");
  // Stops the test if the row differs, since the loop below takes its last column from the length
  // of this row.
  ASSERT_EQ(board.screen().RowText(1), row);
  const ScreenConsole& screen = board.screen();
  // "■ " blinking light red, the rest light red.
  EXPECT_EQ(screen.Cell(1, 1).attribute, 140);
  EXPECT_EQ(screen.Cell(1, 2).attribute, 140);
  for (int column = 3; column <= static_cast<int>(row.size()); ++column) {
    EXPECT_EQ(screen.Cell(1, column).attribute, 12) << column;
  }
  // The reason below it, light red too.
  EXPECT_EQ(screen.RowText(2), "  C:\\RA\\ holds no CONFIG.RA");
  // Columns 1 and 2 are the indent, column 3 is the first character of the reason.
  EXPECT_EQ(screen.Cell(2, 3).attribute, 12);
  // The cursor stands at the start of the row below, so whatever is written next does not run into
  // the reason.
  EXPECT_EQ(screen.Row(), 3);
  EXPECT_EQ(screen.Column(), 1);
}

// RA is used whole, as typed: the files are found in the directory it names,
// however long its name, and the UNUSED line carries it whole too.
TEST(StartUp, FilesFoundUnderAnRaOf60Characters) {
  const std::string ra = "C:\\Users\\Sysop\\DOSBox\\Node 1\\" + std::string(31, 'R');
  ASSERT_EQ(ra.size(), 60u);
  Board board;
  board.env["RA"] = ra;
  // Kept for the comparison after USE: importing a listing that nobody edited must give back the
  // same bytes, the unused area included.
  const std::string files_ra = FilesRaBytes({Area(1, "Uploads"), UnusedArea(2)});
  board.fs.AddFile(ra + "\\FILES.RA", files_ra);
  board.fs.AddFile(ra + "\\CONFIG.RA", ConfigRaBytes(BoardConfig()));
  board.fs.AddFile(ra + "\\FILES.RDX", "");
  // With the files gone from the usual directory, a run that cut RA short or fell back to C:\RA
  // could not succeed.
  board.fs.Erase("C:\\RA\\FILES.RA");
  board.fs.Erase("C:\\RA\\CONFIG.RA");

  ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();
  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 12), "1    Uploads");
  EXPECT_NE(lines[2].find(" " + ra + "\\"), std::string::npos) << lines[2];

  // Reads the listing that MAKE has just written, so export and import are both tried with the
  // long directory.
  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();
  EXPECT_EQ(board.File(ra + "\\FILES.RA"), files_ra);
  EXPECT_FALSE(board.Exists("C:\\RA\\FILES.RA"));
}

// The first two spellings must give identical listings, as a second backslash or a missing one
// would show in the UNUSED line. The lower-case one is checked by its path alone, because the
// listing carries RA as typed and so differs from the others.
TEST(StartUp, RaWithAndWithoutFinalBackslashReadsTheSameFiles) {
  std::vector<std::vector<std::string>> listings;
  for (const char* ra : {"C:\\RA", "C:\\RA\\", "c:\\ra"}) {
    Board board;
    board.env["RA"] = ra;
    board.WriteAreas({Area(1, "Uploads"), UnusedArea(2)});
    EXPECT_EQ(board.Run({"MAKE"}), 0) << ra;
    listings.push_back(board.ListingLines());
  }
  ASSERT_EQ(listings[0].size(), 3u);
  // The UNUSED line carries RaPath, which gets one final backslash.
  EXPECT_NE(listings[0][2].find("ZIP    0    0  C:\\RA\\ "), std::string::npos) << listings[0][2];
  EXPECT_EQ(listings[1], listings[0]);
  EXPECT_NE(listings[2][2].find("  c:\\ra\\ "), std::string::npos) << listings[2][2];
}

TEST(StartUp, ConfigRecordLength) {
  struct Case {
    size_t size;
    int exit_code;
  };
  // 6331 is the boundary: one byte less is a read error, and a longer file is accepted because its
  // first record is complete.
  const Case cases[] = {{0, 100}, {6330, 100}, {6331, 0}, {7000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Board board;
    BoardConfig config;
    config.sysop_name = "DuskOwlet";
    std::string bytes = ConfigRaBytes(config);
    // Cuts the record off at the smaller sizes and fills up with 0x55 at the larger one, so bytes
    // after the first record would be noticed if they were read as settings.
    bytes.resize(c.size, '\x55');
    board.fs.AddFile("C:\\RA\\CONFIG.RA", bytes);
    // The accepted sizes must go through a whole import to return 0, which needs a listing to
    // read.
    board.WriteListing(
        {ListingHeaderLine(), BuildAreaLine(Area(1, "Uploads"), config.archivers, false)});
    EXPECT_EQ(board.Run({"USE"}), c.exit_code) << board.Screen();
    const std::vector<std::string>& out = board.screen().stdout_lines();
    if (c.exit_code == 100) {
      ASSERT_EQ(out.size(), 2u);
      EXPECT_EQ(out[0], "Runtime error 100 at read C:\\RA\\config.ra.");
      EXPECT_EQ(out[1], "CONFIG.RA is " + std::to_string(c.size) +
                            (c.size == 1 ? " byte" : " bytes") + " long, its record is 6331 bytes");
      // The screen shows no start-up line and no error line.
      EXPECT_EQ(board.Screen(), "\n");
    } else {
      EXPECT_TRUE(out.empty());
      // The first record was read: its SysopName asks for the notice.
      EXPECT_EQ(board.screen().RowText(3), kNotice);
    }
  }
}

// A board of three areas, the second unused; area 1 has Flags 1 to 4 and
// NotFlags 5 to 8 in its download security.
Board BoardOfThree() {
  Board board;
  AreaRecord first = Area(1, "Uploads");
  // The eight values are all different, so the numbers in the listing tell which of the two groups
  // was exported, and in which order.
  for (uint8_t i = 0; i < 4; ++i) {
    first.SetByte(area::kDownloadSec + area::kFlags + i, static_cast<uint8_t>(1 + i));
    first.SetByte(area::kDownloadSec + area::kNotFlags + i, static_cast<uint8_t>(5 + i));
  }
  board.WriteAreas({first, UnusedArea(2), Area(3, "Games")});
  return board;
}

// Options start with a slash, may be spelled out or be in lower case, and may stand before or
// after the name. Of several names the last one counts. /S leaves out the unused area, so two area
// lines remain of three; /D shows the values 5 to 8 where 1 to 4 stand otherwise.
TEST(StartUp, OptionsAndListingNameOfMake) {
  struct Case {
    std::vector<std::string> args;
    std::string listing;
    int lines;  // after the header
    bool de_flag;
  };
  const Case cases[] = {
      {{"MAKE"}, "KELDRIX.LST", 3, false},
      {{"MAKE", "my.lst"}, "my.lst", 3, false},
      {{"MAKE", "a.lst", "b.lst"}, "b.lst", 3, false},
      {{"MAKE", "/S"}, "KELDRIX.LST", 2, false},
      {{"MAKE", "/small"}, "KELDRIX.LST", 2, false},
      {{"MAKE", "/D"}, "KELDRIX.LST", 3, true},
      {{"MAKE", "/deflag"}, "KELDRIX.LST", 3, true},
      {{"MAKE", "/B"}, "KELDRIX.LST", 3, false},
      {{"MAKE", "/s", "Out.Lst", "/d"}, "Out.Lst", 2, true},
      // Without a slash it is a listing name.
      {{"MAKE", "S"}, "S", 3, false},
      {{"MAKE", "C:\\RA\\LISTS\\AREAS.TXT"}, "C:\\RA\\LISTS\\AREAS.TXT", 3, false},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Board board = BoardOfThree();
    // Needed by the case that names a path: MAKE does not create the directory of its listing, and
    // stops when it is missing.
    board.fs.AddDirectory("C:\\RA\\LISTS");
    const auto before = DiskState(board.fs);
    ASSERT_EQ(board.Run(c.args), 0) << board.Screen();
    std::vector<std::string> lines = board.ListingLines(c.listing);
    ASSERT_EQ(lines.size(), static_cast<size_t>(c.lines + 1));
    EXPECT_EQ(lines[0], ListingHeaderLine());
    EXPECT_EQ(lines[1].substr(79, 15), c.de_flag ? "  5   6   7   8" : "  1   2   3   4");
    // With the unused area included, the second area line starts with 2; with /S area 3 follows
    // area 1 directly. Both sides are compared as true or false, so one check serves both forms.
    EXPECT_EQ(lines[2].substr(0, 4) == "2   ", c.lines == 3);
    EXPECT_EQ(board.screen().RowText(6),
              c.listing + " has been created.. " + std::to_string(c.lines) + " areas processed..");
    // Nothing but the listing was written.
    auto after = DiskState(board.fs);
    // One entry more than before, with the old ones unchanged, leaves the listing as the only
    // thing written.
    ASSERT_EQ(after.size(), before.size() + 1);
    for (const auto& [name, content] : before) EXPECT_EQ(after[name], content) << name;
  }
}

TEST(StartUp, ListingNameKeepsItsLetterCase) {
  Board board = BoardOfThree();
  ASSERT_EQ(board.Run({"MAKE", "My.Lst"}), 0);
  // Goes through the stored names, because Exists finds a file in any letter case and would not
  // notice a changed spelling.
  const std::vector<std::string> names = board.fs.List();
  EXPECT_NE(std::find(names.begin(), names.end(), "C:\\My.Lst"), names.end());
}

TEST(StartUp, OptionsAndListingNameOfUseInAnyOrder) {
  // Starts from a fresh board each time, exports my.lst and imports it with the given arguments.
  // The disk state it returns can be compared as a whole, so two orders of the same arguments are
  // equal only if they leave the same files behind.
  auto run_use = [](std::vector<std::string> args) {
    Board board = BoardOfThree();
    EXPECT_EQ(board.Run({"MAKE", "my.lst"}), 0);
    const std::string files_ra = board.File("C:\\RA\\FILES.RA");
    EXPECT_EQ(board.Run(args), 0) << board.Screen();
    // The extra key "backup matches" is no file: it holds "1" if the backup equals the FILES.RA
    // saved before the import, and "0" otherwise, and takes part in the comparison of states.
    auto state = DiskState(board.fs);
    // What a backup holds, compared with FILES.RA before the import.
    state["backup matches"] = std::to_string(board.File("C:\\RA\\FILESRA.QVR") == files_ra);
    return state;
  };
  const auto with_backups = run_use({"USE", "/B", "my.lst"});
  EXPECT_EQ(with_backups.at("backup matches"), "1");
  EXPECT_EQ(run_use({"USE", "my.lst", "/b"}), with_backups);

  const auto without_backups = run_use({"USE", "my.lst"});
  EXPECT_EQ(without_backups.count("C:\\RA\\FILESRA.QVR"), 0u);
  EXPECT_NE(without_backups, with_backups);
  // /S is accepted and means nothing to the import.
  EXPECT_EQ(run_use({"USE", "/S", "my.lst"}), without_backups);
  // No other.lst exists on this board, so the run could not succeed if the first name were used
  // instead of the last.
  EXPECT_EQ(run_use({"USE", "other.lst", "my.lst"}), without_backups);
}

TEST(StartUp, FatalErrorErasesLeftoverTemporariesOfAnImportOnly) {
  struct Case {
    const char* what;
    std::optional<std::string> ra;
    std::vector<std::string> args;
    std::string dir;  // where the leftovers lie
    std::string message;
    // An import holds the board alone; an export shares it with other
    // exports and leaves an import's temporaries be. Before CONFIG.RA is
    // read no journal of RENUM can be looked for, whose new FILES.RA and
    // FILES.RDX they may be: an import stopped there leaves them be too.
    bool erased;
  };
  const Case cases[] = {
      {"listing missing",
       "C:\\RA",
       {"USE", "missing.lst"},
       "C:\\RA\\",
       "either missing.lst disappeared, or you made a typo!",
       true},
      {"listing missing for RENUM",
       "C:\\RA\\",
       {"RENUM", "gone.lst"},
       "C:\\RA\\",
       "either gone.lst disappeared, or you made a typo!",
       true},
      {"CONFIG.RA missing for USE",
       "C:\\RA",
       {"USE"},
       "C:\\RA\\",
       "C:\\RA\\CONFIG.RA is not available!",
       false},
      {"CONFIG.RA missing for MAKE",
       "C:\\RA",
       {"MAKE"},
       "C:\\RA\\",
       "C:\\RA\\CONFIG.RA is not available!",
       false},
      // RA unset: RaPath is the root of the current drive.
      {"RA unset", std::nullopt, {"USE"}, "C:\\", "\\FILES.RA is not available!", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.env.clear();
    if (c.ra) board.env["RA"] = *c.ra;
    // The expected message decides the set-up: a case that names CONFIG.RA gets a board without
    // it.
    if (c.message.find("CONFIG.RA") != std::string::npos) board.fs.Erase("C:\\RA\\CONFIG.RA");
    board.fs.AddFile(c.dir + "rdx.tmp", "left over");
    board.fs.AddFile(c.dir + "FILES.TMP", "left over");
    const std::string other = c.dir == "C:\\" ? "C:\\RA\\" : "C:\\";
    board.fs.AddFile(other + "rdx.tmp", "not ours");
    EXPECT_EQ(board.Run(c.args), 1);
    EXPECT_NE(board.Screen().find(ErrorRow(c.message) + "\n"), std::string::npos) << board.Screen();
    EXPECT_EQ(board.Exists(c.dir + "rdx.tmp"), !c.erased);
    // Written as FILES.TMP and looked up as files.tmp, which is the same file since names are
    // found in any letter case.
    EXPECT_EQ(board.Exists(c.dir + "files.tmp"), !c.erased);
    EXPECT_EQ(board.File(other + "rdx.tmp"), "not ours");
  }
}

// The listing is looked for after the banner has been written, so this error stands on row 4,
// unlike those about FILES.RA and CONFIG.RA, which take row 1.
TEST(StartUp, ErrorLineOfAMissingListingFollowsTheStartUpLines) {
  Board board;
  EXPECT_EQ(board.Run({"USE", "missing.lst"}), 1);
  EXPECT_EQ(
      board.ScreenRows(),
      (std::vector<std::string>{
          "", Banner(), "", ErrorRow("either missing.lst disappeared, or you made a typo!"), ""}));
}

// A leftover is erased by its name whatever its mode; a directory of that
// name is left as it stands.
TEST(StartUp, ARefusedImportErasesAReadOnlyLeftoverAndKeepsADirectory) {
  Board board;
  board.fs.AddFile("C:\\RA\\rdx.tmp", "left over");
  board.fs.SetAttributes("C:\\RA\\rdx.tmp", kAttrReadOnly);
  board.fs.AddDirectory("C:\\RA\\files.tmp");
  EXPECT_EQ(board.Run({"USE", "missing.lst"}), 1);
  EXPECT_NE(board.Screen().find(ErrorRow("either missing.lst disappeared, or you made a typo!")),
            std::string::npos);
  EXPECT_TRUE(board.screen().stdout_lines().empty());
  EXPECT_FALSE(board.Exists("C:\\RA\\rdx.tmp"));
  // Starts with another kind than the expected one, so the directory must be reported by the call
  // itself.
  EntryKind kind = EntryKind::kOther;
  EXPECT_EQ(board.fs.GetEntryKind("C:\\RA\\files.tmp", &kind), kDosOk);
  EXPECT_EQ(kind, EntryKind::kDirectory);
}

TEST(StartUp, RuntimeErrorOnANameOfAnUnmappedDriveSaysSo) {
  Board board;
  BoardConfig config;
  // Only the file base lies on D:, while RA is on C:. The start-up checks therefore pass, and the
  // missing drive is met when the import creates its first header file, as a runtime error with
  // code 3 (path not found) instead of an error row.
  config.file_base_path = "D:\\FDB\\";
  board.WriteConfig(config);
  board.WriteListing({std::string(ListingHeaderLine()),
                      BuildAreaLine(Area(1, "Uploads"), config.archivers, false)});
  EXPECT_EQ(board.Run({"USE"}), 3);
  EXPECT_EQ(board.screen().stdout_lines(),
            (std::vector<std::string>{"Runtime error 003 at create D:\\FDB\\HDR\\FDB1.HDR.",
                                      "drive D: not mapped, set KELDRIX_DRIVE_D"}));
}

TEST(StartUp, RuntimeErrorOnAWriteProtectedFilesRdxSaysSo) {
  Board board;
  board.WriteAreas({Area(1, "Uploads")});
  board.fs.AddFile("C:\\RA\\FILES.RDX", "old index");
  board.fs.SetAttributes("C:\\RA\\FILES.RDX", kAttrReadOnly);
  board.WriteListing({std::string(ListingHeaderLine()),
                      BuildAreaLine(Area(1, "Uploads"), BoardConfig().archivers, false)});
  // Error 5 is access denied. It comes up when the finished index is to replace the old one, and
  // the old one must still be there with its content afterwards.
  EXPECT_EQ(board.Run({"USE", "/B"}), 5);
  EXPECT_EQ(board.screen().stdout_lines(),
            (std::vector<std::string>{"Runtime error 005 at replace C:\\RA\\files.rdx.",
                                      "FILES.RDX may not be read or written (access denied)"}));
  EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), "old index");
}

TEST(StartUp, ErrorLineStartsWhereTheCursorStands) {
  Board board;
  keldrix::Run run(*board.console, board.fs, board.env, {"USE"});
  // These are 17 characters, so the error starts in column 18: marker in 18, blank in 19, steady
  // text from 20 on.
  WriteText(*board.console, "building area #12");
  // The background stays; blinking light red, then light red.
  board.console->SetAttribute(0x13);
  // Calls the report directly, without a run before it, so the cursor and the colour are exactly
  // those set above. From attribute 0x13 the background 0x10 is kept and the foreground 3 gives
  // way to 12; with the blink bit the marker is 0x9C.
  EXPECT_EQ(ReportFatalStop(run, FatalStop{"abc"}), 1);
  const ScreenConsole& screen = board.screen();
  EXPECT_EQ(board.ScreenRows(),
            (std::vector<std::string>{"building area #12" + ErrorRow("abc"), ""}));
  EXPECT_EQ(screen.Cell(1, 18).attribute, 0x80 | 0x10 | 12);
  EXPECT_EQ(screen.Cell(1, 19).attribute, 0x80 | 0x10 | 12);
  EXPECT_EQ(screen.Cell(1, 20).attribute, 0x10 | 12);
  EXPECT_EQ(screen.Cell(1, 29).attribute, 0x10 | 12);
  // The blink bit must be off again at the end, or text written later would blink too.
  EXPECT_EQ(screen.Attribute(), 0x10 | 12);
  EXPECT_EQ(screen.Row(), 2);
}

TEST(StartUp, DetailOfAnErrorStandsOnTheRowBelowInLightRed) {
  Board board;
  keldrix::Run run(*board.console, board.fs, board.env, {"USE"});
  EXPECT_EQ(
      ReportFatalStop(run, FatalStop{"abc", "line 7, column 46: a '|' where a blank belongs"}), 1);
  EXPECT_EQ(board.ScreenRows(),
            (std::vector<std::string>{ErrorRow("abc"),
                                      "  line 7, column 46: a '|' where a blank belongs", ""}));
  // The mask removes background and blink and leaves the foreground, 12 for light red, as the only
  // thing compared.
  EXPECT_EQ(board.screen().Cell(2, 3).attribute & 0x0F, 12);
}

}  // namespace
}  // namespace keldrix::testing
