// The end of USE as the sysop sees it: FILES.RDX, the report of new IDX
// files, the /B backups and the replacement of FILES.RA and FILES.RDX, also
// when the disk fills up on the way.
#include "ops/commit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "formats/renum_journal.h"
#include "ops/operations.h"
#include "platform/dos_name.h"
#include "support/backup_spellings.h"
#include "support/board.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"
#include "support/screen_console.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix::testing {
namespace {

constexpr uint8_t kCyan = 0x03;
constexpr uint8_t kLightGrey = 0x07;
const std::string kHeader = "A#   header line, not looked at by the import";
const std::string kRaBackupMessage = "the original FILES.RA  has been renamed to FILESRA.QVR";
const std::string kRdxBackupMessage = "the original FILES.RDX has been renamed to FILESRDX.QVR";

// An area line of `number` whose every field is valid; the name is given.
std::string AreaLine(uint16_t number, std::string_view name = "An area") {
  std::string line = std::to_string(number);
  line.resize(5, ' ');
  line += name;
  line.resize(47, ' ');
  line +=
      " 0  0  0  0      0     0     0    0   0   0   0    0   0   0   0    0   0   0   0  "
      "N N N N N N N N N    0   1   0   0   0  ZIP    0    0  C:\\FILES\\";
  return line;
}

std::vector<std::string> LinesNumbered(const std::vector<uint16_t>& numbers) {
  std::vector<std::string> lines = {kHeader};
  for (uint16_t n : numbers) lines.push_back(AreaLine(n));
  return lines;
}

std::vector<uint16_t> OneTo(uint16_t count) {
  std::vector<uint16_t> numbers;
  for (uint16_t k = 1; k <= count; ++k) numbers.push_back(k);
  return numbers;
}

std::string Words(uint16_t count) {
  std::string bytes;
  for (uint16_t k = 1; k <= count; ++k) {
    bytes += static_cast<char>(k & 0xFF);
    bytes += static_cast<char>(k >> 8);
  }
  return bytes;
}

// The row of the screen (counted from 1) that holds `text`, or 0.
int RowOf(const Board& board, const std::string& text) {
  std::vector<std::string> rows = board.ScreenRows();
  auto it = std::find(rows.begin(), rows.end(), text);
  return it == rows.end() ? 0 : static_cast<int>(it - rows.begin()) + 1;
}

void ExpectRowAttribute(const Board& board, int row, size_t length, uint8_t attribute) {
  for (int column = 1; column <= static_cast<int>(length); ++column) {
    EXPECT_EQ(board.screen().Cell(row, column).attribute, attribute)
        << "row " << row << " column " << column;
  }
}

// FILES.RA with a used record for each of `numbers` and unused ones between,
// so that the lines of those numbers change areas the board has.
void WriteUsedAreas(Board& board, const std::vector<uint16_t>& numbers) {
  std::vector<AreaRecord> records;
  for (uint16_t k = 1; k <= *std::max_element(numbers.begin(), numbers.end()); ++k) {
    bool used = std::find(numbers.begin(), numbers.end(), k) != numbers.end();
    records.push_back(used ? Area(k, "An area") : UnusedArea(k));
  }
  board.WriteAreas(records);
}

class IndexFile : public ::testing::TestWithParam<uint16_t> {};

TEST_P(IndexFile, HoldsTheWords1ToNForAStoreOfNRecords) {
  uint16_t count = GetParam();
  Board board;
  for (uint16_t k = 1; k <= count; ++k) board.AddFdbFiles(k);
  board.fs.AddFile("C:\\RA\\FILES.RDX", "an old index that is longer than the new one");
  board.fs.AddFile("C:\\RA\\rdx.tmp", "left over by an earlier run");
  board.WriteListing(LinesNumbered(OneTo(count)));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), Words(count));
  EXPECT_EQ(board.Areas().size(), count);
  EXPECT_EQ(board.File("C:\\RA\\FILES.RA").size(), 168u * count);
  EXPECT_FALSE(board.Exists("C:\\RA\\rdx.tmp"));
  EXPECT_FALSE(board.Exists("C:\\RA\\files.tmp"));
  EXPECT_FALSE(board.Exists("C:\\RA\\filesra.qvr"));
  EXPECT_FALSE(board.Exists("C:\\RA\\filesrdx.qvr"));
}

// A listing of no area is refused before anything is written, so a store
// holds at least one record.
INSTANTIATE_TEST_SUITE_P(Commit, IndexFile, ::testing::Values(1, 3, 300));

TEST(CommitImport, IndexOfThreeRecordsIsSixBytes) {
  Board board;
  board.WriteListing(LinesNumbered({3}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), std::string("\x01\x00\x02\x00\x03\x00", 6));
}

TEST(CommitImport, HeaderOnlyListingCommitsNothing) {
  Board board;
  board.WriteAreas({Area(1, "Kept")});
  board.fs.AddFile("C:\\RA\\FILES.RDX", std::string("\x01\x00", 2));
  std::string files_ra = board.File("C:\\RA\\FILES.RA");
  board.WriteListing({kHeader});

  ASSERT_EQ(board.Run({"USE", "/B"}), 1) << board.Screen();

  EXPECT_EQ(board.Screen().find("finished"), std::string::npos) << board.Screen();
  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra);
  EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), std::string("\x01\x00", 2));
  EXPECT_FALSE(board.Exists("C:\\RA\\FILESRA.QVR"));
}

