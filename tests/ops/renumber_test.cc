#include <gtest/gtest.h>

#include <algorithm>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "formats/renum_journal.h"
#include "shell/run.h"
#include "support/board.h"
#include "support/faulty_file_system.h"
#include "support/screen_console.h"

namespace keldrix::testing {
namespace {

std::string LineOf(const AreaRecord& r) { return BuildAreaLine(r, kArchivers, false); }

// A listing line whose A# column reads `number` as typed, filled to four columns.
std::string LineNumbered(std::string_view number, const AreaRecord& r) {
  std::string typed(number);
  typed.resize(4, ' ');
  return typed + LineOf(r).substr(4);
}

std::string FdbContent(const Board& board, std::string_view kind, int n) {
  return board.fs.Content(FdbFile(kind, n)).value_or("<missing>");
}

std::vector<std::string> TempFiles(const Board& board) {
  std::vector<std::string> temps;
  for (const std::string& name : board.fs.List()) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".QVR") temps.push_back(name);
  }
  return temps;
}

// The bytes the files of the disk hold.
uint64_t UsedSpace(const MemoryFileSystem& fs) {
  uint64_t used = 0;
  for (const std::string& name : fs.List()) used += fs.Content(name).value_or("").size();
  return used;
}

struct RenumberTest : ::testing::Test {
  // FILES.RA of four records k numbered k, each with its own pattern, and
  // no Upld or Move.
  void SetUp() override {
    for (uint16_t k = 1; k <= 4; ++k) AddRecord(k);
    board.WriteAreas(records);
  }
  void AddRecord(uint16_t k) {
    AreaRecord r = PatternArea(k, static_cast<uint8_t>(40 * k));
    r.SetByte(area::kArcType, 2);
    r.SetByte(area::kDevice, 1);
    r.SetWord(area::kUploadArea, 0);
    r.SetWord(area::kMoveArea, 0);
    r.SetByte(area::kAllGroups, k % 2);
    records.push_back(r);
  }
  std::vector<std::string> Listing(std::vector<std::pair<std::string, int>> lines) {
    std::vector<std::string> text = {ListingHeaderLine()};
    for (auto& [number, source] : lines) text.push_back(LineNumbered(number, records[source - 1]));
    return text;
  }
  // The journal of a renumbering of {1, 3} to {1, 2} of KELDRIX.LST that
  // was broken off with its moves, the listing it was made from, and the
  // FDB files of area 3 still under their old number.
  void WriteBrokenOffRenumbering() {
    board.AddFdbFiles(3);
    board.WriteListing(Listing({{"1", 1}, {"3", 3}}));
    RenumJournal journal;
    journal.listing_name = "KELDRIX.LST";
    journal.old_numbers = {0, 1, 3};
    WriteRenumJournal(board.fs, "C:\\RA\\FDB\\KELDRIX.JNL", journal);
  }

  // The listing renumbered from {1, 3} and the journal of a renumbering
  // broken off while its new FILES.RA and FILES.RDX replaced the old ones;
  // answers the listing.
  std::vector<std::string> BreakOffWhileCommitting() { return BreakOffWhileCommitting(board); }
  std::vector<std::string> BreakOffWhileCommitting(Board& on) {
    std::vector<std::string> planned = Listing({{"1", 1}, {"3", 3}});
    on.WriteListing(planned);
    RenumJournal journal;
    journal.listing_name = "KELDRIX.LST";
    journal.old_numbers = {0, 1, 3};
    journal.stage = RenumStage::kCommitting;
    WriteRenumJournal(on.fs, "C:\\RA\\FDB\\KELDRIX.JNL", journal);
    return planned;
  }

  Board board;
  std::vector<AreaRecord> records;
};

TEST_F(RenumberTest, ClosesAGapMovingFdbFilesRewritingAndImportingTheListing) {
  board.AddFdbFiles(1);
  board.AddFdbFiles(3);
  board.AddFdbFiles(4);
  board.WriteListing(Listing({{"1   ", 1}, {"3   ", 3}, {"   4", 4}}));

  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();

  std::string screen = board.Screen();
  EXPECT_NE(screen.find("renaming #3 to #2\nrenaming #4 to #3\n\n- moving FDB index-files\n"
                        "- compiling a new KELDRIX.LST\n\nbuilding area #3, finished..\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("renaming #1"), std::string::npos);
  for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
    EXPECT_EQ(FdbContent(board, kind, 1), "area 1 " + std::string(kind));
    EXPECT_EQ(FdbContent(board, kind, 2), "area 3 " + std::string(kind));
    EXPECT_EQ(FdbContent(board, kind, 3), "area 4 " + std::string(kind));
    EXPECT_FALSE(board.fs.Content(FdbFile(kind, 4)));
  }
  EXPECT_TRUE(TempFiles(board).empty());
  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
  EXPECT_FALSE(board.Exists("keldrix.new"));

  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], ListingHeaderLine());
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(lines[i].substr(0, 4), std::to_string(i) + "   ") << lines[i];
  }
  EXPECT_EQ(lines[2].substr(4), LineOf(records[2]).substr(4));

  // FILES.RA is rebuilt from the rewritten listing: each line is merged with
  // the record of its old number, so every area keeps its whole record.
  std::vector<AreaRecord> after = board.Areas();
  ASSERT_EQ(after.size(), 3u);
  const int old_number[] = {1, 3, 4};
  for (int k = 1; k <= 3; ++k) {
    AreaRecord expected = records[old_number[k - 1] - 1];
    expected.SetWord(area::kAreaNum, static_cast<uint16_t>(k));
    for (size_t i = 0; i < AreaRecord::kSize; ++i) {
      EXPECT_EQ(after[k - 1].bytes[i], expected.bytes[i]) << "area " << k << ", byte " << i;
    }
  }
  EXPECT_EQ(after[1].String(area::kAreaName), records[2].String(area::kAreaName));
}

TEST_F(RenumberTest, AreasExchangingNumbersKeepTheirOwnFiles) {
  board.AddFdbFiles(1);
  board.AddFdbFiles(2);
  board.WriteListing(Listing({{"2", 2}, {"1", 1}}));

  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();

  for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
    EXPECT_EQ(FdbContent(board, kind, 1), "area 2 " + std::string(kind));
    EXPECT_EQ(FdbContent(board, kind, 2), "area 1 " + std::string(kind));
  }
  std::vector<AreaRecord> after = board.Areas();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].String(area::kAreaName), records[1].String(area::kAreaName));
  EXPECT_EQ(after[1].String(area::kAreaName), records[0].String(area::kAreaName));
}

// The renames a run makes, each with whether its target was free.
class RenameLog : public FaultyFileSystem {
 public:
  explicit RenameLog(MemoryFileSystem& inner) : FaultyFileSystem(inner), inner_(inner) {}
  DosError Rename(std::string_view from, std::string_view to) override {
    renames.push_back({std::string(from), std::string(to), !inner_.Content(std::string(to))});
    return FaultyFileSystem::Rename(from, to);
  }
  struct Entry {
    std::string from;
    std::string to;
    bool target_free;
  };
  std::vector<Entry> renames;

