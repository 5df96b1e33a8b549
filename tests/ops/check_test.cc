// CHECK on the board in memory, and the row that sends the sysop to CHECK
// from each refusal of USE and RENUM that CHECK explains in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "formats/renum_journal.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

constexpr const char* kCheckRow = "  - run keldrix CHECK for a report";

// A board of two areas with their FDB files, a listing of both, FILES.RDX.
void WriteWholeBoard(Board& board) {
  board.WriteAreas({Area(1, "Uploads"), Area(2, "Games")});
  board.fs.AddFile("C:\\RA\\FILES.RDX", std::string("\x01\x00\x02\x00", 4));
  board.AddFdbFiles(1);
  board.AddFdbFiles(2);
  board.WriteListing({ListingHeaderLine(), BuildAreaLine(Area(1, "Uploads"), kArchivers, false),
                      BuildAreaLine(Area(2, "Games"), kArchivers, false)});
}

// The last row the run wrote.
std::string LastRow(const Board& board) {
  std::vector<std::string> rows = board.ScreenRows();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows.empty() ? std::string() : rows.back();
}

struct Refusal {
  const char* name;
  std::function<void(Board&)> spoil;
  const char* command;
  const char* error;
};

const Refusal kRefusals[] = {
    {"TwoRecordsOfOneArea",
     [](Board& b) {
       b.WriteAreas({Area(1, "Uploads"), Area(2, "Games"), Area(2, "Copy")});
     },
     "USE", "FILES.RA holds two records of area 2!"},
    {"RenumberingBrokenOff",
     [](Board& b) {
       RenumJournal journal;
       journal.stage = RenumStage::kRestoring;
       journal.listing_name = "KELDRIX.LST";
       journal.old_numbers = {0, 2, 1};
       WriteRenumJournal(b.fs, "C:\\RA\\FDB\\KELDRIX.JNL", journal);
     },
     "USE", "a renumbering was broken off, run RENUM again to finish it!"},
    {"DamagedJournal", [](Board& b) { b.fs.AddFile("C:\\RA\\FDB\\KELDRIX.JNL", "no journal"); },
     "RENUM", "C:\\RA\\FDB\\KELDRIX.JNL is no whole journal of RENUM!"},
    {"StrayQvr", [](Board& b) { b.fs.AddFile(FdbFile("HDR", 5, "QVR"), "hdr"); }, "RENUM",
     "C:\\RA\\FDB\\HDR\\FDB5.QVR is left from a renumbering that was broken off: give each "
     "FDB*.QVR in C:\\RA\\FDB\\HDR\\ its .HDR name again or move it away, then run RENUM again!"},
};

TEST(CheckRow, EachRefusalCheckExplainsEndsWithTheRowThatSendsThere) {
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    Board board;
    WriteWholeBoard(board);
    r.spoil(board);
    EXPECT_EQ(board.Run({r.command}), 1);
    // The first row of the message: the screen wraps a long one at column 80.
    std::string first_row = ErrorRow(r.error).substr(0, 79);
    EXPECT_NE(board.Screen().find(first_row), std::string::npos) << board.Screen();
    EXPECT_EQ(LastRow(board), kCheckRow) << board.Screen();

    // CHECK names the same fault and ends with an error.
    EXPECT_EQ(board.Run({"CHECK"}), 1) << board.Screen();
    EXPECT_NE(board.Screen().find("\xFE Error: "), std::string::npos) << board.Screen();
  }
}

TEST(CheckBoard, AWholeBoardInMemoryIsWholeAndCheckWritesNothing) {
  Board board;
  WriteWholeBoard(board);
  auto before = DiskState(board.fs);
  EXPECT_EQ(board.Run({"CHECK"}), 0) << board.Screen();
  EXPECT_EQ(LastRow(board), "the board is whole");
  EXPECT_EQ(DiskState(board.fs), before);
}

// A drive whose variable maps it to what is no directory is named with its
// mapping, as at start-up, not as a drive no variable maps.
TEST(CheckBoard, ADirectoryOnADriveMappedToNoDirectoryIsNamedWithItsMapping) {
  Board board;
  WriteWholeBoard(board);
  board.WriteAreas({Area(1, "Uploads", "E:\\UPLOADS\\")});
  board.AddFdbFiles(1);
  board.env["KELDRIX_DRIVE_E"] = "/srv/moved";

  EXPECT_EQ(board.Run({"CHECK"}), 1);

  EXPECT_NE(board.UnwrappedScreen().find("area 1 Uploads: its directory E:\\UPLOADS\\ cannot be "
                                         "found: drive E: stands for /srv/moved "
                                         "(KELDRIX_DRIVE_E), which is no directory"),
            std::string::npos)
      << board.Screen();
}