TEST(CommitImport, FinishedFollowsTheLastProgressTextInCyan) {
  Board board;
  for (uint16_t k = 1; k <= 7; ++k) board.AddFdbFiles(k);
  WriteUsedAreas(board, {1, 7});
  board.WriteListing(LinesNumbered({1, 7}));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  std::vector<std::string> rows = board.ScreenRows();
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[3], "building area #7, finished..");
  EXPECT_EQ(rows[4], "");
  ExpectRowAttribute(board, 4, rows[3].size(), kCyan);
  // Nothing more is written: no report, no backup messages.
  for (size_t i = 4; i < rows.size(); ++i) EXPECT_EQ(rows[i], "") << i;
}

TEST(CommitImport, ReportsTheAreasWhoseIdxFileWasMadeInLightGrey) {
  Board board;
  for (uint16_t k = 1; k <= 12; ++k) board.AddFdbFiles(k);
  for (uint16_t k : {3, 5, 12}) board.fs.Erase(FdbFile("IDX", k));
  board.fs.Erase(FdbFile("HDR", 4));
  board.fs.Erase(FdbFile("TXT", 6));
  WriteUsedAreas(board, OneTo(12));
  board.WriteListing(LinesNumbered(OneTo(12)));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  std::vector<std::string> rows = board.ScreenRows();
  ASSERT_GE(rows.size(), 8u) << board.Screen();
  EXPECT_EQ(rows[3], "building area #12, finished..");
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], "Index-files have been made for the following area's:");
  EXPECT_EQ(rows[6], "3, 5, 12");
  EXPECT_EQ(rows[7], "");
  ExpectRowAttribute(board, 4, rows[3].size(), kCyan);
  ExpectRowAttribute(board, 6, rows[5].size(), kCyan);
  ExpectRowAttribute(board, 7, rows[6].size(), kLightGrey);
  for (int column = 9; column <= 80; ++column) {
    EXPECT_EQ(board.screen().Cell(7, column).ch, ' ') << column;
  }
  EXPECT_EQ(board.screen().Attribute() & 0x0F, kLightGrey);
}

TEST(CommitImport, ReportFillingItsRowToColumn80EndsWithoutSeparator) {
  // "10, 1000, 1001, ..., 1012": 2 + 13 * (2 + 4) = 80 characters.
  std::vector<uint16_t> numbers = {10};
  for (uint16_t k = 1000; k <= 1012; ++k) numbers.push_back(k);
  std::string list = "10";
  for (uint16_t k = 1000; k <= 1012; ++k) list += ", " + std::to_string(k);
  ASSERT_EQ(list.size(), 80u);
  Board board;
  board.WriteListing(LinesNumbered(numbers));

  ASSERT_EQ(board.Run({"USE", "/B"}), 0) << board.Screen();

  int row = RowOf(board, list);
  ASSERT_GT(row, 0) << board.Screen();
  std::vector<std::string> rows = board.ScreenRows();
  EXPECT_EQ(rows[row - 2], "Index-files have been made for the following area's:");
  ExpectRowAttribute(board, row, 80, kLightGrey);
  // The line end of the report is written on the row the list wrapped to,
  // then the empty line before the rows of the FDB files made.
  ASSERT_GE(rows.size(), static_cast<size_t>(row) + 3) << board.Screen();
  EXPECT_EQ(rows[row], "");
  EXPECT_EQ(rows[row + 1], "");
  EXPECT_EQ(rows[row + 2], "- made the FDB files of area 10");
  EXPECT_GT(RowOf(board, kRaBackupMessage), row + 2) << board.Screen();
}

TEST(CommitImport, ReportOfOneNumberEndingInColumn79) {
  // 13 numbers of four digits and one of one: 1 + 13 * 6 = 79 characters.
  std::vector<uint16_t> numbers = {9};
  std::string list = "9";
  for (uint16_t k = 1000; k <= 1012; ++k) {
    numbers.push_back(k);
    list += ", " + std::to_string(k);
  }
  ASSERT_EQ(list.size(), 79u);
  Board board;
  board.WriteListing(LinesNumbered(numbers));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  int row = RowOf(board, list);
  ASSERT_GT(row, 0) << board.Screen();
  EXPECT_EQ(board.screen().Cell(row, 80).ch, ' ');
  EXPECT_EQ(board.ScreenRows()[row], "");
}

struct BackupCase {
  const char* name;
  bool report;  // an IDX file is made, so the report comes first
  uint8_t attribute;
};

void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.name; }

class Backups : public ::testing::TestWithParam<BackupCase> {};