 private:
  MemoryFileSystem& inner_;
};

// A chain (areas 5 and 6 down by one, area 4 dropped) and a cycle (areas 3,
// 1 and 2 taking each other's numbers): each FDB file moves once, to a free
// name; only the cycle sends one file of each kind through a temporary.
TEST_F(RenumberTest, EachFdbFileMovesOnceToAFreeName) {
  for (uint16_t k = 5; k <= 6; ++k) AddRecord(k);
  board.WriteAreas(records);
  for (int n : {1, 2, 3, 5, 6}) board.AddFdbFiles(n);
  board.WriteListing(Listing({{"3", 3}, {"1", 1}, {"2", 2}, {"5", 5}, {"6", 6}}));
  RenameLog log(board.fs);
  ScreenConsole console;
  keldrix::Run run(console, log, board.env, {"RENUM"});

  int exit_code = RunProgram(run);
  std::string screen;
  for (const std::string& row : console.RowTexts()) screen += row + "\n";
  ASSERT_EQ(exit_code, 0) << screen;

  size_t fdb_renames = 0;
  for (const RenameLog::Entry& rename : log.renames) {
    if (rename.from.find("\\FDB\\") == std::string::npos) continue;
    ++fdb_renames;
    EXPECT_TRUE(rename.target_free) << rename.from << " to " << rename.to;
  }
  // 15 files, and one temporary of each kind for the cycle.
  EXPECT_EQ(fdb_renames, 18u);
  const int old_number[] = {3, 1, 2, 5, 6};
  for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
    for (int n = 1; n <= 5; ++n) {
      EXPECT_EQ(FdbContent(board, kind, n),
                "area " + std::to_string(old_number[n - 1]) + " " + std::string(kind));
    }
    EXPECT_FALSE(board.fs.Content(FdbFile(kind, 6)));
  }
  EXPECT_TRUE(TempFiles(board).empty());
  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
  EXPECT_NE(screen.find("renaming #5 to #4\nrenaming #6 to #5\nrenaming #3 to #1\n"
                        "renaming #2 to #3\nrenaming #1 to #2\n\n- moving FDB index-files"),
            std::string::npos)
      << screen;
}

TEST_F(RenumberTest, NothingToRenumberLeavesEverythingAlone) {
  struct Case {
    const char* what;
    std::optional<std::vector<std::string>> listing;  // nothing: an empty file
    // The row that says why nothing was done.
    std::string row;
  };
  // A listing without an area line would empty FILES.RA: it is refused.
  const std::string no_area = "\xFE Error: KELDRIX.LST holds no area line!\n";
  std::vector<Case> cases = {
      {"consecutive", Listing({{"1", 1}, {"   2", 2}, {"0003", 3}}),
       "There's nothing to renumber..\n"},
      {"only a header", std::vector<std::string>{ListingHeaderLine()}, no_area},
      {"empty file", std::nullopt, no_area},
  };
  for (const Case& c : cases) {
    Board fresh;
    fresh.WriteAreas(records);
    fresh.AddFdbFiles(2);
    if (c.listing) {
      fresh.WriteListing(*c.listing);
    } else {
      fresh.fs.AddFile("KELDRIX.LST", "");
    }
    std::string listing_before = fresh.File("KELDRIX.LST");
    std::vector<std::string> files_before = fresh.fs.List();

    EXPECT_EQ(fresh.Run({"RENUM"}), c.row == no_area ? 1 : 0) << c.what;

    EXPECT_NE(fresh.Screen().find(c.row), std::string::npos) << c.what << fresh.Screen();
    EXPECT_EQ(fresh.Screen().find("building area"), std::string::npos) << c.what;
    EXPECT_EQ(fresh.File("KELDRIX.LST"), listing_before) << c.what;
    EXPECT_EQ(fresh.File("C:\\RA\\FILES.RA"), FilesRaBytes(records)) << c.what;
    EXPECT_EQ(fresh.fs.List(), files_before) << c.what;
  }
}

TEST_F(RenumberTest, ABadNumberOnTheLastLineMovesNothing) {
  board.AddFdbFiles(3);
  std::vector<std::string> listing = Listing({{"3", 3}, {"4", 4}});
  listing.push_back("");
  board.WriteListing(listing);
  std::vector<std::string> files_before = board.fs.List();

  EXPECT_EQ(board.Run({"RENUM"}), 1);

  EXPECT_NE(board.Screen().find("Error: the supplied file is incorrect and unusable!\n"
                                "  line 4, A# (columns 1-4): the line is empty"),
            std::string::npos)
      << board.Screen();
  EXPECT_EQ(board.Screen().find("renaming"), std::string::npos);
  EXPECT_EQ(board.fs.List(), files_before);
  EXPECT_EQ(FdbContent(board, "HDR", 3), "area 3 HDR");
}

TEST_F(RenumberTest, ALineTheImportWouldRefuseIsNamedAndMovesNothing) {
  board.AddFdbFiles(3);
  std::vector<std::string> listing = Listing({{"3", 3}, {"4", 4}});
  listing[2][95] = '|';
  board.WriteListing(listing);
  std::vector<std::string> files_before = board.fs.List();

  EXPECT_EQ(board.Run({"RENUM"}), 1);

  EXPECT_NE(board.Screen().find("Error: Area 4 is not correctly cfg'd!\n"
                                "  line 3, column 96: a '|' where a blank belongs"),
            std::string::npos)
      << board.Screen();
  EXPECT_EQ(board.fs.List(), files_before);
}

TEST_F(RenumberTest, AListingWithoutItsHeaderMovesNothing) {
  board.AddFdbFiles(3);
  std::vector<std::string> listing = Listing({{"3", 3}, {"4", 4}});
  listing.erase(listing.begin());
  board.WriteListing(listing);
  std::vector<std::string> files_before = board.fs.List();

  EXPECT_EQ(board.Run({"RENUM"}), 1);

  EXPECT_NE(board.Screen().find("Error: KELDRIX.LST lacks its header line!\n"
                                "  line 1: the line of area 3 stands where the header belongs"),
            std::string::npos)
      << board.Screen();
  EXPECT_EQ(board.fs.List(), files_before);
}

TEST_F(RenumberTest, NumbersCountByValueWhateverTheirBlanksAndZeros) {
  for (const char* typed : {"0007", "7   ", "   7"}) {
    Board fresh;
    fresh.WriteAreas(records);
    fresh.AddFdbFiles(7);
    fresh.WriteListing(Listing({{typed, 1}}));

    ASSERT_EQ(fresh.Run({"RENUM"}), 0) << typed << "\n" << fresh.Screen();

    EXPECT_NE(fresh.Screen().find("renaming #7 to #1\n"), std::string::npos) << typed;
    EXPECT_EQ(FdbContent(fresh, "TXT", 1), "area 7 TXT") << typed;
    EXPECT_FALSE(fresh.fs.Content(FdbFile("TXT", 7))) << typed;
  }
}

