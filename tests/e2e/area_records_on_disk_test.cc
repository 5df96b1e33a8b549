// Every area keeps its own record, on a copy of the sample board on disk:
// RENUM carries whole records and rewrites Upld and Move, USE merges each
// line with the record of its area wherever it stands in FILES.RA, and a
// RENUM that is refused, before or after its moves, leaves the board as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>

#include "formats/area_record.h"
#include "support/board.h"
#include "support/host_files.h"
#include "support/run_binary.h"
#include "support/sample_board_copy.h"

namespace keldrix::testing {
namespace {

namespace fs = std::filesystem;
using test_support::RunResult;

class AreaRecordsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = Areas();
    ASSERT_EQ(old_.size(), 12u);
  }

  RunResult Run(std::vector<std::string> args) { return sample_.Run(std::move(args)); }
  fs::path Ra() const { return root_ / "c" / "RA"; }
  fs::path Fdb(std::string_view kind, int n) const {
    return Ra() / "FDB" / std::string(kind) / ("FDB" + std::to_string(n) + "." + std::string(kind));
  }
  std::vector<AreaRecord> Areas() const { return ParseFilesRa(ReadHostFile(Ra() / "FILES.RA")); }
  std::vector<std::string> Listing() const { return ReadHostLines(root_ / "KELDRIX.LST"); }
  void WriteListing(const std::vector<std::string>& lines) {
    WriteHostLines(root_ / "KELDRIX.LST", lines);
  }
  std::map<std::string, std::string> Tree() const { return HostTree(root_); }
  // USE of the listing; the new FILES.RA.
  std::vector<AreaRecord> UseListing() {
    RunResult use = Run({"USE"});
    EXPECT_EQ(use.exit_code, 0) << use.output;
    return Areas();
  }
  // After USE of the listing MAKE wrote: the first `count` areas hold their
  // old records, the unused ones as gaps over their own record.
  void ExpectOldRecords(const std::vector<AreaRecord>& now, size_t count) const {
    for (size_t k = 0; k < count; ++k) {
      AreaRecord expected =
          old_[k].IsUnused() ? GapOf(old_[k], static_cast<uint16_t>(k + 1)) : old_[k];
      EXPECT_EQ(now[k].bytes, expected.bytes) << "area " << k + 1;
    }
  }
  // MAKE, then the listing without the lines of the two unused areas 5 and 10.
  std::vector<std::string> ListingWithoutUnusedLines() {
    EXPECT_EQ(Run({"MAKE"}).exit_code, 0);
    std::vector<std::string> lines = Listing();
    EXPECT_EQ(lines.size(), 13u);
    lines.erase(lines.begin() + 10);
    lines.erase(lines.begin() + 5);
    return lines;
  }

  SampleBoardCopy sample_;
  const fs::path& root_ = sample_.root();
  std::vector<AreaRecord> old_;
};

TEST_F(AreaRecordsOnDisk, RenumCarriesEveryAreasWholeRecordAndRewritesItsReferences) {
  WriteListing(ListingWithoutUnusedLines());

  RunResult renum = Run({"RENUM"});
  ASSERT_EQ(renum.exit_code, 0) << renum.output;

  const int old_number[] = {1, 2, 3, 4, 6, 7, 8, 9, 11, 12};
  std::map<int, int> new_number;
  for (int n = 1; n <= 10; ++n) new_number[old_number[n - 1]] = n;
  std::vector<AreaRecord> now = Areas();
  ASSERT_EQ(now.size(), 10u);
  for (int n = 1; n <= 10; ++n) {
    AreaRecord expected = old_[old_number[n - 1] - 1];
    expected.SetWord(area::kAreaNum, static_cast<uint16_t>(n));
    for (size_t link : {area::kUploadArea, area::kMoveArea}) {
      if (expected.Word(link) != 0) {
        expected.SetWord(link, static_cast<uint16_t>(new_number.at(expected.Word(link))));
      }
    }
    for (size_t i = 0; i < AreaRecord::kSize; ++i) {
      EXPECT_EQ(now[n - 1].bytes[i], expected.bytes[i]) << "area " << n << ", byte " << i;
    }
  }
  // MS-DOS Utilities moves its old files to the sysop's private area, now 8.
  EXPECT_EQ(now[1].Word(area::kMoveArea), 8);
  EXPECT_EQ(now[7].String(area::kAreaName), "Sysop Only - Private Files");
  EXPECT_EQ(Listing()[2].substr(179, 4), "   8");
  EXPECT_NE(ReadHostFile(Fdb("HDR", 8)).find("Sysop"), std::string::npos)
      << ReadHostFile(Fdb("HDR", 8));
}