TEST_P(Backups, KeepByteCopiesOfTheOldFilesAndSaySo) {
  Board board;
  std::vector<AreaRecord> old = {Area(1, "Old one"), Area(2, "Old two")};
  board.WriteAreas(old);
  std::string old_ra = FilesRaBytes(old);
  std::string old_rdx = "old index bytes";
  board.fs.AddFile("C:\\RA\\FILES.RDX", old_rdx);
  for (uint16_t k = 1; k <= 2; ++k) board.AddFdbFiles(k);
  // Empty ones for the new area: it takes over no file list.
  for (const char* kind : {"HDR", "IDX", "TXT"}) board.fs.AddFile(FdbFile(kind, 3), "");
  if (GetParam().report) board.fs.Erase(FdbFile("IDX", 2));
  board.WriteListing({kHeader, AreaLine(1, "New one"), AreaLine(2, "New two"), AreaLine(3)});

  ASSERT_EQ(board.Run({"USE", "/B"}), 0) << board.Screen();

  EXPECT_EQ(board.fs.Content("C:\\RA\\filesra.qvr"), old_ra);
  EXPECT_EQ(board.fs.Content("C:\\RA\\filesrdx.qvr"), old_rdx);
  std::vector<AreaRecord> now = board.Areas();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0].String(area::kAreaName), "New one");
  EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), Words(3));
  EXPECT_FALSE(board.Exists("C:\\RA\\files.tmp"));
  EXPECT_FALSE(board.Exists("C:\\RA\\rdx.tmp"));
  int row = RowOf(board, kRaBackupMessage);
  ASSERT_GT(row, 0) << board.Screen();
  std::vector<std::string> rows = board.ScreenRows();
  EXPECT_EQ(rows[row - 2], "");
  // The IDX file made is told below the report, too.
  EXPECT_EQ(rows[row - 3], GetParam().report ? "- made the FDB file IDX of area 2"
                                             : "building area #3, finished..");
  EXPECT_EQ(rows[row], kRdxBackupMessage);
  ExpectRowAttribute(board, row, kRaBackupMessage.size(), GetParam().attribute);
  ExpectRowAttribute(board, row + 1, kRdxBackupMessage.size(), GetParam().attribute);
}

INSTANTIATE_TEST_SUITE_P(Commit, Backups,
                         ::testing::Values(BackupCase{"AfterTheReport", true, kLightGrey},
                                           BackupCase{"WithoutReport", false, kCyan}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommitImport, SecondBackupRunReplacesTheFirstBackups) {
  Board board;
  board.WriteAreas({Area(1, "First")});
  board.fs.AddFile("C:\\RA\\FILES.RDX", "first index");
  board.AddFdbFiles(1);
  board.AddFdbFiles(2);
  board.WriteListing({kHeader, AreaLine(1, "Second")});
  ASSERT_EQ(board.Run({"USE", "/B"}), 0) << board.Screen();
  std::string ra_after_first = board.File("C:\\RA\\FILES.RA");
  std::string rdx_after_first = board.File("C:\\RA\\FILES.RDX");
  board.WriteListing({kHeader, AreaLine(1, "Third"), AreaLine(2)});

  ASSERT_EQ(board.Run({"USE", "/B"}), 0) << board.Screen();

  EXPECT_EQ(board.File("C:\\RA\\filesra.qvr"), ra_after_first);
  EXPECT_EQ(board.File("C:\\RA\\filesrdx.qvr"), rdx_after_first);
  EXPECT_EQ(rdx_after_first, Words(1));
  EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), Words(2));
  EXPECT_EQ(board.Areas().at(0).String(area::kAreaName), "Third");
}

TEST(CommitImport, BackupWithoutFilesRdxKeepsFilesRaAndLeavesOutTheRdxMessage) {
  Board board;
  std::vector<AreaRecord> old = {Area(1, "Old")};
  board.WriteAreas(old);
  board.AddFdbFiles(1);
  board.WriteListing({kHeader, AreaLine(1, "New")});

  ASSERT_EQ(board.Run({"USE", "/B"}), 0) << board.Screen();

  EXPECT_EQ(board.fs.Content("C:\\RA\\filesra.qvr"), FilesRaBytes(old));
  EXPECT_FALSE(board.Exists("C:\\RA\\filesrdx.qvr"));
  EXPECT_EQ(board.Areas().at(0).String(area::kAreaName), "New");
  EXPECT_EQ(board.fs.Content("C:\\RA\\FILES.RDX"), Words(1));
  int row = RowOf(board, kRaBackupMessage);
  ASSERT_GT(row, 0) << board.Screen();
  EXPECT_EQ(board.Screen().find("FILES.RDX has been renamed"), std::string::npos);
  for (size_t i = static_cast<size_t>(row); i < board.ScreenRows().size(); ++i) {
    EXPECT_EQ(board.ScreenRows()[i], "") << i;
  }
}

// Without a FILES.RDX, an index backup of an earlier run does not stay
// beside the new FILES.RA backup as if the two belonged together.
TEST(CommitImport, WithoutFilesRdxTheIndexBackupOfAnEarlierRunIsErased) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* ra_backup;
    const char* rdx_backup;
    std::string row;  // what the screen says of it
  };
  const Case cases[] = {
      {"/B",
       {"USE", "/B"},
       "C:\\RA\\FILESRA.QVR",
       "C:\\RA\\FILESRDX.QVR",
       "there was no FILES.RDX: FILESRDX.QVR of an earlier run has been erased"},
      {"the recent backups", {"USE"}, "C:\\RA\\FILESRA.BAK", "C:\\RA\\FILESRDX.BAK", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    std::vector<AreaRecord> old = {Area(1, "Old")};
    board.WriteAreas(old);
    board.fs.Erase("C:\\RA\\FILES.RDX");
    board.fs.AddFile(c.ra_backup, "FILES.RA of an earlier run");
    board.fs.AddFile(c.rdx_backup, "FILES.RDX of an earlier run");
    board.AddFdbFiles(1);
    board.WriteListing({kHeader, AreaLine(1, "New")});

    ASSERT_EQ(board.Run(c.args), 0) << board.Screen();

    EXPECT_EQ(board.fs.Content(c.ra_backup), FilesRaBytes(old));
    EXPECT_FALSE(board.Exists(c.rdx_backup));
    EXPECT_EQ(board.fs.Content("C:\\RA\\FILES.RDX"), Words(1));
    if (!c.row.empty()) {
      EXPECT_GT(RowOf(board, c.row), 0) << board.Screen();
    }
  }
}