TEST(CheckBoard, TakesNoListing) {
  Board board;
  WriteWholeBoard(board);
  EXPECT_EQ(board.Run({"check", "areas.lst"}), 1);
  EXPECT_NE(board.Screen().find(ErrorRow("CHECK takes no listing, areas.lst is not read!")),
            std::string::npos)
      << board.Screen();
}

TEST(CheckBoard, MendsNothingWhileARenumberingStands) {
  Board board;
  WriteWholeBoard(board);
  board.fs.Erase("C:\\RA\\FILES.RDX");
  board.fs.AddFile("C:\\RA\\files.tmp", "left");
  RenumJournal journal;
  journal.stage = RenumStage::kRestoring;
  journal.listing_name = "KELDRIX.LST";
  journal.old_numbers = {0, 2, 1};
  WriteRenumJournal(board.fs, "C:\\RA\\FDB\\KELDRIX.JNL", journal);
  auto before = DiskState(board.fs);
  EXPECT_EQ(board.Run({"CHECK", "/F"}), 1);
  EXPECT_NE(board.Screen().find("- nothing has been mended: C:\\RA\\FDB\\KELDRIX.JNL stands"),
            std::string::npos)
      << board.Screen();
  EXPECT_EQ(DiskState(board.fs), before);
}

// Of two records of one area, CHECK /F numbers the later one above the
// highest only while a listing can carry the number; above 9999 the record
// is left where it stands, and the row says why.
struct Separation {
  const char* name;
  uint16_t highest;
  // The rows /F shows for records 3 and 4, both of area 1.
  std::vector<std::string> rows;
  int exit_code;
};

const Separation kSeparations[] = {
    {"BelowTheTop",
     9997,
     {"- record 3 of area 1 is now area 9998, behind the others with all its bytes: rename or "
      "remove it in the listing",
      "- record 4 of area 1 is now area 9999, behind the others with all its bytes: rename or "
      "remove it in the listing"},
     0},
    {"AtTheTop",
     9998,
     {"- record 3 of area 1 is now area 9999, behind the others with all its bytes: rename or "
      "remove it in the listing",
      "- record 4 of area 1 is left as it is: above the highest number, 9999, no listing can "
      "carry an area"},
     1},
    {"TheTopTaken",
     9999,
     {"- record 3 of area 1 is left as it is: above the highest number, 9999, no listing can "
      "carry an area",
      "- record 4 of area 1 is left as it is: above the highest number, 9999, no listing can "
      "carry an area"},
     1},
};

TEST(CheckBoard, NumbersASeparatedRecordNoHigherThanAListingCarries) {
  for (const Separation& c : kSeparations) {
    SCOPED_TRACE(c.name);
    Board board;
    std::vector<AreaRecord> records = {Area(1, "Uploads"), Area(c.highest, "Top"), Area(1, "Copy"),
                                       Area(1, "Second copy")};
    board.WriteAreas(records);
    std::string rdx;
    for (uint16_t n : {uint16_t{1}, c.highest, uint16_t{1}, uint16_t{1}}) {
      rdx += {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)};
    }
    board.fs.AddFile("C:\\RA\\FILES.RDX", rdx);
    board.AddFdbFiles(1);
    board.AddFdbFiles(c.highest);
    EXPECT_EQ(board.Run({"CHECK", "/F"}), c.exit_code) << board.Screen();
    for (const std::string& row : c.rows) {
      EXPECT_NE(board.UnwrappedScreen().find("\n" + row + "\n"), std::string::npos)
          << board.Screen();
    }
    // No record above 9999, and each one whole but its number.
    std::vector<AreaRecord> mended = board.Areas();
    ASSERT_EQ(mended.size(), records.size());
    for (const AreaRecord& r : mended) {
      EXPECT_LE(r.Word(area::kAreaNum), 9999) << r.String(area::kAreaName);
      auto same_name = [&](const AreaRecord& o) {
        return o.String(area::kAreaName) == r.String(area::kAreaName);
      };
      AreaRecord expected = *std::find_if(records.begin(), records.end(), same_name);
      expected.SetWord(area::kAreaNum, r.Word(area::kAreaNum));
      EXPECT_EQ(r.bytes, expected.bytes) << r.String(area::kAreaName);
    }
    // A second CHECK agrees: what is left is the two records of area 1.
    EXPECT_EQ(board.Run({"CHECK"}), c.exit_code) << board.Screen();
    EXPECT_EQ(board.Screen().find("above 9999"), std::string::npos) << board.Screen();
    EXPECT_EQ(board.Screen().find("records of this area") != std::string::npos, c.exit_code != 0)
        << board.Screen();
  }
}

}  // namespace
}  // namespace keldrix::testing
