// A name from the root without a drive letter is on the drive of the
// RemoteAccess directory, not on whatever drive is current; with RA a path
// of the host such a name stops the run.
#include "ops/board_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/listing_layout.h"
#include "support/board.h"
#include "util/stop.h"

namespace keldrix::testing {
namespace {

TEST(OnBoardDrive, GivesANameFromTheRootTheDriveOfRa) {
  struct Case {
    const char* ra_path;
    const char* name;
    const char* on_drive;
  };
  const Case cases[] = {
      {"C:\\RA\\", "\\NOLETTER\\", "C:\\NOLETTER\\"},
      {"d:\\bbs\\ra\\", "\\FILES\\UPLOADS\\", "D:\\FILES\\UPLOADS\\"},
      {"C:\\RA\\", "/FILES/", "C:/FILES/"},
      {"C:RA\\", "\\FILES\\", "C:\\FILES\\"},
      // Every other name stays as it is.
      {"C:\\RA\\", "D:\\FILES\\", "D:\\FILES\\"},
      {"C:\\RA\\", "FILES\\", "FILES\\"},
      {"C:\\RA\\", "", ""},
      {"C:\\RA\\", "\\\\SERVER\\SHARE\\", "\\\\SERVER\\SHARE\\"},
      // RA without a drive: the name is on the same drive as RA already.
      {"\\RA\\", "\\FILES\\", "\\FILES\\"},
      {"RA\\", "\\FILES\\", "\\FILES\\"},
      {"\\", "\\FILES\\", "\\FILES\\"},
      // RA a path of the host: so is a name from "/".
      {"/srv/bbs/ra\\", "/srv/bbs/files/", "/srv/bbs/files/"},
      {"/srv/bbs/ra\\", "C:\\FILES\\", "C:\\FILES\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OnBoardDrive(c.ra_path, c.name), c.on_drive) << c.ra_path << " " << c.name;
  }
}

TEST(OnBoardDrive, StopsForANameFromBackslashWhenRaIsAHostPath) {
  try {
    OnBoardDrive("/srv/bbs/ra\\", "\\NOLETTER\\");
    FAIL() << "no stop";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.message,
              "\\NOLETTER\\ names no drive and RA names none, give it a drive letter!");
  }
}

// A board on C: run from `cwd`, with a listing of one area whose FilePath is `file_path`.
Board BoardWithListing(std::string_view file_path, std::string_view cwd = "D:\\") {
  Board board;
  board.WriteAreas({Area(1, "Uploads")});
  board.fs.AddDrive('D');
  board.fs.SetCurrentDirectory(cwd);
  board.WriteListing(
      {ListingHeaderLine(), BuildAreaLine(Area(1, "Uploads", file_path), {}, false)});
  return board;
}

TEST(BoardDrive, AFilePathWithoutDriveIsMadeOnTheDriveOfRa) {
  Board board = BoardWithListing("\\NOLETTER\\");

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  std::vector<std::string> names = board.fs.List();
  EXPECT_NE(std::find(names.begin(), names.end(), "C:\\NOLETTER"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "D:\\NOLETTER"), names.end());
  // The board finds it on its own drive by the name as typed.
  ASSERT_EQ(board.Areas().size(), 1u);
  EXPECT_EQ(board.Areas()[0].String(area::kFilePath), "\\NOLETTER\\");
}

TEST(BoardDrive, AFileBasePathWithoutDriveHoldsTheFdbFilesOnTheDriveOfRa) {
  Board board = BoardWithListing("C:\\FILES\\");
  BoardConfig config;
  config.file_base_path = "\\RA\\FDB\\";
  board.WriteConfig(config);

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  EXPECT_TRUE(board.Exists("C:\\RA\\FDB\\HDR\\FDB1.HDR"));
  EXPECT_TRUE(board.Exists("C:\\RA\\FDB\\IDX\\FDB1.IDX"));
  EXPECT_FALSE(board.Exists("D:\\RA\\FDB\\HDR\\FDB1.HDR"));
}

TEST(BoardDrive, ANameWithoutDriveStopsTheRunWhenRaIsAHostPath) {
  struct Case {
    const char* what;
    const char* file_base;
    const char* file_path;
    std::vector<std::string> args;
    const char* named;
    bool at_start;  // before anything is written
  };
  const Case cases[] = {
      // The FDB files of the line are made before its FilePath is read.
      {"FilePath", "/RA/FDB/", "\\NOLETTER\\", {"USE"}, "\\NOLETTER", false},
      {"FileBasePath for USE", "\\RA\\FDB\\", "/FILES/", {"USE"}, "\\RA\\FDB\\", true},
      {"FileBasePath for MAKE", "\\RA\\FDB\\", "/FILES/", {"MAKE"}, "\\RA\\FDB\\", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board = BoardWithListing(c.file_path, "C:\\");
    // On the memory disk /RA is C:\\RA, on the current drive.
    board.env["RA"] = "/RA";
    BoardConfig config;
    config.file_base_path = c.file_base;
    board.WriteConfig(config);
    const std::vector<std::string> names_before = board.fs.List();
    const std::string files_ra = board.File("C:\\RA\\FILES.RA");

    EXPECT_EQ(board.Run(c.args), 1);

    EXPECT_NE(board.Screen().find(ErrorRow(std::string(c.named) +
                                           " names no drive and RA names none, give it a "
                                           "drive letter!")),
              std::string::npos)
        << board.Screen();
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra);
    std::vector<std::string> names = board.fs.List();
    EXPECT_EQ(std::find(names.begin(), names.end(), "C:\\NOLETTER"), names.end());
    if (c.at_start) {
      EXPECT_EQ(names, names_before);
    }
  }
}

TEST(BoardDrive, HostPathsAreTakenAsTheyAreWhenRaIsAHostPath) {
  Board board = BoardWithListing("/FILES/NEW/", "C:\\");
  board.env["RA"] = "/RA";
  BoardConfig config;
  config.file_base_path = "/RA/FDB/";
  board.WriteConfig(config);

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  EXPECT_TRUE(board.Exists("C:\\RA\\FDB\\HDR\\FDB1.HDR"));
  std::vector<std::string> names = board.fs.List();
  EXPECT_NE(std::find(names.begin(), names.end(), "C:\\FILES\\NEW"), names.end());
}

}  // namespace
}  // namespace keldrix::testing