TEST_F(RenumberTest, RefusesTheWorkFileAsListing) {
  board.AddFdbFiles(3);
  board.WriteListing(Listing({{"3", 3}}), "Keldrix.New");
  std::vector<std::string> files_before = board.fs.List();

  EXPECT_EQ(board.Run({"RENUM", "KELDRIX.NEW"}), 1);

  EXPECT_NE(board.Screen().find("is the work file of RENUM"), std::string::npos) << board.Screen();
  EXPECT_EQ(board.fs.List(), files_before);
}

TEST_F(RenumberTest, StrayTemporariesAreNeverErased) {
  board.AddFdbFiles(3);
  board.fs.AddFile("C:\\RA\\FDB\\IDX\\FDB9.QVR", "only copy");
  board.WriteListing(Listing({{"3", 3}}));

  EXPECT_EQ(board.Run({"RENUM"}), 1);

  EXPECT_NE(board.Screen().find("C:\\RA\\FDB\\IDX\\FDB9.QVR is left from a renumbering"),
            std::string::npos)
      << board.Screen();
  EXPECT_EQ(board.File("C:\\RA\\FDB\\IDX\\FDB9.QVR"), "only copy");
  EXPECT_EQ(FdbContent(board, "IDX", 3), "area 3 IDX");
}

TEST_F(RenumberTest, RefusesToOverwriteFdbFilesOfAnAreaWithoutALine) {
  board.AddFdbFiles(2);
  board.AddFdbFiles(3);
  board.WriteListing(Listing({{"1", 1}, {"3", 3}}));

  EXPECT_EQ(board.Run({"RENUM"}), 1);

  EXPECT_NE(board.Screen().find("C:\\RA\\FDB\\HDR\\FDB2.HDR belongs to no line"), std::string::npos)
      << board.Screen();
  EXPECT_EQ(FdbContent(board, "HDR", 2), "area 2 HDR");
  EXPECT_EQ(FdbContent(board, "HDR", 3), "area 3 HDR");
}

TEST_F(RenumberTest, UseRefusesWhileARenumberingIsPending) {
  // Also when CONFIG.RA names the file base without its final backslash.
  for (const char* base : {"C:\\RA\\FDB\\", "C:\\RA\\FDB"}) {
    BoardConfig config;
    config.file_base_path = base;
    board.WriteConfig(config);
    // A renumbering of area 3 to 2 that was broken off with its moves.
    board.WriteListing(Listing({{"1", 1}, {"3", 3}}));
    RenumJournal journal;
    journal.listing_name = "KELDRIX.LST";
    journal.old_numbers = {0, 1, 3};
    WriteRenumJournal(board.fs, "C:\\RA\\FDB\\KELDRIX.JNL", journal);
    board.WriteListing(Listing({{"1", 1}}));

    EXPECT_EQ(board.Run({"USE"}), 1) << base;

    EXPECT_NE(board.Screen().find("run RENUM again"), std::string::npos) << board.Screen();
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), FilesRaBytes(records)) << base;
  }
}

std::string ListingText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST_F(RenumberTest, AnImportRefusedAfterTheMovesUndoesThemAndPutsTheListingBack) {
  board.AddFdbFiles(3);
  board.AddFdbFiles(4);
  // Area 4 moves to 2 and has a path, with Dev 0, whose directory cannot
  // be made once the moves are done: the disk has no room left for it.
  AreaRecord broken = records[3];
  broken.SetByte(area::kDevice, 0);
  broken.SetString(area::kFilePath, "C:\\NOWHERE\\FILES\\");
  board.fs.AddDirectory("C:\\NOWHERE");
  std::vector<std::string> listing = {ListingHeaderLine(), LineNumbered("1", records[0]),
                                      LineNumbered("3", records[2]), LineNumbered("4", broken)};
  board.WriteListing(listing);
  // Area 1 has no FDB files: the import creates them at 1, and the undo erases them.
  std::vector<std::string> files_before = board.fs.List();
  std::string listing_before = board.File("KELDRIX.LST");
  FaultyFileSystem faulty(board.fs);
  faulty.FailMakeDirectoryOf("C:\\NOWHERE\\FILES", kDosDiskWriteError);

  EXPECT_EQ(board.Run(faulty, {"RENUM"}), 1);

  std::vector<std::string> rows = board.ScreenRows();
  std::string screen = board.Screen();
  EXPECT_NE(screen.find("renaming #3 to #2\nrenaming #4 to #3\n"), std::string::npos) << screen;
  // The row that says where the fault is comes first, then the outcome.
  EXPECT_NE(screen.find("Error: Error while creating C:\\NOWHERE\\FILES\n  line 4, "),
            std::string::npos)
      << screen;
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[rows.size() - 2],
            "  - nothing has been changed, the FDB files and the listing are as before")
      << screen;
  EXPECT_EQ(rows.back(), "");
  EXPECT_EQ(board.fs.List(), files_before);
  EXPECT_EQ(board.File("KELDRIX.LST"), listing_before);
  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), FilesRaBytes(records));
  for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
    EXPECT_EQ(FdbContent(board, kind, 3), "area 3 " + std::string(kind));
    EXPECT_EQ(FdbContent(board, kind, 4), "area 4 " + std::string(kind));
  }
}

TEST_F(RenumberTest, FinishingWorksFromTheJournalsListingAndKeepsAnEditedOneAsBak) {
  WriteBrokenOffRenumbering();
  // The run that wrote the journal was killed; the sysop then edited the listing.
  std::vector<std::string> edited = Listing({{"1", 1}, {"3", 3}, {"4", 4}});
  board.WriteListing(edited);

  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();

  std::string screen = board.Screen();
  EXPECT_NE(screen.find("- finishing the renumbering of KELDRIX.LST that was broken off\n"
                        "renaming #3 to #2\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("- compiling a new KELDRIX.LST\n"
                        "- KELDRIX.LST had been changed, it is kept as KELDRIX.BAK\n\n"
                        "building area #2, finished.."),
            std::string::npos)
      << screen;
  EXPECT_EQ(board.File("KELDRIX.BAK"), ListingText(edited));
  EXPECT_EQ(board.ListingLines(), Listing({{"1", 1}, {"2", 3}}));
  std::vector<AreaRecord> after = board.Areas();
  ASSERT_EQ(after.size(), 2u);
  AreaRecord expected = records[2];
  expected.SetWord(area::kAreaNum, 2);
  EXPECT_EQ(after[1].bytes, expected.bytes);
  EXPECT_EQ(FdbContent(board, "HDR", 2), "area 3 HDR");
  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
}