// The board of one area as a run broken off between the two replacements
// leaves it: its new FILES.RDX (of two areas) in place beside `old`, the
// index of `old` in rdx.old, its new FILES.RA in files.tmp; a listing of
// area 1 renamed.
void WriteRunStoppedBetweenTheReplacements(Board& board, const std::vector<AreaRecord>& old) {
  board.WriteAreas(old);
  board.fs.AddFile("C:\\RA\\FILES.RDX", Words(2));
  board.fs.AddFile("C:\\RA\\rdx.old", Words(1));
  board.fs.AddFile("C:\\RA\\files.tmp", FilesRaBytes({Area(1, "Stopped"), Area(2, "Run")}));
  board.AddFdbFiles(1);
  board.WriteListing({kHeader, AreaLine(1, "New")});
}

// A run broken off between the two replacements left its new FILES.RDX
// beside the old FILES.RA, the index of FILES.RA in rdx.old and its new
// FILES.RA in files.tmp: the next run puts that index back, says so, and
// keeps the old pair as its backups.
TEST(CommitImport, AfterARunStoppedBetweenTheReplacementsTheBackupsAreOneBoards) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* ra_backup;
    const char* rdx_backup;
  };
  const Case cases[] = {
      {"/B", {"USE", "/B"}, "C:\\RA\\FILESRA.QVR", "C:\\RA\\FILESRDX.QVR"},
      {"the recent backups", {"USE"}, "C:\\RA\\FILESRA.BAK", "C:\\RA\\FILESRDX.BAK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    std::vector<AreaRecord> old = {Area(1, "Old")};
    WriteRunStoppedBetweenTheReplacements(board, old);

    ASSERT_EQ(board.Run(c.args), 0) << board.Screen();

    EXPECT_EQ(board.fs.Content(c.ra_backup), FilesRaBytes(old));
    EXPECT_EQ(board.fs.Content(c.rdx_backup), Words(1));
    EXPECT_EQ(board.fs.Content("C:\\RA\\FILES.RDX"), Words(1));
    EXPECT_EQ(board.Areas().at(0).String(area::kAreaName), "New");
    EXPECT_FALSE(board.Exists("C:\\RA\\rdx.old"));
    EXPECT_FALSE(board.Exists("C:\\RA\\files.tmp"));
    EXPECT_GT(
        RowOf(board,
              "- C:\\RA\\FILES.RDX is put back from C:\\RA\\rdx.old, kept by a run that stopped"),
        0)
        << board.Screen();
  }
}

// CHECK names the rdx.old such a run kept as the index the next USE or
// RENUM puts back, where it said that run erases it.
TEST(CommitImport, CheckTellsTheIndexARunStoppedBetweenTheReplacementsKept) {
  Board board;
  WriteRunStoppedBetweenTheReplacements(board, {Area(1, "Old")});

  ASSERT_EQ(board.Run({"CHECK"}), 1) << board.Screen();

  // The rows as text, without the blanks and row ends where they wrap.
  auto squeezed = [](std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text;
  };
  std::string screen = squeezed(board.Screen());
  EXPECT_NE(screen.find(squeezed("C:\\RA\\rdx.old is left by a run that stopped, it holds the "
                                 "index of FILES.RA: the next USE or RENUM puts it back as "
                                 "FILES.RDX, CHECK /F rebuilds FILES.RDX instead")),
            std::string::npos)
      << board.Screen();
  EXPECT_NE(screen.find(squeezed("C:\\RA\\files.tmp is left by a run that stopped, the next USE "
                                 "or RENUM erases it, and so does CHECK /F")),
            std::string::npos)
      << board.Screen();
}

// A run that stops before its commit, refused or by a runtime error, after
// a run broken off between the two replacements leaves files.tmp beside
// the index kept in rdx.old: the run after it still puts that index back.
TEST(CommitImport, ARunStoppedBeforeItsCommitLeavesTheKeptIndexToPutBack) {
  struct FailingIndex : FaultyFileSystem {
    using FaultyFileSystem::FaultyFileSystem;
    DosError Open(std::string_view name, OpenMode mode, FileId* id) override {
      if (EqualsIgnoringCase(FilePart(name), "FILES.RDX")) return kDosDiskReadError;
      return FaultyFileSystem::Open(name, mode, id);
    }
  };
  for (bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "runtime error");
    Board board;
    std::vector<AreaRecord> old = {Area(1, "Old")};
    WriteRunStoppedBetweenTheReplacements(board, old);
    if (refused) board.WriteListing({kHeader, "1    A line cut short"});
    {
      FailingIndex failing(board.fs);
      FileSystem& fs = refused ? static_cast<FileSystem&>(board.fs) : failing;
      ScreenConsole console;
      keldrix::Run run(console, fs, board.env, {"USE"});
      EXPECT_EQ(RunProgram(run), refused ? 1 : kDosDiskReadError);
    }
    EXPECT_EQ(board.fs.Content("C:\\RA\\FILES.RDX"), Words(2));
    EXPECT_TRUE(board.Exists("C:\\RA\\files.tmp"));
    EXPECT_TRUE(board.Exists("C:\\RA\\rdx.old"));
    board.WriteListing({kHeader, AreaLine(1, "New")});

    ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

    EXPECT_EQ(board.fs.Content("C:\\RA\\FILESRA.BAK"), FilesRaBytes(old));
    EXPECT_EQ(board.fs.Content("C:\\RA\\FILESRDX.BAK"), Words(1));
  }
}

