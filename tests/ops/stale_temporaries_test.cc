// The temporaries stopped runs left: removed by a run that holds the board
// alone, those of other listings and every one during an export kept.
#include <gtest/gtest.h>

#include <functional>

#include "formats/listing_layout.h"
#include "support/board.h"
#include "support/faulty_file_system.h"

namespace keldrix::testing {
namespace {

TEST(StaleTemporaries, ARunHoldingTheBoardAloneRemovesThoseOfItsOwnNames) {
  const char* kRemoved[] = {"C:\\RA\\FILES.RA.kx~",
                            "C:\\RA\\FILESRA.QVR.kx~",
                            "C:\\RA\\FDB\\HDR\\FDB2.HDR.kx~",
                            "C:\\RA\\FDB\\TXT\\FDB2.TXT.kx~",
                            "C:\\KELDRIX.LST.kx~",
                            "C:\\KELDRIX.LST.1a2b3c4d.kx~",
                            "C:\\KELDRIX.BAK.kx~",
                            "C:\\keldrix.new.kx~"};
  const char* kKept[] = {"C:\\OTHER.LST.kx~", "C:\\RA\\FDB\\HDR\\FDB2.HDR"};
  for (const char* command : {"MAKE", "USE"}) {
    SCOPED_TRACE(command);
    Board board;
    board.WriteAreas({PatternArea(1, 7)});
    board.WriteListing({ListingHeaderLine(), BuildAreaLine(board.Areas()[0], kArchivers, false)});
    for (const char* name : kRemoved) board.fs.AddFile(name, "left by a stopped run");
    for (const char* name : kKept) board.fs.AddFile(name, "not ours");
    board.fs.SetAttributes("C:\\RA\\FILES.RA.kx~", kAttrReadOnly);

    ASSERT_EQ(board.Run({command}), 0) << board.Screen();

    // An export shares the board with others, whose temporaries these may be.
    bool removed = std::string(command) == "USE";
    for (const char* name : kRemoved) EXPECT_EQ(board.Exists(name), !removed) << name;
    for (const char* name : kKept) EXPECT_TRUE(board.Exists(name)) << name;
  }
}

// Every leftover a run erases is told in a row of its own before the work,
// as CHECK /F tells it; an export erases none and tells none.
TEST(StaleTemporaries, EachOneErasedIsTold) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> rows;  // the rows that follow the start-up lines
  };
  const Case cases[] = {
      {"USE",
       {"USE"},
       {"- C:\\RA\\FILES.RA.kx~ has been erased",
        "- KELDRIX.LST.kx~ in the current directory has been erased",
        "- C:\\RA\\FDB\\HDR\\FDB1.HDR.kx~ has been erased", "- C:\\RA\\files.tmp has been erased",
        "- C:\\RA\\rdx.tmp has been erased", "- C:\\RA\\rdx.old has been erased",
        "building area #1, finished.."}},
      {"RENUM",
       {"RENUM"},
       {"- C:\\RA\\FILES.RA.kx~ has been erased",
        "- KELDRIX.LST.kx~ in the current directory has been erased",
        "- C:\\RA\\FDB\\HDR\\FDB1.HDR.kx~ has been erased", "There's nothing to renumber.."}},
      {"MAKE", {"MAKE"}, {"1    Area 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.WriteAreas({Area(1, "Area 1")});
    board.AddFdbFiles(1);
    board.WriteListing({ListingHeaderLine(), BuildAreaLine(board.Areas()[0], kArchivers, false)});
    for (const char* name :
         {"C:\\RA\\FILES.RA.kx~", "C:\\KELDRIX.LST.kx~", "C:\\RA\\FDB\\HDR\\FDB1.HDR.kx~",
          "C:\\RA\\files.tmp", "C:\\RA\\rdx.tmp", "C:\\RA\\rdx.old"}) {
      board.fs.AddFile(name, "left by a stopped run");
    }

    ASSERT_EQ(board.Run(c.args), 0) << board.Screen();

    std::vector<std::string> rows = board.ScreenRows();
    ASSERT_GE(rows.size(), 3 + c.rows.size()) << board.Screen();
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 3, rows.begin() + 3 + c.rows.size()), c.rows)
        << board.Screen();
  }
}