// The preview says what the run does: it finishes the renumbering of the
// journal, and keeps the listing as edited since as KELDRIX.BAK.
TEST_F(RenumberTest, ThePreviewSaysABrokenOffRenumberingIsToBeFinished) {
  WriteBrokenOffRenumbering();
  board.WriteListing(Listing({{"1", 1}, {"3", 3}, {"4", 4}}));

  ASSERT_EQ(board.Run({"RENUM", "/P"}), 0) << board.Screen();

  std::string screen = board.Screen();
  EXPECT_NE(screen.find("- a preview: nothing is written\n"
                        "- the renumbering of KELDRIX.LST that was broken off is to be finished\n"
                        "area 2 Area 3 of the pattern: A# 3 -> 2\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\nKELDRIX.BAK to make\n"), std::string::npos) << screen;
  EXPECT_TRUE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
  // Nor does a preview of a renumbering of its own say it.
  ASSERT_EQ(board.fs.Erase("C:\\RA\\FDB\\KELDRIX.JNL"), kDosOk);
  ASSERT_EQ(board.Run({"RENUM", "/P"}), 0) << board.Screen();
  EXPECT_EQ(board.Screen().find("broken off"), std::string::npos) << board.Screen();
}

TEST_F(RenumberTest, FinishingARemovedListingWritesTheRenumberedOneWithoutBak) {
  WriteBrokenOffRenumbering();
  ASSERT_EQ(board.fs.Erase("KELDRIX.LST"), kDosOk);

  ASSERT_EQ(board.Run({"RENUM", "OTHER.LST"}), 0) << board.Screen();

  EXPECT_EQ(board.ListingLines(), Listing({{"1", 1}, {"2", 3}}));
  EXPECT_FALSE(board.Exists("KELDRIX.BAK"));
  EXPECT_FALSE(board.Exists("OTHER.LST"));
  EXPECT_EQ(board.Areas().size(), 2u);
}

// The bytes of the journal of renumbering {1, 3} to {1, 2} in `stage`.
std::string JournalBytes(Board& board, RenumStage stage) {
  RenumJournal journal;
  journal.listing_name = "KELDRIX.LST";
  journal.old_numbers = {0, 1, 3};
  journal.stage = stage;
  WriteRenumJournal(board.fs, "C:\\RA\\FDB\\KELDRIX.JNL", journal);
  return board.File("C:\\RA\\FDB\\KELDRIX.JNL");
}

// A journal of version 2, as an earlier KELDRIX wrote it, of the plan
// `old_numbers` (by line) of `listing`, in `stage`.
std::string Version2Journal(char stage, const std::vector<int>& old_numbers,
                            const std::string& listing) {
  std::string journal = "KELDRIX RENUM JOURNAL 2\r\n" + std::string(1, stage) +
                        "\r\nKELDRIX.LST\r\n" + std::to_string(old_numbers.size()) + "\r\n";
  for (int n : old_numbers) journal += std::to_string(n) + "\r\n";
  return journal + "LISTING " + std::to_string(listing.size()) + "\r\n" + listing;
}

// A renumbering of areas 3 and 4 to 2 and 3 broken off under an earlier
// KELDRIX, whose journal sent every file through a temporary named by its
// new number, is finished as it began (or undone, then renumbered afresh).
TEST_F(RenumberTest, AJournalOfAnEarlierVersionIsFinished) {
  struct Case {
    const char* what;
    char stage;
    // The renames the earlier run had made.
    std::vector<std::pair<std::string, std::string>> made;
  };
  auto each_kind = [](int from, const char* from_ext, int to, const char* to_ext) {
    std::vector<std::pair<std::string, std::string>> renames;
    for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
      std::string_view from_extension = from_ext ? std::string_view(from_ext) : kind;
      std::string_view to_extension = to_ext ? std::string_view(to_ext) : kind;
      renames.push_back({FdbFile(kind, from, from_extension), FdbFile(kind, to, to_extension)});
    }
    return renames;
  };
  auto joined = [](std::vector<std::pair<std::string, std::string>> a,
                   const std::vector<std::pair<std::string, std::string>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"moving, area 3 at its temporary", 'M', each_kind(3, nullptr, 2, "QVR")},
      {"restoring, area 4 still at its temporary", 'R',
       joined(joined(each_kind(3, nullptr, 2, "QVR"), each_kind(4, nullptr, 3, "QVR")),
              each_kind(2, "QVR", 2, nullptr))},
      {"undoing, area 3 on its way back", 'U',
       joined(joined(each_kind(3, nullptr, 2, nullptr), each_kind(4, nullptr, 3, nullptr)),
              each_kind(2, nullptr, 3, "QVR"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board old_run;
    old_run.WriteAreas(records);
    for (int n : {1, 3, 4}) old_run.AddFdbFiles(n);
    std::vector<std::string> planned = Listing({{"1", 1}, {"3", 3}, {"4", 4}});
    old_run.WriteListing(planned);
    std::string listing = old_run.File("KELDRIX.LST");
    old_run.fs.AddFile("C:\\RA\\FDB\\KELDRIX.JNL", Version2Journal(c.stage, {1, 3, 4}, listing));
    for (const auto& [from, to] : c.made) ASSERT_EQ(old_run.fs.Rename(from, to), kDosOk) << from;
    if (c.stage == 'U') old_run.WriteListing(Listing({{"1", 1}, {"2", 3}, {"3", 4}}));

    ASSERT_EQ(old_run.Run({"RENUM"}), 0) << old_run.Screen();

    std::string screen = old_run.Screen();
    EXPECT_NE(screen.find("- finishing the renumbering of KELDRIX.LST that was broken off\n"),
              std::string::npos)
        << screen;
    if (c.stage == 'U') {
      EXPECT_NE(screen.find("- it has been undone, the FDB files and the listing are as before"),
                std::string::npos)
          << screen;
    }
    const int old_number[] = {1, 3, 4};
    for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
      for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(FdbContent(old_run, kind, n),
                  "area " + std::to_string(old_number[n - 1]) + " " + std::string(kind));
      }
      EXPECT_FALSE(old_run.Exists(FdbFile(kind, 4)));
    }
    EXPECT_TRUE(TempFiles(old_run).empty());
    EXPECT_FALSE(old_run.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
    EXPECT_EQ(old_run.ListingLines(), Listing({{"1", 1}, {"2", 3}, {"3", 4}}));
    std::vector<AreaRecord> after = old_run.Areas();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[2].String(area::kAreaName), records[3].String(area::kAreaName));
  }
}

