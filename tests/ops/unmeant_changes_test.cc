// The rows after "finished.." that tell the sysop what a run changed that
// he may not have meant, and the unused records behind a listing's last
// line, which an unedited listing leaves as they are.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

constexpr uint8_t kLightRed = 12;

std::string LineOf(const AreaRecord& r) { return BuildAreaLine(r, kArchivers, false); }

// Areas 1 to `count` named "Area k", each with its FDB files.
std::vector<AreaRecord> BuildBoard(Board& board, uint16_t count) {
  std::vector<AreaRecord> records;
  for (uint16_t k = 1; k <= count; ++k) {
    records.push_back(Area(k, "Area " + std::to_string(k)));
    board.AddFdbFiles(k);
  }
  board.WriteAreas(records);
  return records;
}

// The rows of the block below "finished.." whose first row starts with "- ".
std::vector<std::string> RowsAfterFinished(const Board& board) {
  std::vector<std::string> rows = board.ScreenRows();
  auto it = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
    return row.find("finished..") != std::string::npos;
  });
  it = std::find_if(it, rows.end(), [](const std::string& row) { return row.rfind("- ", 0) == 0; });
  std::vector<std::string> after;
  for (; it != rows.end() && !it->empty(); ++it) after.push_back(*it);
  return after;
}

TEST(UnmeantChanges, EachIsToldInARowOfItsOwnInLightRed) {
  struct Case {
    const char* name;
    // The lines of the listing: the FILES.RA record k as it stands (k), or
    // edited by `edit`.
    std::vector<uint16_t> lines;
    std::function<void(Board&, std::vector<AreaRecord>&)> edit;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"a deleted line",
       {1, 3, 4},
       nullptr,
       {"- area 2 Area 2 is now unused (no line in the listing)"}},
      {"the last lines deleted",
       {1, 2},
       nullptr,
       {"- areas 3 to 4 are dropped from FILES.RA (behind the listing's last line)"}},
      {"the last line deleted",
       {1, 2, 3},
       nullptr,
       {"- area 4 Area 4 is dropped from FILES.RA (behind the listing's last line)"}},
      {"a mistyped path",
       {1, 2, 3, 4},
       [](Board&, std::vector<AreaRecord>& r) {
         r[1].SetString(area::kFilePath, "C:\\FILES\\DOSUTLI\\");
       },
       {"- made the directory C:\\FILES\\DOSUTLI\\ for area 2"}},
      {"a new area",
       {1, 2, 3, 4, 5},
       [](Board&, std::vector<AreaRecord>& r) { r.push_back(Area(5, "New")); },
       {"- made the FDB files of area 5"}},
      {"a new area that finds FDB files",
       {1, 2, 3, 4, 5},
       [](Board& board, std::vector<AreaRecord>& r) {
         r.push_back(Area(5, "New"));
         board.fs.AddFile(FdbFile("HDR", 5), "");
         board.fs.AddFile(FdbFile("IDX", 5), std::string(100, 'i'));
         board.fs.AddFile(FdbFile("TXT", 5), std::string(2000, 't'));
       },
       {"- the new area 5 takes the FDB files that were already there (FDB5.IDX 1 KB, FDB5.TXT 2 "
        "KB): they may belong to an area deleted before"}},
      {"FDB files erased",
       {1, 2, 3, 4},
       [](Board& board, std::vector<AreaRecord>&) {
         board.fs.Erase(FdbFile("IDX", 2));
         board.fs.Erase(FdbFile("HDR", 3));
         board.fs.Erase(FdbFile("TXT", 3));
       },
       {"- made the FDB file IDX of area 2", "- made the FDB files HDR, TXT of area 3"}},
      {"an unedited listing", {1, 2, 3, 4}, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    std::vector<AreaRecord> records = BuildBoard(board, 4);
    std::vector<AreaRecord> edited = records;
    if (c.edit) c.edit(board, edited);
    std::vector<std::string> listing = {ListingHeaderLine()};
    for (uint16_t k : c.lines) listing.push_back(LineOf(edited[k - 1]));
    board.WriteListing(listing);

    ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

    // A row wider than the screen goes on over the next.
    std::vector<std::string> rows = RowsAfterFinished(board);
    std::string text;
    for (const std::string& row : rows) text += row;
    std::string expected;
    for (const std::string& row : c.rows) expected += row;
    EXPECT_EQ(text, expected) << board.Screen();
    if (!rows.empty()) {
      int row = board.screen().Row() - static_cast<int>(rows.size());
      EXPECT_EQ(board.screen().Cell(row, 1).attribute & 0x0F, kLightRed) << board.Screen();
    }
  }
}

