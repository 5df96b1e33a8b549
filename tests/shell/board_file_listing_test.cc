// A listing name that names one of the board's own files is refused before
// anything is written, however the name is spelled.
#include <gtest/gtest.h>

#include "support/board.h"

namespace keldrix::testing {
namespace {

TEST(BoardFileAsListing, IsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* command;
    const char* cwd;
    const char* listing;
    const char* file;  // the board file named in the message
  };
  const Case cases[] = {
      {"MAKE", "C:\\RA", "files.ra", "FILES.RA"},
      {"MAKE", "C:\\", "C:\\RA\\FILES.RA", "FILES.RA"},
      {"MAKE", "C:\\", "c:/ra/Files.Ra", "FILES.RA"},
      {"MAKE", "C:\\FILES", "..\\RA\\files.rdx", "FILES.RDX"},
      {"MAKE", "C:\\RA", "CONFIG.RA", "CONFIG.RA"},
      {"MAKE", "C:\\RA", "files.tmp", "FILES.TMP"},
      {"MAKE", "C:\\RA", "RDX.TMP", "RDX.TMP"},
      {"MAKE", "C:\\", "C:\\RA\\FilesRa.Qvr", "FILESRA.QVR"},
      {"USE", "C:\\RA", "files.ra", "FILES.RA"},
      {"RENUM", "C:\\RA", "FILESRDX.QVR", "FILESRDX.QVR"},
  };
  for (const Case& c : cases) {
    Board board;
    board.WriteAreas({Area(1, "One"), Area(2, "Two")});
    board.fs.AddFile("C:\\RA\\FILES.RDX", std::string("\x01\x00\x02\x00", 4));
    board.fs.AddFile("C:\\RA\\FILESRDX.QVR", "old backup");
    board.fs.SetCurrentDirectory(c.cwd);
    std::vector<std::string> files_before = board.fs.List();
    std::string ra_before = board.File("C:\\RA\\FILES.RA");
    std::string config_before = board.File("C:\\RA\\CONFIG.RA");

    EXPECT_EQ(board.Run({c.command, c.listing}), 1) << c.command << " " << c.listing;

    // The message may run on over the next screen row.
    std::string said;
    for (const std::string& row : board.ScreenRows()) said += row;
    EXPECT_NE(said.find("Error: " + std::string(c.listing) + " is " + c.file +
                        " of RemoteAccess, name the listing otherwise!"),
              std::string::npos)
        << board.Screen();
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), ra_before) << c.listing;
    EXPECT_EQ(board.File("C:\\RA\\CONFIG.RA"), config_before) << c.listing;
    EXPECT_EQ(board.fs.List(), files_before) << c.listing;
  }
}

TEST(BoardFileAsListing, AListingBesideTheBoardFilesIsWritten) {
  Board board;
  board.WriteAreas({Area(1, "One")});
  board.fs.SetCurrentDirectory("C:\\RA");

  EXPECT_EQ(board.Run({"MAKE", "files.lst"}), 0) << board.Screen();

  EXPECT_TRUE(board.Exists("C:\\RA\\FILES.LST"));
  EXPECT_EQ(board.Areas().size(), 1u);
}

TEST(NativePathListing, IsTakenAsTheListingNameWhenItsDirectoryExists) {
  Board board;
  board.WriteAreas({Area(1, "One")});

  EXPECT_EQ(board.Run({"MAKE", "/FILES/out.lst"}), 0) << board.Screen();
  EXPECT_TRUE(board.Exists("C:\\FILES\\out.lst"));
  EXPECT_FALSE(board.Exists("KELDRIX.LST"));

  // A word like /S/D names no directory: it stays an option that is passed over.
  EXPECT_EQ(board.Run({"MAKE", "/S/D"}), 0) << board.Screen();
  EXPECT_TRUE(board.Exists("KELDRIX.LST"));
}

}  // namespace
}  // namespace keldrix::testing