// The journal of an earlier version is written anew once its moves are
// finished; should that fail, it stays as it was, whole, and the next RENUM
// finishes the renumbering.
TEST_F(RenumberTest, AJournalOfAnEarlierVersionThatCannotBeWrittenAnewStays) {
  for (int n : {1, 3, 4}) board.AddFdbFiles(n);
  board.WriteListing(Listing({{"1", 1}, {"3", 3}, {"4", 4}}));
  const std::string journal = Version2Journal('M', {1, 3, 4}, board.File("KELDRIX.LST"));
  board.fs.AddFile("C:\\RA\\FDB\\KELDRIX.JNL", journal);
  {
    FaultyFileSystem faulty(board.fs);
    faulty.FailRenameOf("KELDRIX.JNL.kx~", kDosAccessDenied);
    ScreenConsole console;
    keldrix::Run run(console, faulty, board.env, {"RENUM"});

    EXPECT_EQ(RunProgram(run), 5);

    ASSERT_EQ(console.stdout_lines().size(), 2u);
    EXPECT_EQ(console.stdout_lines()[0],
              "Runtime error 005 at rename C:\\RA\\FDB\\KELDRIX.JNL.kx~.");
    EXPECT_EQ(console.stdout_lines()[1],
              "- the renumbering could not be undone, run RENUM again to finish it");
  }
  // Its moves made, it stands in the stage that gives the temporaries their names.
  EXPECT_EQ(board.File("C:\\RA\\FDB\\KELDRIX.JNL"),
            journal.substr(0, 25) + "R" + journal.substr(26));
  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL.kx~"));

  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();

  EXPECT_EQ(FdbContent(board, "TXT", 2), "area 3 TXT");
  EXPECT_EQ(FdbContent(board, "TXT", 3), "area 4 TXT");
  EXPECT_FALSE(board.Exists(FdbFile("TXT", 4)));
  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
  EXPECT_EQ(board.ListingLines(), Listing({{"1", 1}, {"2", 3}, {"3", 4}}));
}

TEST_F(RenumberTest, AJournalCutShortWhileBeingWrittenIsDiscardedAndTheRunPlansAfresh) {
  board.WriteListing(Listing({{"1", 1}, {"3", 3}}));
  const std::string whole = JournalBytes(board, RenumStage::kMoving);
  const size_t title_end = whole.find("\r\n") + 2;
  const size_t count_line = whole.find("\r\n2\r\n") + 2;
  for (size_t size :
       {size_t{0}, size_t{7}, title_end, title_end + 1, title_end + 2, count_line, count_line + 1,
        whole.find("LISTING") + 4, whole.find("LISTING") + 9, whole.size() - 1}) {
    SCOPED_TRACE(size);
    board.fs.AddFile("C:\\RA\\FDB\\KELDRIX.JNL", whole.substr(0, size));
    board.WriteAreas(records);
    board.WriteListing(Listing({{"1", 1}, {"3", 3}}));
    for (int n : {1, 2, 3}) {
      for (std::string_view kind : {"HDR", "IDX", "TXT"}) board.fs.Erase(FdbFile(kind, n));
    }
    board.AddFdbFiles(3);

    ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();

    EXPECT_EQ(board.Screen().find("finishing the renumbering"), std::string::npos);
    EXPECT_NE(board.Screen().find("- C:\\RA\\FDB\\KELDRIX.JNL records no move of a renumbering, "
                                  "it has been discarded\n"),
              std::string::npos)
        << board.Screen();
    EXPECT_EQ(FdbContent(board, "HDR", 2), "area 3 HDR");
    EXPECT_FALSE(board.Exists(FdbFile("HDR", 3)));
    EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
  }
}

// A journal cut short while it was written, or one whose plan moves no FDB
// file (every renumbered line a new area), stands for no renumbering: USE
// discards it, says so, and imports.
TEST_F(RenumberTest, UseDiscardsAJournalThatRecordsNoMove) {
  board.WriteListing(Listing({{"1", 1}, {"3", 3}}));
  const std::string cut_short = JournalBytes(board, RenumStage::kMoving);
  RenumJournal only_new;
  only_new.listing_name = "KELDRIX.LST";
  only_new.old_numbers = {0, 1, 0};
  WriteRenumJournal(board.fs, "C:\\RA\\FDB\\KELDRIX.JNL", only_new);
  const std::string no_moves = board.File("C:\\RA\\FDB\\KELDRIX.JNL");
  for (const std::string& journal : {std::string(), cut_short.substr(0, 30),
                                     cut_short.substr(0, cut_short.size() - 1), no_moves}) {
    SCOPED_TRACE(journal.size());
    board.fs.AddFile("C:\\RA\\FDB\\KELDRIX.JNL", journal);
    board.WriteAreas(records);
    board.WriteListing(Listing({{"1", 1}, {"2", 2}}));

    ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

    EXPECT_NE(board.Screen().find("- C:\\RA\\FDB\\KELDRIX.JNL records no move of a renumbering, "
                                  "it has been discarded\n"),
              std::string::npos)
        << board.Screen();
    EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
    EXPECT_EQ(board.Areas().size(), 2u);
  }
}

// A full disk while the journal is written stops RENUM before its first
// move, says that nothing has changed, and no journal is left to block
// the next USE.
TEST_F(RenumberTest, AFullDiskAtTheJournalLeavesNoJournal) {
  board.AddFdbFiles(3);
  board.WriteListing(Listing({{"1", 1}, {"3", 3}}));
  auto before = DiskState(board.fs);
  board.fs.SetDiskSpace(UsedSpace(board.fs) + 40);

  EXPECT_EQ(board.Run({"RENUM"}), 101) << board.Screen();

  ASSERT_FALSE(board.screen().stdout_lines().empty());
  EXPECT_EQ(board.screen().stdout_lines()[0].rfind(
                "Runtime error 101 at write C:\\RA\\FDB\\KELDRIX.JNL", 0),
            0u)
      << board.screen().stdout_lines()[0];
  EXPECT_EQ(board.screen().stdout_lines().back(),
            "- nothing has been changed, the FDB files and the listing are as before")
      << board.Screen();
  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
  EXPECT_EQ(DiskState(board.fs), before);
  board.fs.SetDiskSpace(UINT64_MAX);
  EXPECT_EQ(board.Run({"USE"}), 0) << board.Screen();
  EXPECT_EQ(board.Screen().find("broken off"), std::string::npos) << board.Screen();
}

// A disk that fills up anywhere in RENUM, and in RENUM /B, whose copies of
// FILES.RA and FILES.RDX need room after the listing was replaced: the run
// renumbers, or it stops with the board as before and no journal. Putting
// the moves back needs no room, nor does a listing that was not yet
// replaced; the new store is given up before a replaced one is written back.
TEST_F(RenumberTest, AFullDiskAnywhereLeavesTheBoardAsBefore) {
  const std::vector<std::vector<std::string>> commands = {{"RENUM"}, {"RENUM", "/B"}};
  for (const std::vector<std::string>& command : commands) {
    bool renumbered = false;
    for (uint64_t room = 0; !renumbered && room < 40000; room += 16) {
      SCOPED_TRACE(command.back() + " with room " + std::to_string(room));
      Board full;
      full.WriteAreas(records);
      full.AddFdbFiles(3);
      full.AddFdbFiles(4);
      full.WriteListing(Listing({{"1", 1}, {"2", 2}, {"4", 4}, {"3", 3}}));
      auto before = DiskState(full.fs);
      full.fs.SetDiskSpace(UsedSpace(full.fs) + room);

      int code = full.Run(command);
      renumbered = code == 0;
      if (renumbered) break;
      ASSERT_EQ(code, 101) << full.Screen();
      // The backups of FILES.RA and FILES.RDX hold them as they stand.
      for (const char* name : {"C:\\RA\\FILESRA.BAK", "C:\\RA\\FILESRDX.BAK"}) {
        if (full.Exists(name)) full.fs.Erase(name);
      }
      ASSERT_EQ(DiskState(full.fs), before) << full.Screen();
    }
    EXPECT_TRUE(renumbered);
  }
}

