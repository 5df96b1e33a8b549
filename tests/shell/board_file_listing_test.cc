// A listing name that names one of the board's own files is refused before
// anything is written, however the name is spelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/board.h"

namespace keldrix::testing {
namespace {

// Removes only the character ' '. Both the screen text and the expected message go through it, so
// a blank lost at a row break cannot make them differ; the words must still match in order and
// letter case.
std::string WithoutBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

TEST(BoardFileAsListing, IsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* command;
    const char* cwd;
    const char* listing;
    const char* what;  // what the message says the name is
    // Rows that give four values keep this default. Only the two rows that test a base without its
    // final backslash set their own, and their listing names lie under C:\BASE to match.
    const char* file_base = "C:\\RA\\FDB\\";
  };
  // Relative names count from cwd: from C:\FILES, ..\RA\files.rdx is C:\RA\FILES.RDX. The
  // spellings also vary in letter case and in forward or back slashes.
  const Case cases[] = {
      {"MAKE", "C:\\RA", "files.ra", "FILES.RA of RemoteAccess"},
      {"MAKE", "C:\\", "C:\\RA\\FILES.RA", "FILES.RA of RemoteAccess"},
      {"MAKE", "C:\\", "c:/ra/Files.Ra", "FILES.RA of RemoteAccess"},
      {"MAKE", "C:\\FILES", "..\\RA\\files.rdx", "FILES.RDX of RemoteAccess"},
      {"MAKE", "C:\\RA", "CONFIG.RA", "CONFIG.RA of RemoteAccess"},
      {"MAKE", "C:\\RA", "files.tmp", "FILES.TMP of RemoteAccess"},
      {"MAKE", "C:\\RA", "RDX.TMP", "RDX.TMP of RemoteAccess"},
      {"MAKE", "C:\\", "C:\\RA\\FilesRa.Qvr", "FILESRA.QVR of RemoteAccess"},
      {"USE", "C:\\RA", "files.ra", "FILES.RA of RemoteAccess"},
      {"RENUM", "C:\\RA", "FILESRDX.QVR", "FILESRDX.QVR of RemoteAccess"},
      {"MAKE", "C:\\", "C:\\RA\\keldrix.lck", "KELDRIX.LCK, the lock file of the board"},
      {"USE", "C:\\RA", "KELDRIX.LCK", "KELDRIX.LCK, the lock file of the board"},
      // The FDB files of any area, existing or not, and their temporaries.
      {"MAKE", "C:\\", "C:\\RA\\FDB\\HDR\\FDB1.HDR", "FDB1.HDR of the file base"},
      {"MAKE", "C:\\RA\\FDB\\IDX", "fdb12.idx", "FDB12.IDX of the file base"},
      {"MAKE", "C:\\", "c:/ra/fdb/txt/Fdb3.Txt", "FDB3.TXT of the file base"},
      {"MAKE", "C:\\FILES", "..\\RA\\FDB\\HDR\\FDB7.QVR", "FDB7.QVR of the file base"},
      {"USE", "C:\\", "C:\\RA\\FDB\\TXT\\fdb2.qvr", "FDB2.QVR of the file base"},
      {"RENUM", "C:\\", "C:\\RA\\FDB\\IDX\\FDB9999.IDX", "FDB9999.IDX of the file base"},
      {"MAKE", "C:\\", "C:\\RA\\FDB\\KELDRIX.JNL", "KELDRIX.JNL, the journal of RENUM"},
      {"MAKE", "C:\\RA\\FDB", "keldrix.jnl", "KELDRIX.JNL, the journal of RENUM"},
      // A FileBasePath without its final backslash holds them all the same.
      {"MAKE", "C:\\", "C:\\BASE\\HDR\\FDB1.HDR", "FDB1.HDR of the file base", "C:\\BASE"},
      {"MAKE", "C:\\", "C:\\BASE\\KELDRIX.JNL", "KELDRIX.JNL, the journal of RENUM", "C:\\BASE"},
  };
  for (const Case& c : cases) {
    Board board;
    BoardConfig config;
    config.file_base_path = c.file_base;
    board.WriteConfig(config);
    board.fs.AddDirectory("C:\\BASE\\HDR");
    // With areas 1 and 2 only, FDB12.IDX and FDB9999.IDX belong to no area of this board and must
    // be refused all the same.
    board.WriteAreas({Area(1, "One"), Area(2, "Two")});
    // The length is given because the data holds zero bytes: built from the literal alone, the
    // string would end after its first byte.
    board.fs.AddFile("C:\\RA\\FILES.RDX", std::string("\x01\x00\x02\x00", 4));
    board.fs.AddFile("C:\\RA\\FILESRDX.QVR", "old backup");
    board.fs.SetCurrentDirectory(c.cwd);
    std::vector<std::string> files_before = board.fs.List();
    std::string ra_before = board.File("C:\\RA\\FILES.RA");
    std::string config_before = board.File("C:\\RA\\CONFIG.RA");

    EXPECT_EQ(board.Run({c.command, c.listing}), 1) << c.command << " " << c.listing;

    // The message may run on over the next screen row, where the blank it
    // breaks at is not seen.
    std::string said;
    for (const std::string& row : board.ScreenRows()) said += row;
    // The message repeats the name as it was typed but gives the board file in capitals: for
    // files.ra the text sought begins "Error:files.raisFILES.RAofRemoteAccess".
    EXPECT_NE(WithoutBlanks(said).find(WithoutBlanks("Error: " + std::string(c.listing) + " is " +
                                                     c.what + ", name the listing otherwise!")),
              std::string::npos)
        << board.Screen();
    // An overwrite in place leaves the list of names as it was, so contents are compared too; the
    // list in turn shows files made or deleted.
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), ra_before) << c.listing;
    EXPECT_EQ(board.File("C:\\RA\\CONFIG.RA"), config_before) << c.listing;
    EXPECT_EQ(board.fs.List(), files_before) << c.listing;
  }
}

TEST(BoardFileAsListing, AListingBesideTheBoardFilesIsWritten) {
  struct Case {
    const char* cwd;
    const char* listing;
    const char* written;
  };
  // Near misses of the refused names: FDB1.IDX is refused in IDX but not in HDR, and KELDRIX.JNL
  // is refused in FDB itself but not in TXT below it.
  const Case cases[] = {
      {"C:\\RA", "files.lst", "C:\\RA\\FILES.LST"},
      {"C:\\RA", "keldrix.lst", "C:\\RA\\KELDRIX.LST"},
      // Only FDB*.HDR is an FDB file in HDR, and only there.
      {"C:\\RA\\FDB\\HDR", "FDB1.IDX", "C:\\RA\\FDB\\HDR\\FDB1.IDX"},
      {"C:\\RA\\FDB\\HDR", "NOTES.HDR", "C:\\RA\\FDB\\HDR\\NOTES.HDR"},
      {"C:\\RA\\FDB", "FDB1.HDR", "C:\\RA\\FDB\\FDB1.HDR"},
      {"C:\\RA\\FDB\\TXT", "KELDRIX.JNL", "C:\\RA\\FDB\\TXT\\KELDRIX.JNL"},
  };
  for (const Case& c : cases) {
    Board board;
    board.WriteAreas({Area(1, "One")});
    board.fs.SetCurrentDirectory(c.cwd);

    EXPECT_EQ(board.Run({"MAKE", c.listing}), 0) << board.Screen();

    // The header line and the line of the single area.
    EXPECT_EQ(board.ListingLines(c.written).size(), 2u) << c.listing;
    EXPECT_EQ(board.Areas().size(), 1u);
  }
}

}  // namespace
}  // namespace keldrix::testing