TEST_F(AreaRecordsOnDisk, RecordsStoredOutOfOrderEachKeepTheirOwnBytes) {
  std::vector<AreaRecord> swapped = old_;
  std::swap(swapped[2], swapped[3]);
  WriteHostFile(Ra() / "FILES.RA", FilesRaBytes(swapped));
  ASSERT_EQ(Run({"MAKE"}).exit_code, 0);
  std::vector<std::string> lines = Listing();
  std::swap(lines[3], lines[4]);  // sorted by number again
  WriteListing(lines);

  std::vector<AreaRecord> now = UseListing();
  ASSERT_EQ(now.size(), 12u);
  ExpectOldRecords(now, 12);
}

TEST_F(AreaRecordsOnDisk, GapsKeepTheirRecordAndWhatFilesRaDoesNotHoldIsZero) {
  std::vector<std::string> lines = ListingWithoutUnusedLines();
  // A new area 14 behind the last record: 13 becomes a gap behind the end.
  std::string new_area = lines.back();
  new_area.replace(0, 4, "14  ");
  new_area.replace(5, 40, std::string("New Area") + std::string(32, ' '));
  lines.push_back(new_area);
  WriteListing(lines);

  std::vector<AreaRecord> now = UseListing();
  ASSERT_EQ(now.size(), 14u);
  ExpectOldRecords(now, 12);
  // The deleted area 10, a gap now, still holds the unlisted bytes of its old record.
  EXPECT_EQ(std::string(now[9].bytes.begin() + 5, now[9].bytes.begin() + 26),
            "Old Nodelists Archive");
  AreaRecord gap;
  gap.SetWord(area::kAreaNum, 13);
  EXPECT_EQ(now[12].bytes, gap.bytes);
  AreaRecord fourteen = now[13];
  for (auto [from, to] : {std::pair{2, 3}, {91, 106}, {155, 167}}) {
    for (int i = from; i <= to; ++i) EXPECT_EQ(fourteen.bytes[i], 0) << "byte " << i;
  }
  // The half of the flags the listing does not carry, and what lies behind the name.
  for (size_t security : {area::kUploadSec, area::kDownloadSec, area::kListSec}) {
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(fourteen.bytes[security + area::kNotFlags + i], 0);
  }
  for (size_t i = area::kAreaName + 1 + 8; i < area::kAttrib; ++i) EXPECT_EQ(fourteen.bytes[i], 0);
}