// Once FILES.RA and FILES.RDX stand new, the old index kept aside in
// rdx.old is of no more use: where it cannot be erased, the run still ends
// as a finished one (its /B rows written), and the next run erases it.
TEST(CommitImport, AKeptIndexThatCannotBeErasedAfterTheReplacementIsLeftBehind) {
  struct KeptIndexStays : FaultyFileSystem {
    using FaultyFileSystem::FaultyFileSystem;
    DosError EraseEntry(std::string_view name) override {
      uint8_t attributes = 0;
      if (EqualsIgnoringCase(FilePart(name), "rdx.old") &&
          GetAttributes(name, &attributes) == kDosOk) {
        return kDosDiskReadError;
      }
      return FaultyFileSystem::EraseEntry(name);
    }
  };
  Board board;
  std::vector<AreaRecord> old = {Area(1, "Old")};
  board.WriteAreas(old);
  board.fs.AddFile("C:\\RA\\FILES.RDX", Words(1));
  board.AddFdbFiles(1);
  board.WriteListing({kHeader, AreaLine(1, "New")});
  {
    KeptIndexStays fs(board.fs);
    ScreenConsole console;
    keldrix::Run run(console, fs, board.env, {"USE", "/B"});
    EXPECT_EQ(RunProgram(run), 0);
    std::vector<std::string> rows = console.RowTexts();
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        "- C:\\RA\\rdx.old could not be erased, the next USE or RENUM erases it"),
              rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(),
                        "the original FILES.RDX has been renamed to FILESRDX.QVR"),
              rows.end());
  }
  EXPECT_EQ(board.Areas().at(0).String(area::kAreaName), "New");
  EXPECT_EQ(board.fs.Content("C:\\RA\\FILESRA.QVR"), FilesRaBytes(old));
  EXPECT_TRUE(board.Exists("C:\\RA\\rdx.old"));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  EXPECT_FALSE(board.Exists("C:\\RA\\rdx.old"));
  EXPECT_GT(RowOf(board, "- C:\\RA\\rdx.old has been erased"), 0) << board.Screen();
}

TEST(CommitImport, WithoutBackupAMissingFilesRdxIsCreatedAndNoBackupMade) {
  Board board;
  board.WriteAreas({Area(1, "Old")});
  board.fs.AddFile("C:\\RA\\filesra.qvr", "backup of an earlier run");
  board.AddFdbFiles(1);
  board.WriteListing({kHeader, AreaLine(1, "New")});

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  EXPECT_EQ(board.fs.Content("C:\\RA\\FILES.RDX"), Words(1));
  EXPECT_EQ(board.File("C:\\RA\\filesra.qvr"), "backup of an earlier run");
  EXPECT_FALSE(board.Exists("C:\\RA\\filesrdx.qvr"));
  EXPECT_EQ(board.Screen().find("has been renamed"), std::string::npos);
}

// The spelled names of the files in C:\RA whose names are `name` in any letters.
std::vector<std::string> SpellingsOf(const Board& board, std::string_view name) {
  std::vector<std::string> spellings;
  for (const std::string& file : board.fs.List()) {
    if (EqualsIgnoringCase(file, "C:\\RA\\" + std::string(name))) spellings.push_back(file);
  }
  return spellings;
}

TEST(CommitImport, BackupsTakeTheNamesTheScreenShowsWhateverAnEarlierBackupWasCalled) {
  for (const EarlierBackups& c : EarlierBackupSpellings()) {
    SCOPED_TRACE(c.files_ra);
    Board board;
    board.WriteAreas({Area(1, "Old")});
    board.fs.AddFile("C:\\RA\\FILES.RDX", "old index");
    if (*c.files_ra != 0) board.fs.AddFile("C:\\RA\\" + std::string(c.files_ra), "earlier");
    if (*c.files_rdx != 0) board.fs.AddFile("C:\\RA\\" + std::string(c.files_rdx), "earlier");
    board.AddFdbFiles(1);
    board.WriteListing({kHeader, AreaLine(1, "New")});

    ASSERT_EQ(board.Run({"USE", "/B"}), 0) << board.Screen();

    EXPECT_EQ(SpellingsOf(board, "filesra.qvr"), std::vector<std::string>{"C:\\RA\\FILESRA.QVR"});
    EXPECT_EQ(SpellingsOf(board, "filesrdx.qvr"), std::vector<std::string>{"C:\\RA\\FILESRDX.QVR"});
    EXPECT_EQ(board.File("C:\\RA\\FILESRA.QVR"), FilesRaBytes({Area(1, "Old")}));
    EXPECT_EQ(board.File("C:\\RA\\FILESRDX.QVR"), "old index");
    for (const std::string& file : board.fs.List()) {
      EXPECT_EQ(file.find("kx~"), std::string::npos) << file;
    }
    EXPECT_NE(RowOf(board, kRaBackupMessage), 0) << board.Screen();
  }
}

uint64_t UsedBytes(const Board& board) {
  uint64_t used = 0;
  for (const std::string& name : board.fs.List()) {
    if (auto content = board.fs.Content(name)) used += content->size();
  }
  return used;
}

// Old FILES.RA of three areas and FILES.RDX; the listing makes five new ones.
void SetUpFullDiskBoard(Board& board) {
  board.WriteAreas({Area(1, "Old one"), Area(2, "Old two"), Area(3, "Old three")});
  board.fs.AddFile("C:\\RA\\FILES.RDX", Words(3));
  for (uint16_t k = 1; k <= 5; ++k) board.AddFdbFiles(k);
  board.WriteListing({kHeader, AreaLine(1, "New one"), AreaLine(2, "New two"), AreaLine(3),
                      AreaLine(4), AreaLine(5)});
}