// An I/O fault after the first move (the BBS opened a file meanwhile, a
// disk error): wherever it comes, the moves are undone, the board stands as
// before with no journal, and the stop names the file.
TEST_F(RenumberTest, AnIoFaultAfterTheMovesUndoesThem) {
  struct Case {
    const char* rename_fails;  // the end of the name whose rename fails
    const char* stopped_at;
  };
  const Case cases[] = {
      {"TXT\\FDB3.TXT", "rename C:\\RA\\FDB\\TXT\\FDB3.TXT"},
      {"IDX\\FDB2.QVR", "rename C:\\RA\\FDB\\IDX\\FDB2.QVR"},
      {"keldrix.new", "rename keldrix.new"},
      {"files.tmp", "rename C:\\RA\\files.tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rename_fails);
    board.AddFdbFiles(2);
    board.AddFdbFiles(3);
    board.fs.AddFile("C:\\RA\\FILES.RDX", std::string("\x01\x00\x02\x00", 4));
    board.WriteListing(Listing({{"1", 1}, {"3", 3}, {"2", 2}}));
    auto before = DiskState(board.fs);
    FaultyFileSystem faulty(board.fs);
    faulty.FailRenameOf(c.rename_fails, kDosAccessDenied);
    ScreenConsole console;
    keldrix::Run run(console, faulty, board.env, {"RENUM"});

    EXPECT_EQ(RunProgram(run), 5);
    // The backups of FILES.RA and FILES.RDX hold them as they stand.
    for (const char* name : {"C:\\RA\\FILESRA.BAK", "C:\\RA\\FILESRDX.BAK"}) {
      if (board.Exists(name)) board.fs.Erase(name);
    }

    ASSERT_EQ(console.stdout_lines().size(), 2u);
    EXPECT_EQ(console.stdout_lines()[0], "Runtime error 005 at " + std::string(c.stopped_at) + ".");
    EXPECT_EQ(console.stdout_lines()[1],
              "- nothing has been changed, the FDB files and the listing are as before");
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

TEST_F(RenumberTest, AJournalNeitherWholeNorCutShortWhileBeingWrittenStopsRenumAndUse) {
  board.WriteListing(Listing({{"1", 1}, {"3", 3}}));
  const std::string moving = JournalBytes(board, RenumStage::kMoving);
  const std::string restoring = JournalBytes(board, RenumStage::kRestoring);
  std::string bad_count = moving;
  bad_count[bad_count.find("\r\n2\r\n") + 2] = 'x';
  std::string bad_title = moving;
  bad_title[3] = 'x';
  std::string bad_stage = moving;
  bad_stage[moving.find("\r\n") + 2] = 'Q';
  struct Case {
    const char* name;
    std::string journal;
  };
  const Case cases[] = {
      {"garbage", "garbage"},
      {"an older title", "KELDRIX RENUM JOURNAL\r\n"},
      {"a damaged title", bad_title},
      {"an unknown stage", bad_stage},
      {"a damaged count", bad_count},
      {"bytes behind the listing", moving + "x"},
      // The FDB temporaries had been renamed: a fresh plan would move them again.
      {"cut short after the moves", restoring.substr(0, restoring.size() - 5)},
      {"cut short after the moves, in its header", restoring.substr(0, 30)},
  };
  for (const Case& c : cases) {
    for (const char* command : {"RENUM", "USE"}) {
      SCOPED_TRACE(std::string(c.name) + " " + command);
      board.fs.AddFile("C:\\RA\\FDB\\KELDRIX.JNL", c.journal);
      board.AddFdbFiles(3);
      auto before = DiskState(board.fs);

      EXPECT_EQ(board.Run({command}), 1) << board.Screen();

      std::vector<std::string> rows = board.ScreenRows();
      auto error = std::find(rows.begin(), rows.end(),
                             ErrorRow("C:\\RA\\FDB\\KELDRIX.JNL is no whole journal of RENUM!"));
      ASSERT_NE(error, rows.end()) << board.Screen();
      ASSERT_NE(error + 1, rows.end());
      EXPECT_NE((error + 1)->find("the FDB files may be half renumbered"), std::string::npos)
          << board.Screen();
      EXPECT_EQ(DiskState(board.fs), before);
    }
  }
}

TEST_F(RenumberTest, BrokenOffWhileReplacingFilesRaOnlyFinishesTheReplacement) {
  std::vector<std::string> planned = BreakOffWhileCommitting();
  // FILES.RA has been replaced already; FILES.RDX has not.
  board.WriteAreas({records[0], records[2]});
  board.fs.AddFile("C:\\RA\\rdx.tmp", std::string("\x01\x00\x02\x00", 4));

  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();

  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), FilesRaBytes({records[0], records[2]}));
  EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), std::string("\x01\x00\x02\x00", 4));
  EXPECT_FALSE(board.Exists("C:\\RA\\rdx.tmp"));
  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
  EXPECT_EQ(board.ListingLines(), planned);
}

// A renumbering broken off once the new FILES.RDX stood, the old one kept
// aside as "rdx.old" for as long as FILES.RA may fail to be replaced: RENUM
// run again ends the replacement, and the old index goes with the journal.
TEST_F(RenumberTest, FinishingTheReplacementLeavesNoOldIndexBehind) {
  const std::string new_ra = FilesRaBytes({records[0], records[2]});
  const std::string new_rdx("\x01\x00\x02\x00", 4);
  for (bool ra_replaced : {true, false}) {
    SCOPED_TRACE(ra_replaced ? "FILES.RA replaced" : "files.tmp still to replace FILES.RA");
    Board fresh;
    fresh.WriteAreas(ra_replaced ? std::vector<AreaRecord>{records[0], records[2]} : records);
    if (!ra_replaced) fresh.fs.AddFile("C:\\RA\\files.tmp", new_ra);
    fresh.fs.AddFile("C:\\RA\\FILES.RDX", new_rdx);
    fresh.fs.AddFile("C:\\RA\\rdx.old", std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8));
    const std::vector<std::string> planned = BreakOffWhileCommitting(fresh);

    ASSERT_EQ(fresh.Run({"RENUM"}), 0) << fresh.Screen();

    EXPECT_EQ(fresh.File("C:\\RA\\FILES.RA"), new_ra);
    EXPECT_EQ(fresh.File("C:\\RA\\FILES.RDX"), new_rdx);
    EXPECT_FALSE(fresh.Exists("C:\\RA\\files.tmp"));
    EXPECT_FALSE(fresh.Exists("C:\\RA\\rdx.old"));
    EXPECT_FALSE(fresh.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
    EXPECT_EQ(fresh.ListingLines(), planned);
  }
}