struct RefusalCase {
  const char* name;
  // Changes the listing MAKE wrote (header at index 0).
  void (*edit)(std::vector<std::string>& lines);
  std::string message;
  std::string detail;
  // A file written below drive C: before the run, its name from there.
  const char* planted = nullptr;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RenumRefusalOnDisk : public AreaRecordsOnDisk,
                           public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RenumRefusalOnDisk, MovesNothingAndSaysWhy) {
  const RefusalCase& c = GetParam();
  std::vector<std::string> lines = ListingWithoutUnusedLines();
  c.edit(lines);
  WriteListing(lines);
  if (c.planted != nullptr) {
    WriteHostFile(root_ / "c" / c.planted, "planted");
    // A disk that ignores letter case holds one spelling only.
    if (ReadHostFile(Fdb("HDR", 6)) == "planted") GTEST_SKIP() << "the disk ignores letter case";
  }
  std::map<std::string, std::string> before = Tree();

  // The preview refuses as the run does.
  for (std::vector<std::string> args : {std::vector<std::string>{"RENUM", "/P"}, {"RENUM"}}) {
    SCOPED_TRACE(args.back());
    RunResult renum = Run(args);

    EXPECT_EQ(renum.exit_code, 1) << renum.output;
    EXPECT_NE(renum.output.find("Error: " + c.message), std::string::npos) << renum.output;
    EXPECT_NE(renum.output.find(c.detail), std::string::npos) << renum.output;
    EXPECT_EQ(renum.output.find("renaming"), std::string::npos) << renum.output;
    EXPECT_EQ(Tree(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenumRefusalOnDisk,
    ::testing::Values(
        RefusalCase{"DanglingMove",
                    [](std::vector<std::string>& lines) { lines[2].replace(179, 4, "  10"); },
                    "Area 2 has 10 in its Move column, an area no line of KELDRIX.LST holds!",
                    "line 3, column 180: 10"},
        RefusalCase{"RepeatedNumber",
                    [](std::vector<std::string>& lines) { lines[4].replace(0, 4, "3   "); },
                    "Area 3 stands on two lines of KELDRIX.LST, give a new area a blank A#!",
                    "line 5, column 1: 3, as on line 4"},
        RefusalCase{"CopiedLine",
                    [](std::vector<std::string>& lines) {
                      std::string copy = lines[3];
                      copy.replace(5, 40, "New Area copied from 3" + std::string(18, ' '));
                      lines.insert(lines.begin() + 4, copy);
                    },
                    "Area 3 stands on two lines of KELDRIX.LST, give a new area a blank A#!",
                    "line 5, column 1: 3, as on line 4"},
        // The CD-ROM area (old 8, now 7, on line 8) with Dev 0: D:\SHARE cannot be made.
        RefusalCase{"AreaDirectoryOnAnUnmappedDrive",
                    [](std::vector<std::string>& lines) {
                      ASSERT_EQ(lines[7].substr(5, 8), "CD-ROM: ");
                      lines[7].replace(153, 3, "  0");
                    },
                    "Error while creating D:\\SHARE",
                    "line 8, FilePath (columns 186-225): drive D: not mapped, set "
                    "KELDRIX_DRIVE_D"},
        // Area 6 moves to 5, and its HDR file is there in two spellings:
        // which one the BBS opens cannot be told.
        RefusalCase{"FdbFileToMoveInTwoSpellings", [](std::vector<std::string>&) {},
                    "C:\\RA\\FDB\\HDR\\FDB6.HDR names two files, FDB6.HDR and fdb6.hdr: "
                    "remove one of them!",
                    "", "RA/FDB/HDR/fdb6.hdr"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AreaRecordsOnDisk, ALineWithBlankAreaNumberBecomesANewAreaWithNewFdbFiles) {
  std::vector<std::string> lines = ListingWithoutUnusedLines();
  std::string copy = lines[3];
  copy.replace(0, 4, "    ");
  copy.replace(5, 40, "New Area copied from 3" + std::string(18, ' '));
  lines.insert(lines.begin() + 4, copy);
  WriteListing(lines);
  std::string comm_hdr = ReadHostFile(Fdb("HDR", 3));

  RunResult renum = Run({"RENUM"});
  ASSERT_EQ(renum.exit_code, 0) << renum.output;

  std::vector<AreaRecord> now = Areas();
  ASSERT_EQ(now.size(), 11u);
  EXPECT_EQ(now[2].bytes, old_[2].bytes);
  EXPECT_EQ(now[3].String(area::kAreaName), "New Area copied from 3");
  // Area 3 keeps its FDB files, the new area 4 has new empty ones, and BBS
  // Software (old 4) took its own to 5.
  EXPECT_EQ(ReadHostFile(Fdb("HDR", 3)), comm_hdr);
  for (std::string_view kind : {"HDR", "IDX", "TXT"}) EXPECT_EQ(ReadHostFile(Fdb(kind, 4)), "");
  EXPECT_EQ(now[4].String(area::kAreaName), old_[3].String(area::kAreaName));
  EXPECT_NE(ReadHostFile(Fdb("HDR", 5)).find("BBS"), std::string::npos);
}

}  // namespace
}  // namespace keldrix::testing