class FullDisk : public ::testing::TestWithParam<bool> {};

TEST_P(FullDisk, LeavesFilesRaAndFilesRdxEachWholeOldOrWholeNew) {
  std::vector<std::string> args = {"USE"};
  if (GetParam()) args.push_back("/B");
  Board reference;
  SetUpFullDiskBoard(reference);
  std::string old_ra = reference.File("C:\\RA\\FILES.RA");
  std::string old_rdx = reference.File("C:\\RA\\FILES.RDX");
  ASSERT_EQ(reference.Run(args), 0) << reference.Screen();
  std::string new_ra = reference.File("C:\\RA\\FILES.RA");
  std::string new_rdx = reference.File("C:\\RA\\FILES.RDX");
  ASSERT_NE(old_ra, new_ra);
  ASSERT_NE(old_rdx, new_rdx);

  int failures_in_commit = 0;
  bool completed = false;
  // Every write of the run is at least 10 bytes, so steps of 3 free bytes
  // make each write in turn the one that fills the disk.
  for (uint64_t free_bytes = 0; !completed && free_bytes < 20000; free_bytes += 3) {
    Board board;
    SetUpFullDiskBoard(board);
    board.fs.SetDiskSpace(UsedBytes(board) + free_bytes);

    int code = board.Run(args);

    SCOPED_TRACE("free bytes " + std::to_string(free_bytes));
    std::optional<std::string> ra = board.fs.Content("C:\\RA\\FILES.RA");
    std::optional<std::string> rdx = board.fs.Content("C:\\RA\\FILES.RDX");
    ASSERT_TRUE(ra.has_value());
    ASSERT_TRUE(rdx.has_value());
    EXPECT_TRUE(*ra == old_ra || *ra == new_ra);
    EXPECT_TRUE(*rdx == old_rdx || *rdx == new_rdx);
    if (auto backup = board.fs.Content("C:\\RA\\filesra.qvr")) {
      EXPECT_EQ(*backup, old_ra);
    }
    if (auto backup = board.fs.Content("C:\\RA\\filesrdx.qvr")) {
      EXPECT_EQ(*backup, old_rdx);
    }
    if (auto backup = board.fs.Content("C:\\RA\\FILESRA.BAK")) {
      EXPECT_EQ(*backup, old_ra);
    }
    if (auto backup = board.fs.Content("C:\\RA\\FILESRDX.BAK")) {
      EXPECT_EQ(*backup, old_rdx);
    }
    if (code == 0) {
      completed = true;
      EXPECT_EQ(*ra, new_ra);
      EXPECT_EQ(*rdx, new_rdx);
      continue;
    }
    ASSERT_EQ(code, 101);
    const std::vector<std::string>& out = board.screen().stdout_lines();
    ASSERT_GE(out.size(), 1u);
    ASSERT_LE(out.size(), 4u);
    EXPECT_EQ(out[0].rfind("Runtime error 101 at ", 0), 0u) << out[0];
    EXPECT_EQ(out[0].back(), '.');
    // A stop that leaves the new files unused says which files stand as
    // before, and erases what it wrote of the new ones, a row each.
    if (out.size() >= 2) {
      EXPECT_EQ(out[1], "- FILES.RA and FILES.RDX stand as before");
      EXPECT_EQ(*ra, old_ra);
      EXPECT_EQ(*rdx, old_rdx);
    }
    for (size_t i = 2; i < out.size(); ++i) {
      EXPECT_TRUE(out[i] == "- C:\\RA\\files.tmp has been erased" ||
                  out[i] == "- C:\\RA\\rdx.tmp has been erased")
          << out[i];
    }
    for (const char* temporary : {"C:\\RA\\files.tmp", "C:\\RA\\rdx.tmp", "C:\\RA\\rdx.old"}) {
      EXPECT_FALSE(board.Exists(temporary)) << temporary;
    }
    // The import was finished: the commit had begun.
    if (board.Screen().find(", finished..") != std::string::npos) ++failures_in_commit;
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(failures_in_commit, 0);
}

INSTANTIATE_TEST_SUITE_P(Commit, FullDisk, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "WithBackups" : "WithoutBackups");
});

// A file the commit may not replace stops it before anything is replaced:
// FILES.RA and FILES.RDX stay together, and once the sysop has made the file
// writable again the next run completes, the leftover temporaries whatever
// their mode.
TEST(CommitImport, AFileThatMayNotBeReplacedStopsTheCommitBeforeAnyReplacement) {
  // A read-only FILES.RA is refused at start-up already.
  for (const char* read_only : {"C:\\RA\\FILES.RDX"}) {
    SCOPED_TRACE(read_only);
    Board board;
    SetUpFullDiskBoard(board);
    std::string old_ra = board.File("C:\\RA\\FILES.RA");
    std::string old_rdx = board.File("C:\\RA\\FILES.RDX");
    board.fs.SetAttributes(read_only, kAttrReadOnly);

    EXPECT_EQ(board.Run({"USE"}), 5);
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), old_ra);
    EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), old_rdx);
    ASSERT_FALSE(board.screen().stdout_lines().empty());
    EXPECT_EQ(board.screen().stdout_lines()[0].rfind("Runtime error 005 at replace C:\\RA\\", 0),
              0u);
    // Nothing is cleaned up on this path; the leftovers are read-only too.
    board.fs.SetAttributes("C:\\RA\\rdx.tmp", kAttrReadOnly);
    board.fs.SetAttributes("C:\\RA\\files.tmp", kAttrReadOnly);

    board.fs.SetAttributes(read_only, kAttrArchive);
    EXPECT_EQ(board.Run({"USE"}), 0) << board.Screen();
    EXPECT_EQ(board.Areas().size(), 5u);
    EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), Words(5));
    EXPECT_FALSE(board.Exists("C:\\RA\\rdx.tmp"));
    EXPECT_FALSE(board.Exists("C:\\RA\\files.tmp"));
    EXPECT_FALSE(board.Exists("C:\\RA\\rdx.old"));
  }
}