// The preview of a replacement broken off tells each area against the
// record of its old number, as the journal holds them, as the preview of
// the renumbering did before it was broken off, and the new files that
// wait as moved into their places.
TEST_F(RenumberTest, ThePreviewOfABrokenOffReplacementTellsEachAreaByItsOldNumber) {
  BreakOffWhileCommitting();
  AreaRecord renumbered = records[2];
  renumbered.SetWord(area::kAreaNum, 2);
  board.fs.AddFile("C:\\RA\\files.tmp", FilesRaBytes({records[0], renumbered}));
  board.fs.AddFile("C:\\RA\\rdx.tmp", std::string("\x01\x00\x02\x00", 4));

  ASSERT_EQ(board.Run({"RENUM", "/P"}), 0) << board.Screen();

  std::string screen = board.Screen();
  EXPECT_NE(screen.find("- the renumbering of KELDRIX.LST that was broken off is to be finished\n"
                        "area 2 Area 3 of the pattern: A# 3 -> 2\n"
                        "area 2 Area 2 of the pattern: dropped\n"
                        "area 4 Area 4 of the pattern: dropped\n"),
            std::string::npos)
      << screen;
  // The new FILES.RA and FILES.RDX that wait are moved into their places, not erased.
  EXPECT_NE(screen.find("\nC:\\RA\\files.tmp -> C:\\RA\\FILES.RA\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nC:\\RA\\rdx.tmp -> C:\\RA\\FILES.RDX\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("files.tmp to erase"), std::string::npos) << screen;
  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();
  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), FilesRaBytes({records[0], renumbered}));
}

// A renumbering broken off between the two replacements, the new FILES.RDX
// in place and the old one kept aside as "rdx.old": RENUM run again keeps
// the old pair as its backups (not the new FILES.RDX beside the old
// FILES.RA) and ends as a finished renumbering does.
TEST_F(RenumberTest, FinishingTheReplacementKeepsTheOldPairAsBackups) {
  struct Case {
    std::vector<std::string> args;
    const char* ra_backup;
    const char* rdx_backup;
  };
  const Case cases[] = {
      {{"RENUM"}, "C:\\RA\\FILESRA.BAK", "C:\\RA\\FILESRDX.BAK"},
      {{"RENUM", "/B"}, "C:\\RA\\FILESRA.QVR", "C:\\RA\\FILESRDX.QVR"},
  };
  const std::string old_rdx("\x01\x00\x02\x00\x03\x00\x04\x00", 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ra_backup);
    Board fresh;
    fresh.WriteAreas(records);
    const std::string old_ra = fresh.File("C:\\RA\\FILES.RA");
    fresh.fs.AddFile("C:\\RA\\files.tmp", FilesRaBytes({records[0], records[2]}));
    fresh.fs.AddFile("C:\\RA\\FILES.RDX", std::string("\x01\x00\x02\x00", 4));
    fresh.fs.AddFile("C:\\RA\\rdx.old", old_rdx);
    BreakOffWhileCommitting(fresh);

    ASSERT_EQ(fresh.Run(c.args), 0) << fresh.Screen();

    EXPECT_EQ(fresh.File(c.ra_backup), old_ra);
    EXPECT_EQ(fresh.File(c.rdx_backup), old_rdx);
    std::vector<std::string> rows = fresh.ScreenRows();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "- the renumbered FILES.RA and FILES.RDX stand, finished..")
        << fresh.Screen();
  }
}

// A renumbering broken off while its new FILES.RA and FILES.RDX replace the
// old: a USE in between, or a RENUM given a board file for its listing, is
// refused and leaves the new pair where it stands, so that RENUM run again
// puts both in place.
TEST_F(RenumberTest, AUseRefusedWhileFilesRaIsReplacedKeepsTheNewFilesForRenum) {
  const std::vector<std::string> planned = BreakOffWhileCommitting();
  const std::string files_tmp = FilesRaBytes({records[0], records[2]});
  board.fs.AddFile("C:\\RA\\files.tmp", files_tmp);
  board.fs.AddFile("C:\\RA\\rdx.tmp", std::string("\x01\x00\x02\x00", 4));

  const std::string config = board.File("C:\\RA\\CONFIG.RA");
  struct Refusal {
    const char* name;
    std::vector<std::string> args;
    // What makes the board refuse the run, and what puts it right again.
    std::function<void()> set_up = [] {};
    std::function<void()> put_back = [] {};
    int exit_code = 1;
  };
  const Refusal refusals[] = {
      {"USE", {"USE"}},
      {"RENUM of a board file", {"RENUM", "C:\\RA\\FILES.RDX"}},
      // Stopped before CONFIG.RA, and with it the journal, can be found.
      {"FILES.RA not available",
       {"RENUM"},
       [&] { board.fs.SetAttributes("C:\\RA\\FILES.RA", kAttrReadOnly); },
       [&] { board.fs.SetAttributes("C:\\RA\\FILES.RA", 0); }},
      {"CONFIG.RA missing",
       {"RENUM"},
       [&] { ASSERT_EQ(board.fs.Erase("C:\\RA\\CONFIG.RA"), kDosOk); },
       [&] { board.fs.AddFile("C:\\RA\\CONFIG.RA", config); }},
      {"CONFIG.RA cut short",
       {"RENUM"},
       [&] { board.fs.AddFile("C:\\RA\\CONFIG.RA", config.substr(0, 100)); },
       [&] { board.fs.AddFile("C:\\RA\\CONFIG.RA", config); },
       100},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    refusal.set_up();
    EXPECT_EQ(board.Run(refusal.args), refusal.exit_code) << board.Screen();
    refusal.put_back();
    EXPECT_EQ(board.File("C:\\RA\\files.tmp"), files_tmp) << refusal.args[0];
    EXPECT_EQ(board.File("C:\\RA\\rdx.tmp"), std::string("\x01\x00\x02\x00", 4));
  }
  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();

  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_tmp);
  EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), std::string("\x01\x00\x02\x00", 4));
  EXPECT_FALSE(board.Exists("C:\\RA\\FDB\\KELDRIX.JNL"));
  EXPECT_EQ(board.ListingLines(), planned);
}

TEST_F(RenumberTest, TwoRecordsOfOneAreaInFilesRaAreRefusedBeforeAnythingMoves) {
  board.AddFdbFiles(3);
  records[3].SetWord(area::kAreaNum, 3);
  board.WriteAreas(records);
  board.WriteListing(Listing({{"1", 1}, {"3", 3}}));
  std::vector<std::string> files_before = board.fs.List();

  EXPECT_EQ(board.Run({"RENUM"}), 1);

  EXPECT_NE(board.Screen().find("Error: FILES.RA holds two records of area 3!\n"
                                "  records 3 and 4 are both area 3"),
            std::string::npos)
      << board.Screen();
  EXPECT_EQ(board.Screen().find("renaming"), std::string::npos) << board.Screen();
  EXPECT_EQ(board.fs.List(), files_before);
}

