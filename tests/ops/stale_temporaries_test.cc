// The temporaries stopped runs left: removed by a run that holds the board
// alone, those of other listings and every one during an export kept.
#include <gtest/gtest.h>

#include "formats/listing_layout.h"
#include "support/board.h"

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