// FILES.RDX is replaced first; when FILES.RA then fails to be replaced, the
// old FILES.RDX is put back. A USE erases the new files then, a row telling
// each; a RENUM that finishes a renumbering broken off leaves the new index
// waiting under its temporary name beside the new store, for RENUM run
// again to put both in place.
TEST(CommitImport, AFailingReplacementOfFilesRaPutsTheOldFilesRdxBack) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool renumbering;  // the journal of a renumbering broken off at its commit stands
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"USE",
       {"USE"},
       false,
       {"Runtime error 101 at rename C:\\RA\\files.tmp.",
        "- FILES.RA and FILES.RDX stand as before", "- C:\\RA\\files.tmp has been erased",
        "- C:\\RA\\rdx.tmp has been erased"}},
      {"RENUM finishing",
       {"RENUM"},
       true,
       {"Runtime error 101 at rename C:\\RA\\files.tmp.",
        "- FILES.RA and FILES.RDX stand as before"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    SetUpFullDiskBoard(board);
    std::string old_ra = board.File("C:\\RA\\FILES.RA");
    std::string old_rdx = board.File("C:\\RA\\FILES.RDX");
    const std::string new_store = FilesRaBytes({Area(1, "New one"), Area(2, "New two")});
    if (c.renumbering) {
      RenumJournal journal;
      journal.listing_name = "KELDRIX.LST";
      journal.old_numbers = {0, 2, 1};
      journal.stage = RenumStage::kCommitting;
      WriteRenumJournal(board.fs, "C:\\RA\\FDB\\KELDRIX.JNL", journal);
      board.fs.AddFile("C:\\RA\\files.tmp", new_store);
      board.fs.AddFile("C:\\RA\\rdx.tmp", Words(2));
    }
    // The first call that renames files.tmp over FILES.RA fails.
    struct FailingRename : FaultyFileSystem {
      using FaultyFileSystem::FaultyFileSystem;
      DosError Rename(std::string_view from, std::string_view to) override {
        if (EqualsIgnoringCase(FilePart(from), "files.tmp")) return kDosDiskWriteError;
        return FaultyFileSystem::Rename(from, to);
      }
    } fs(board.fs);
    {
      ScreenConsole console;
      keldrix::Run run(console, fs, board.env, c.args);
      EXPECT_EQ(RunProgram(run), kDosDiskWriteError);
      EXPECT_EQ(console.stdout_lines(), c.told);
    }
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), old_ra);
    EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), old_rdx);
    // FILES.RDX keeps the letters it is spelled in.
    const std::vector<std::string> names = board.fs.List();
    EXPECT_NE(std::find(names.begin(), names.end(), "C:\\RA\\FILES.RDX"), names.end());
    EXPECT_FALSE(board.Exists("C:\\RA\\rdx.old"));
    if (!c.renumbering) {
      EXPECT_FALSE(board.Exists("C:\\RA\\files.tmp"));
      EXPECT_FALSE(board.Exists("C:\\RA\\rdx.tmp"));
      continue;
    }
    EXPECT_EQ(board.File("C:\\RA\\rdx.tmp"), Words(2));
    EXPECT_EQ(board.File("C:\\RA\\files.tmp"), new_store);
    ASSERT_EQ(board.Run(c.args), 0) << board.Screen();
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), new_store);
    EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), Words(2));
  }
}