TEST_F(RenumberTest, RefusesANewAreaThatWouldTakeTheFdbFilesOfAnAreaWithoutALine) {
  board.AddFdbFiles(2);
  board.WriteListing(
      {ListingHeaderLine(), LineNumbered("1", records[0]), LineNumbered("    ", records[2])});
  std::vector<std::string> files_before = board.fs.List();

  EXPECT_EQ(board.Run({"RENUM"}), 1);

  // The message fills more than one row of 80 columns.
  std::string text;
  for (const std::string& row : board.ScreenRows()) text += row;
  EXPECT_NE(text.find("Error: C:\\RA\\FDB\\HDR\\FDB2.HDR belongs to no line of KELDRIX.LST "
                      "and would be taken by the new area on line 3, please move it away first!"),
            std::string::npos)
      << board.Screen();
  EXPECT_EQ(board.fs.List(), files_before);
}

// The line of area 3 deleted and area 4 an UNUSED line: the unused area
// would become area 3 and take the FDB files of the dropped area, which
// list its files; refused before anything moves, and so in the preview.
TEST_F(RenumberTest, RefusesAnUnusedLineThatWouldTakeTheFdbFilesOfADroppedArea) {
  board.AddFdbFiles(3);
  board.WriteListing({ListingHeaderLine(), LineNumbered("1", records[0]),
                      LineNumbered("2", records[1]), BuildUnusedLine(4, "C:\\RA\\")});
  auto before = DiskState(board.fs);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"RENUM"}, std::vector<std::string>{"RENUM", "/P"}}) {
    SCOPED_TRACE(args.size());
    EXPECT_EQ(board.Run(args), 1);

    std::string text;
    for (const std::string& row : board.ScreenRows()) text += row;
    EXPECT_NE(text.find("Error: C:\\RA\\FDB\\HDR\\FDB3.HDR belongs to no line of KELDRIX.LST "
                        "and would be overwritten, please move it away first!"),
              std::string::npos)
        << board.Screen();
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

// A listing made with MAKE /D carries the NotFlags in its flag columns:
// given to RENUM without /D (or a plain one with /D) it is refused before
// anything moves, as USE refuses it, each line against its old number.
TEST_F(RenumberTest, AListingOfTheOtherFlagHalfIsRefusedBeforeAnythingMoves) {
  for (int n : {1, 2, 4}) board.AddFdbFiles(n);
  auto line = [&](std::string_view number, int source, bool de_flag) {
    std::string typed(number);
    typed.resize(4, ' ');
    return typed + BuildAreaLine(records[source - 1], kArchivers, de_flag).substr(4);
  };
  struct Case {
    bool made_with_d;
    std::vector<std::string> args;
    const char* refusal;
  };
  const Case cases[] = {
      {true, {"RENUM"}, "hold the NotFlags of FILES.RA: was it made with MAKE /D? Give /D"},
      {false, {"RENUM", "/D"}, "hold the Flags of FILES.RA: was it made without /D? Leave /D out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    // Area 3 deleted: area 4 would become 3.
    board.WriteListing({ListingHeaderLine(), line("1", 1, c.made_with_d),
                        line("2", 2, c.made_with_d), line("4", 4, c.made_with_d)});
    auto before = DiskState(board.fs);

    EXPECT_EQ(board.Run(c.args), 1);

    std::string text;
    for (const std::string& row : board.ScreenRows()) text += row;
    EXPECT_NE(text.find(std::string("Error: the flag columns of KELDRIX.LST ") + c.refusal),
              std::string::npos)
        << board.Screen();
    // Refused in the plan, not undone after the moves.
    EXPECT_EQ(board.Screen().find("moving FDB"), std::string::npos) << board.Screen();
    EXPECT_EQ(DiskState(board.fs), before);
  }
}

// RENUM imports the lines its plan decoded, each with its new number: the
// FILES.RA it leaves is the one a USE of the renumbered listing makes, byte
// for byte, for an UNUSED line, a new area, Upld and Move naming renumbered
// areas, and the flag half of /D alike.
TEST(RenumberImport, FilesRaIsWhatAUseOfTheRenumberedListingMakes) {
  for (bool de_flag : {false, true}) {
    SCOPED_TRACE(de_flag ? "/D" : "without /D");
    Board board;
    std::vector<AreaRecord> records;
    for (uint16_t k = 1; k <= 4; ++k) {
      AreaRecord r = PatternArea(k, static_cast<uint8_t>(40 * k));
      r.SetByte(area::kArcType, 2);
      r.SetByte(area::kDevice, 1);
      r.SetWord(area::kUploadArea, 0);
      r.SetWord(area::kMoveArea, 0);
      records.push_back(r);
    }
    records[0].SetWord(area::kUploadArea, 3);
    records[0].SetWord(area::kMoveArea, 4);
    records[2].SetWord(area::kUploadArea, 1);
    board.WriteAreas(records);
    auto line = [&](std::string_view number, int source) {
      std::string typed(number);
      typed.resize(4, ' ');
      return typed + BuildAreaLine(records[source - 1], kArchivers, de_flag).substr(4);
    };
    // Area 3 comes first, a new area second, area 2 made unused third.
    board.WriteListing({ListingHeaderLine(), line("3", 3), line("", 2),
                        BuildUnusedLine(2, "C:\\RA\\"), line("4", 4), line("1", 1)});
    std::vector<std::string> flag =
        de_flag ? std::vector<std::string>{"/D"} : std::vector<std::string>{};
    std::vector<std::string> renum = {"RENUM"};
    std::vector<std::string> use = {"USE"};
    renum.insert(renum.end(), flag.begin(), flag.end());
    use.insert(use.end(), flag.begin(), flag.end());

    ASSERT_EQ(board.Run(renum), 0) << board.Screen();
    std::string renumbered = board.File("C:\\RA\\FILES.RA");
    std::vector<AreaRecord> areas = board.Areas();
    ASSERT_EQ(areas.size(), 5u);
    EXPECT_EQ(areas[0].Word(area::kUploadArea), 5);  // area 1, now 5
    EXPECT_EQ(areas[4].Word(area::kUploadArea), 1);  // area 3, now 1
    EXPECT_EQ(areas[4].Word(area::kMoveArea), 4);
    EXPECT_EQ(areas[1].String(area::kAreaName), records[1].String(area::kAreaName));
    EXPECT_TRUE(areas[2].IsUnused());

    ASSERT_EQ(board.Run(use), 0) << board.Screen();
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), renumbered);
  }
}

}  // namespace
}  // namespace keldrix::testing