// A refused run erases the "files.tmp" and "rdx.tmp" a stopped run left, as
// every refused import erases its own, and tells each it erases; one the
// run made itself, after it had erased those of the stopped run, goes
// without a row.
TEST(StaleTemporaries, ARefusedRunTellsTheLeftoversItErases) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<void(Board&)> listing;
    std::vector<std::string> rows;  // the rows that follow the start-up lines
    // The making of this directory fails once the run writes, as on a full disk.
    const char* directory_fails = nullptr;
  };
  // Numbered 2, so that RENUM renumbers it and tests it.
  auto bad_line = [](Board& board) {
    std::string line = BuildAreaLine(board.Areas()[0], kArchivers, false);
    line[0] = '2';
    line[59] = 'x';
    board.WriteListing({ListingHeaderLine(), line});
  };
  const Case cases[] = {
      {"UseRefusedAtALine",
       {"USE"},
       bad_line,
       {"\xFE Error: Area 2 is not correctly cfg'd!",
        "  line 2, column 60: a 'x' where a blank belongs", "- C:\\RA\\rdx.tmp has been erased",
        "- C:\\RA\\files.tmp has been erased"}},
      {"RenumRefusedAtALine",
       {"RENUM"},
       bad_line,
       {"\xFE Error: Area 2 is not correctly cfg'd!",
        "  line 2, column 60: a 'x' where a blank belongs", "- C:\\RA\\rdx.tmp has been erased",
        "- C:\\RA\\files.tmp has been erased"}},
      {"UseRefusedOnceItMadeItsOwn",
       {"USE"},
       [](Board& board) {
         AreaRecord far = board.Areas()[0];
         far.SetString(area::kFilePath, "C:\\FILES\\A1\\");
         board.WriteListing({ListingHeaderLine(), BuildAreaLine(far, kArchivers, false)});
       },
       {"- C:\\RA\\files.tmp has been erased", "- C:\\RA\\rdx.tmp has been erased"},
       "C:\\FILES\\A1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.WriteAreas({Area(1, "Area 1")});
    board.AddFdbFiles(1);
    c.listing(board);
    for (const char* name : {"C:\\RA\\files.tmp", "C:\\RA\\rdx.tmp"}) {
      board.fs.AddFile(name, "left by a stopped run");
    }

    FaultyFileSystem faulty(board.fs);
    if (c.directory_fails != nullptr)
      faulty.FailMakeDirectoryOf(c.directory_fails, kDosDiskWriteError);

    ASSERT_EQ(board.Run(faulty, c.args), 1) << board.Screen();

    EXPECT_FALSE(board.Exists("C:\\RA\\files.tmp"));
    EXPECT_FALSE(board.Exists("C:\\RA\\rdx.tmp"));
    std::vector<std::string> rows = board.ScreenRows();
    ASSERT_GE(rows.size(), 3 + c.rows.size()) << board.Screen();
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 3, rows.begin() + 3 + c.rows.size()), c.rows)
        << board.Screen();
  }
}

// The work file of RENUM a stopped one left is erased before the moves, and told.
TEST(StaleTemporaries, TheWorkFileOfRenumIsToldErased) {
  Board board;
  board.WriteAreas({Area(1, "Area 1"), Area(2, "Area 2")});
  board.AddFdbFiles(2);
  board.WriteListing({ListingHeaderLine(), BuildAreaLine(board.Areas()[1], kArchivers, false)});
  board.fs.AddFile("C:\\keldrix.new", "left by a stopped run");

  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();

  std::vector<std::string> rows = board.ScreenRows();
  ASSERT_GE(rows.size(), 5u) << board.Screen();
  EXPECT_EQ(rows[3], "- keldrix.new in the current directory has been erased");
  EXPECT_EQ(rows[4], "renaming #2 to #1");
}

TEST(StaleTemporaries, TheSearchAndTheImportShareOneReadOfEachFdbDirectory) {
  Board board;
  board.WriteAreas({PatternArea(1, 7), PatternArea(2, 7)});
  board.WriteListing({ListingHeaderLine(), BuildAreaLine(board.Areas()[0], kArchivers, false),
                      BuildAreaLine(board.Areas()[1], kArchivers, false)});
  board.AddFdbFiles(1);
  // Left by a stopped run: erased, and not taken for area 2's file.
  board.fs.AddFile("C:\\RA\\FDB\\HDR\\FDB2.HDR.kx~", "left by a stopped run");

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  for (const char* directory : {"C:\\RA\\FDB\\HDR\\", "C:\\RA\\FDB\\IDX\\", "C:\\RA\\FDB\\TXT\\"}) {
    EXPECT_EQ(board.fs.DirectoryReads(directory), 1u) << directory;
  }
  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\HDR\\FDB2.HDR.kx~"));
  EXPECT_EQ(board.File("C:\\RA\\FDB\\HDR\\FDB2.HDR"), "");
  EXPECT_EQ(board.File("C:\\RA\\FDB\\HDR\\FDB1.HDR"), FdbText("HDR", 1));
}

// A USE refused before it tests a line still erases the temporaries of the
// FDB directories, whose reads began before the listing was read.
TEST(StaleTemporaries, ARefusedListingLeavesNoneBehindInTheFdbDirectories) {
  Board board;
  board.WriteAreas({PatternArea(1, 7)});
  board.WriteListing({"a note to myself"});
  board.fs.AddFile("C:\\RA\\FDB\\IDX\\FDB1.IDX.kx~", "left by a stopped run");
  board.fs.AddFile("C:\\RA\\FDB\\IDX\\FDB1.IDX", "kept");

  ASSERT_EQ(board.Run({"USE"}), 1) << board.Screen();

  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\IDX\\FDB1.IDX.kx~"));
  EXPECT_EQ(board.File("C:\\RA\\FDB\\IDX\\FDB1.IDX"), "kept");
}

}  // namespace
}  // namespace keldrix::testing
