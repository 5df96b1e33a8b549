// The words after the command word: a word that is no option stops the run
// before anything is read or written, and a native path is always the listing.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/listing_layout.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

TEST(CommandLine, AWordThatIsNoOptionStopsTheRunBeforeAnythingIsRead) {
  struct Case {
    std::vector<std::string> args;
    std::string word;  // as the message names it
  };
  // The message names the word as typed, in its own letter case. Good options before it do not
  // save the run: in RENUM /B /D /BACKUP only /BACKUP is at fault.
  const Case cases[] = {
      {{"USE", "/BB"}, "/BB"},
      {{"use", "/bb", "my.lst"}, "/bb"},
      {{"MAKE", "/X"}, "/X"},
      // No abbreviations.
      {{"MAKE", "/SM"}, "/SM"},
      {{"MAKE", "/DE"}, "/DE"},
      {{"RENUM", "/B", "/D", "/BACKUP"}, "/BACKUP"},
      {{"MAKE", "/"}, "/"},
      {{"USE", "/B:"}, "/B:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Board board;
    board.WriteAreas({Area(1, "One")});
    board.WriteListing({ListingHeaderLine(), "edited by the sysop"});
    // Neither the RemoteAccess files nor RA are looked at first.
    board.fs.Erase("C:\\RA\\FILES.RA");
    board.env.clear();
    const auto before = DiskState(board.fs);

    EXPECT_EQ(board.Run(c.args), 1);

    // The whole screen is compared, so a message ahead of the error row, about RA or FILES.RA for
    // instance, fails the test.
    EXPECT_EQ(board.ScreenRows(),
              (std::vector<std::string>{ErrorRow(c.word + " is no option of KELDRIX!"), ""}));
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

// /P writes nothing: CHECK /F, which has no preview, would mend the board.
TEST(CommandLine, CheckFixIsRefusedAPreviewBeforeAnythingIsWritten) {
  // The element type is spelled out because a range-for cannot deduce it from nested braces. The
  // two rows differ in word order, letter case and the form of the preview option.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"CHECK", "/F", "/P"},
        std::vector<std::string>{"check", "/preview", "/f"}}) {
    SCOPED_TRACE(args[1]);
    Board board;
    board.WriteAreas({Area(1, "One")});
    // What CHECK /F would mend: a leftover and a missing FDB file.
    board.fs.AddFile("C:\\RA\\files.tmp", "left by a stopped run");
    const auto before = DiskState(board.fs);

    EXPECT_EQ(board.Run(args), 1);

    EXPECT_EQ(board.ScreenRows(),
              (std::vector<std::string>{
                  ErrorRow("CHECK /F has no preview, CHECK alone writes nothing!"), ""}));
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

TEST(CommandLine, ReadOnceIntoTheCommandAndItsOptions) {
  struct Case {
    std::vector<std::string> args;
    Command command;
    // Rows leave out trailing values that keep their defaults. The values go by position, so a row
    // that expects only preview must spell out the four flags before it.
    std::string listing_name = "KELDRIX.LST";
    bool full_listing = true, de_flag = false, make_backups = false, utf8_listing = false,
         preview = false;
  };
  // The first word decides: -h asks for help only there, and after MAKE it is a listing name. /?
  // asks for help behind USE too, but not behind -V. /SMALL turns full_listing off, where the
  // other options turn a flag on. Of two listing names the last counts, so a.lst gives way to
  // B.LST.
  const Case cases[] = {
      {{}, Command::kHelp},
      {{"--version"}, Command::kVersion},
      {{"-V", "/BB"}, Command::kVersion},
      {{"--VERSION"}, Command::kUnknown},
      {{"-v"}, Command::kUnknown},
      {{"--help"}, Command::kHelp},
      {{"-h", "MAKE"}, Command::kHelp},
      {{"MAKE", "-h"}, Command::kMake, "-h"},
      {{"USE", "/b", "/?"}, Command::kHelp},
      {{"-V", "/?"}, Command::kVersion},
      // Words after an unknown command word are not read.
      {{"LIST", "/BB", "my.lst"}, Command::kUnknown},
      {{"make"}, Command::kMake},
      {{"USE", "/b", "my.lst"}, Command::kUse, "my.lst", true, false, true},
      {{"MAKE", "/SMALL", "/d", "/U", "a.lst", "B.LST"},
       Command::kMake,
       "B.LST",
       false,
       true,
       false,
       true},
      {{"RENUM", "/srv/bbs/areas.lst", "/P"},
       Command::kRenum,
       "/srv/bbs/areas.lst",
       true,
       false,
       false,
       false,
       true},
      // An empty word names no listing ("$OPTION" of a script, left empty).
      {{"USE", "my.lst", ""}, Command::kUse, "my.lst"},
      {{"MAKE", "", "/S"}, Command::kMake, "KELDRIX.LST", false},
  };
  for (const Case& c : cases) {
    // The first row has no words, so args[0] must not be read there.
    SCOPED_TRACE(c.args.empty() ? std::string("no words") : c.args[0]);
    Options options = ReadCommandLine(c.args);
    EXPECT_EQ(options.command, c.command);
    EXPECT_EQ(options.listing_name, c.listing_name);
    EXPECT_EQ(options.full_listing, c.full_listing);
    EXPECT_EQ(options.de_flag, c.de_flag);
    EXPECT_EQ(options.make_backups, c.make_backups);
    EXPECT_EQ(options.utf8_listing, c.utf8_listing);
    EXPECT_EQ(options.preview, c.preview);
  }
}

// LIST is no command word and /BB no option. The command word is judged first, so the screen must
// not complain of the option.
TEST(CommandLine, TheHelpScreenComesBeforeTheOptions) {
  Board board;
  EXPECT_EQ(board.Run({"LIST", "/BB"}), 1);
  EXPECT_EQ(board.Screen().find("no option"), std::string::npos) << board.Screen();
}

// A native path begins with a slash and has another one after it. "/S/D" is one although both
// letters are options, and "//" is the shortest, while a lone "/" is none. A drive letter in front
// or backslashes instead of slashes rule it out.
TEST(CommandLine, WhatIsANativePath) {
  struct Case {
    const char* word;
    bool native;
  };
  const Case cases[] = {
      {"/srv/bbs/areas.lst", true},
      {"/S/D", true},
      {"/nodir/", true},
      {"//", true},
      {"/B", false},
      {"/", false},
      {"areas.lst", false},
      {"C:/RA/a.lst", false},
      {"\\srv\\a.lst", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNativePath(c.word), c.native) << c.word;
}

// A board with an old KELDRIX.LST in the current directory that holds edits
// not imported yet, and C:\FILES\areas.lst.
Board BoardWithTwoListings() {
  Board board;
  // The three names of area 1, One, Edited and From FILES, tell afterwards which source a run
  // used.
  board.WriteAreas({Area(1, "One"), Area(2, "Two")});
  board.WriteListing({ListingHeaderLine(), BuildAreaLine(Area(1, "Edited"), {}, false)});
  board.WriteListing({ListingHeaderLine(), BuildAreaLine(Area(1, "From FILES"), {}, false)},
                     "C:\\FILES\\areas.lst");
  return board;
}

// KELDRIX.LST is there to be hit by mistake: if the word were dropped or read as options, USE
// would import it and MAKE would write over it, and the disk state would change. /S/D must not be
// split into /S and /D.
TEST(CommandLine, ANativePathWhoseDirectoryIsMissingIsNeverTakenForKeldrixLst) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"USE", "/LISTS/areas.lst"}, "either /LISTS/areas.lst disappeared, or you made a typo!"},
      {{"RENUM", "/B", "/LISTS/areas.lst"},
       "either /LISTS/areas.lst disappeared, or you made a typo!"},
      {{"MAKE", "/NODIR/new.lst"}, "/NODIR/new.lst cannot be made, its directory does not exist!"},
      {{"MAKE", "/S/D"}, "/S/D cannot be made, its directory does not exist!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Board board = BoardWithTwoListings();
    const auto before = DiskState(board.fs);

    EXPECT_EQ(board.Run(c.args), 1);

    EXPECT_NE(board.Screen().find(ErrorRow(c.message) + "\n"), std::string::npos) << board.Screen();
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

TEST(CommandLine, ANativePathWhoseDirectoryExistsIsTheListing) {
  Board board = BoardWithTwoListings();
  const std::string old_listing = board.File("KELDRIX.LST");

  ASSERT_EQ(board.Run({"USE", "/FILES/areas.lst"}), 0) << board.Screen();
  // The listing holds one area and the board had two, so the import replaces the records instead
  // of adding to them. A wrong count stops the test here because Areas()[0] is read next.
  ASSERT_EQ(board.Areas().size(), 1u);
  EXPECT_EQ(board.Areas()[0].String(area::kAreaName), "From FILES");

  ASSERT_EQ(board.Run({"MAKE", "/FILES/out.lst"}), 0) << board.Screen();
  // USE has left one area, so the new listing has two lines, the header and that area.
  EXPECT_EQ(board.ListingLines("C:\\FILES\\out.lst").size(), 2u);
  EXPECT_EQ(board.File("KELDRIX.LST"), old_listing);
}

}  // namespace
}  // namespace keldrix::testing