// A backup pair half replaced when the commit stops (the second backup
// could not be made): the backup of an earlier run that the second was to
// replace is erased and told, so that no pair stands whose two backups do
// not belong together; the first holds the board as it stands.
TEST(CommitImport, ABackupPairHalfReplacedLeavesNoOlderHalfBesideTheNew) {
  struct Case {
    std::vector<std::string> args;
    const char* first;    // made before the stop
    const char* second;   // failed, of an earlier run
    const char* failing;  // the start of the name whose rename fails
  };
  const Case cases[] = {
      {{"USE", "/B"}, "C:\\RA\\FILESRA.QVR", "C:\\RA\\FILESRDX.QVR", "FILESRDX.QVR"},
      {{"USE"}, "C:\\RA\\FILESRDX.BAK", "C:\\RA\\FILESRA.BAK", "FILESRA.BAK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    Board board;
    board.WriteAreas({Area(1, "Old one")});
    board.fs.AddFile("C:\\RA\\FILES.RDX", std::string("\x01\x00", 2));
    board.fs.AddFile(c.first, "first of an earlier run");
    board.fs.AddFile(c.second, "second of an earlier run");
    board.AddFdbFiles(1);
    board.WriteListing({kHeader, AreaLine(1, "New one")});
    const std::string first_now =
        board.File(std::string(c.first).find("RDX") != std::string::npos ? "C:\\RA\\FILES.RDX"
                                                                         : "C:\\RA\\FILES.RA");
    struct FailingRename : FaultyFileSystem {
      using FaultyFileSystem::FaultyFileSystem;
      std::string failing;
      DosError Rename(std::string_view from, std::string_view to) override {
        if (FilePart(from).rfind(failing, 0) == 0) return kDosDiskWriteError;
        return FaultyFileSystem::Rename(from, to);
      }
    } fs(board.fs);
    fs.failing = c.failing;
    {
      ScreenConsole console;
      keldrix::Run run(console, fs, board.env, c.args);
      EXPECT_EQ(RunProgram(run), kDosDiskWriteError);
      ASSERT_GE(console.stdout_lines().size(), 2u);
      EXPECT_EQ(console.stdout_lines()[1], "- FILES.RA and FILES.RDX stand as before, " +
                                               std::string(FilePart(c.second)) +
                                               " of an earlier run is erased");
    }
    EXPECT_EQ(board.File(c.first), first_now);
    EXPECT_FALSE(board.Exists(c.second));
  }
}

// Where the disk has no hard links, the backups of USE are copies, with
// the permissions of the files they copy.
TEST(CommitImport, WithoutHardLinksTheBakPairIsCopied) {
  Board board;
  board.fs.SetLinksSupported(false);
  board.WriteAreas({Area(1, "Old one")});
  board.fs.AddFile("C:\\RA\\FILES.RDX", std::string("\x01\x00", 2));
  board.fs.SetMode("C:\\RA\\FILES.RA", 0640);
  const std::string old_ra = board.File("C:\\RA\\FILES.RA");
  board.AddFdbFiles(1);
  board.WriteListing({kHeader, AreaLine(1, "New one")});

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  EXPECT_EQ(board.File("C:\\RA\\FILESRA.BAK"), old_ra);
  EXPECT_EQ(board.File("C:\\RA\\FILESRDX.BAK"), std::string("\x01\x00", 2));
  EXPECT_EQ(board.fs.Mode("C:\\RA\\FILESRA.BAK"), 0640);
  EXPECT_EQ(board.Areas()[0].String(area::kAreaName), "New one");
}

// FILES.RA that cannot be replaced (another program holds it, the disk
// fails): the backup rows of /B are not written, since nothing was renamed,
// and the stop says that both files stand as before.
TEST(CommitImport, AReplacementThatFailsSaysTheFilesStandAsBefore) {
  for (bool make_backups : {true, false}) {
    SCOPED_TRACE(make_backups);
    Board board;
    board.WriteAreas({Area(1, "Old one")});
    board.fs.AddFile("C:\\RA\\FILES.RDX", std::string("\x01\x00", 2));
    const std::string old_ra = board.File("C:\\RA\\FILES.RA");
    board.AddFdbFiles(1);
    board.WriteListing({kHeader, AreaLine(1, "New one")});
    FaultyFileSystem faulty(board.fs);
    faulty.FailRenameOf("files.tmp", kDosAccessDenied);
    ScreenConsole console;
    std::vector<std::string> args = {"USE"};
    if (make_backups) args.push_back("/B");
    keldrix::Run run(console, faulty, board.env, args);

    EXPECT_EQ(RunProgram(run), 5);

    std::string screen;
    for (const std::string& row : console.RowTexts()) screen += row + "\n";
    EXPECT_EQ(screen.find("has been renamed"), std::string::npos) << screen;
    EXPECT_EQ(console.stdout_lines(),
              (std::vector<std::string>{"Runtime error 005 at rename C:\\RA\\files.tmp.",
                                        "- FILES.RA and FILES.RDX stand as before",
                                        "- C:\\RA\\files.tmp has been erased",
                                        "- C:\\RA\\rdx.tmp has been erased"}));
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), old_ra);
    EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), std::string("\x01\x00", 2));
  }
}

// A temporary that someone made a link while the import ran (the
// RemoteAccess directory is writable by the BBS) is refused before anything
// is replaced: FILES.RA never becomes a link to what it leads to.
TEST(ReplaceBoardFiles, ATemporaryMadeALinkMeanwhileIsRefusedAndNothingIsReplaced) {
  for (const char* temp : {"C:\\RA\\files.tmp", "C:\\RA\\rdx.tmp"}) {
    SCOPED_TRACE(temp);
    MemoryFileSystem fs;
    ScreenConsole console;
    fs.AddFile("C:\\RA\\FILES.RA", "old records");
    fs.AddFile("C:\\RA\\FILES.RDX", "old index");
    fs.AddFile("C:\\RA\\files.tmp", "new records");
    fs.AddFile("C:\\RA\\rdx.tmp", "new index");
    fs.AddFile("C:\\ETC\\SHADOW", "secret");
    fs.EraseEntry(temp);
    fs.AddLink(temp, "C:\\ETC\\SHADOW");
    keldrix::Board board(console, fs);
    board.ra_path = "C:\\RA\\";
    try {
      Commit(board, true).Replace();
      ADD_FAILURE() << "not refused";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, std::string(temp) +
                                  " has been made a link to C:\\ETC\\SHADOW behind KELDRIX's "
                                  "back; remove it");
    }
    EXPECT_EQ(fs.Content("C:\\RA\\FILES.RA"), "old records");
    EXPECT_EQ(fs.Content("C:\\RA\\FILES.RDX"), "old index");
    EXPECT_EQ(fs.Content("C:\\ETC\\SHADOW"), "secret");
    for (const char* name : {"C:\\RA\\FILES.RA", "C:\\RA\\FILES.RDX"}) {
      std::string target;
      EXPECT_EQ(fs.LinkTarget(name, &target), kDosOk);
      EXPECT_EQ(target, "") << name;
    }
  }
}

}  // namespace
}  // namespace keldrix::testing
