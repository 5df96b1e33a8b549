// A FileBasePath without its final backslash: USE, MAKE and RENUM name the
// same FDB files below it, C:\RA\FDB\HDR\FDBn.HDR and so on.
#include <gtest/gtest.h>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

std::string LineOf(const AreaRecord& r) { return BuildAreaLine(r, kArchivers, false); }

TEST(FileBasePathWithoutBackslash, UseMakeAndRenumNameTheFdbFilesBelowIt) {
  Board board;
  BoardConfig config;
  config.file_base_path = "C:\\RA\\FDB";
  board.WriteConfig(config);
  board.WriteAreas({Area(1, "One"), UnusedArea(2), Area(3, "Three")});
  board.AddFdbFiles(3);
  board.WriteListing({ListingHeaderLine(), LineOf(Area(1, "One")), LineOf(Area(3, "Three"))});

  // USE creates the missing files of area 1 beside those of area 3.
  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();
  for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
    EXPECT_EQ(board.fs.Content(FdbFile(kind, 1)), "") << kind;
    EXPECT_EQ(board.File(FdbFile(kind, 3)), FdbText(kind, 3)) << kind;
  }
  EXPECT_FALSE(board.Exists("C:\\RA\\FDBHDR\\FDB1.HDR"));

  // MAKE knows them as the board's files.
  EXPECT_EQ(board.Run({"MAKE", "C:\\RA\\FDB\\HDR\\FDB3.HDR"}), 1);
  EXPECT_NE(board.Screen().find("is FDB3.HDR of the file base"), std::string::npos)
      << board.Screen();
  ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();
  EXPECT_EQ(board.Screen().find("FileBasePath"), std::string::npos) << board.Screen();

  // RENUM moves area 3's files to area 2, and its journal is gone at the end.
  board.WriteListing({ListingHeaderLine(), LineOf(Area(1, "One")), LineOf(Area(3, "Three"))});
  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();
  for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
    EXPECT_EQ(board.File(FdbFile(kind, 2)), FdbText(kind, 3)) << kind;
    EXPECT_FALSE(board.Exists(FdbFile(kind, 3))) << kind;
  }
  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
}

}  // namespace
}  // namespace keldrix::testing