TEST(UnmeantChanges, AtMostTwentyRowsThenACount) {
  Board board;
  std::vector<AreaRecord> records = BuildBoard(board, 50);
  std::vector<std::string> listing = {ListingHeaderLine()};
  // Every even area's line deleted: 25 areas become unused.
  for (uint16_t k = 1; k <= 50; k += 2) listing.push_back(LineOf(records[k - 1]));
  listing.push_back(LineOf(records[49]));
  board.WriteListing(listing);

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  std::vector<std::string> rows = RowsAfterFinished(board);
  ASSERT_EQ(rows.size(), 21u) << board.Screen();
  EXPECT_EQ(rows[0], "- area 2 Area 2 is now unused (no line in the listing)");
  EXPECT_EQ(rows[19], "- area 40 Area 40 is now unused (no line in the listing)");
  EXPECT_EQ(rows[20], "- and 4 more: /P shows every change");
}

// FILES.RA whose third record is area 20 (as RemoteAccess's own editor may
// leave it): each record is told against the old record of its own area,
// wherever that stood, not against the old record at its place.
TEST(UnmeantChanges, ARecordIsToldAgainstTheOldRecordOfItsArea) {
  struct Case {
    const char* name;
    std::vector<uint16_t> lines;  // positions in FILES.RA
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"every line kept", {1, 2, 3}, {}},
      {"area 20 deleted",
       {1, 2},
       {"- area 20 Twenty is dropped from FILES.RA (behind the listing's last line)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    std::vector<AreaRecord> records = {Area(1, "One"), Area(2, "Two"), Area(20, "Twenty")};
    for (int k : {1, 2, 20}) board.AddFdbFiles(k);
    board.WriteAreas(records);
    std::vector<std::string> listing = {ListingHeaderLine()};
    for (uint16_t k : c.lines) listing.push_back(LineOf(records[k - 1]));
    board.WriteListing(listing);

    ASSERT_EQ(board.Run({"USE", "/P"}), 0) << board.Screen();
    EXPECT_EQ(board.Screen().find("becomes unused"), std::string::npos) << board.Screen();
    EXPECT_EQ(board.Screen().find("new area"), std::string::npos) << board.Screen();

    ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();
    EXPECT_EQ(RowsAfterFinished(board), c.rows) << board.Screen();
  }
}

// The preview, which showed "0 FDB files to make" for such an area, says
// which files it takes.
TEST(UnmeantChanges, ThePreviewTellsOfTheFdbFilesANewAreaTakes) {
  Board board;
  std::vector<AreaRecord> records = BuildBoard(board, 1);
  board.fs.AddFile(FdbFile("HDR", 2), std::string(3000, 'h'));
  board.WriteListing({ListingHeaderLine(), LineOf(records[0]), LineOf(Area(2, "New"))});

  ASSERT_EQ(board.Run({"USE", "/P"}), 0) << board.Screen();

  EXPECT_NE(
      board.Screen().find("area 2: takes the FDB files that are there already (FDB2.HDR 3 KB)"),
      std::string::npos)
      << board.Screen();
}

// MAKE /S leaves the unused areas out, also those behind the last used
// one; USE keeps them as FILES.RA holds them, whatever bytes they carry, so
// an unedited listing of either kind changes nothing.
TEST(UnmeantChanges, AnUneditedListingComesBackByteForByte) {
  for (bool small : {true, false}) {
    SCOPED_TRACE(small);
    Board board;
    std::vector<AreaRecord> records;
    for (uint16_t k = 1; k <= 6; ++k) {
      bool used = k == 1 || k == 3;
      AreaRecord r = used ? Area(k, "Area " + std::to_string(k)) : UnusedArea(k);
      // Bytes an earlier configuration left in the unused ones.
      if (!used) r.SetByte(100, static_cast<uint8_t>(k));
      records.push_back(r);
    }
    board.WriteAreas(records);
    for (uint16_t k : {1, 3}) board.AddFdbFiles(k);
    const std::string files_ra = board.File("C:\\RA\\FILES.RA");
    ASSERT_EQ(board.Run(small ? std::vector<std::string>{"MAKE", "/S"}
                              : std::vector<std::string>{"MAKE"}),
              0)
        << board.Screen();

    ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra);
    EXPECT_TRUE(RowsAfterFinished(board).empty()) << board.Screen();
  }
}

}  // namespace
}  // namespace keldrix::testing
