// Listings and board files that no sysop's editor writes: each ends the run
// with a message or an I/O error line, and the board's files stay as they were.
#include <gtest/gtest.h>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

struct HostileListing {
  const char* what;
  // Builds the listing's bytes from the lines MAKE would write.
  std::string (*make)(const std::vector<std::string>& lines);
  const char* expected;  // text on the screen or on standard output
};

std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

const HostileListing kHostileListings[] = {
    {"a NUL byte in a name",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[2][8] = '\0';
       return Join(edited);
     },
     "Error: Area 2 is not correctly cfg'd!"},
    {"a NUL byte in the number column",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[2][1] = '\0';
       return Join(edited);
     },
     "Error: the supplied file is incorrect and unusable!"},
    {"a tab in a separator column",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1][46] = '\t';
       return Join(edited);
     },
     "Error: Area 1 is not correctly cfg'd!"},
    {"a line of a mebibyte without a line end",
     [](const std::vector<std::string>& lines) {
       return Join(lines) + lines[1].substr(0, 4) + std::string(1 << 20, 'x');
     },
     "Error: "},
    {"a Ctrl-Z inside a line",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[2][100] = '\x1A';
       return Join(edited);
     },
     "Error: Area 2 is not correctly cfg'd!"},
    {"bytes 0x80 to 0xFF in the number columns",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       for (size_t c = 47; c < 52; ++c) edited[3][c] = static_cast<char>(0x80 + c);
       return Join(edited);
     },
     "Error: "},
    {"a dollar sign alone as a number",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1].replace(60, 5, "    $");
       return Join(edited);
     },
     "Error: the supplied file is incorrect and unusable!"},
    {"a lone sign as a number",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1].replace(149, 3, "  +");
       return Join(edited);
     },
     "Error: the supplied file is incorrect and unusable!"},
    {"a minus sign as the area number",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1].replace(0, 4, "-   ");
       return Join(edited);
     },
     "Error: the supplied file is incorrect and unusable!"},
    {"a hexadecimal number beyond 32 bits",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1] = "$FFFFFFFFF" + edited[1].substr(4);
       return Join(edited);
     },
     "Error: "},
};

class HostileListingTest : public ::testing::TestWithParam<HostileListing> {};

TEST_P(HostileListingTest, EndsWithAMessageAndLeavesTheBoardAlone) {
  const HostileListing& c = GetParam();
  Board board;
  std::vector<AreaRecord> records;
  for (uint16_t k = 1; k <= 3; ++k) {
    AreaRecord r = PatternArea(k, static_cast<uint8_t>(k * 50));
    r.SetByte(area::kDevice, 1);
    records.push_back(r);
    for (const char* kind : {"HDR", "IDX", "TXT"}) {
      board.fs.AddFile(
          "C:\\RA\\FDB\\" + std::string(kind) + "\\FDB" + std::to_string(k) + "." + kind, "fdb");
    }
  }
  board.WriteAreas(records);
  board.fs.AddFile("C:\\RA\\FILES.RDX", std::string("\x01\x00\x02\x00\x03\x00", 6));
  std::vector<std::string> lines = {ListingHeaderLine()};
  for (const AreaRecord& r : records) lines.push_back(BuildAreaLine(r, kArchivers, false));
  board.fs.AddFile("KELDRIX.LST", c.make(lines));
  std::vector<std::string> files_before = board.fs.List();
  std::string ra_before = board.File("C:\\RA\\FILES.RA");
  std::string rdx_before = board.File("C:\\RA\\FILES.RDX");

  for (const char* command : {"USE", "RENUM"}) {
    int exit_code = board.Run({command, "/B"});
    std::string said = board.Screen();
    for (const std::string& line : board.screen().stdout_lines()) said += line + "\n";
    // A listing whose lines already carry their positions is not imported
    // by RENUM at all.
    bool nothing_to_renumber = std::string(command) == "RENUM" && exit_code == 0 &&
                               said.find("There's nothing to renumber..") != std::string::npos;
    if (!nothing_to_renumber) {
      EXPECT_NE(exit_code, 0) << command << ", " << c.what << "\n" << said;
      EXPECT_NE(said.find(c.expected), std::string::npos) << command << ", " << c.what << "\n"
                                                          << said;
    }
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), ra_before) << command << ", " << c.what;
    EXPECT_EQ(board.File("C:\\RA\\FILES.RDX"), rdx_before) << command << ", " << c.what;
    EXPECT_EQ(board.fs.List(), files_before) << command << ", " << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Listings, HostileListingTest, ::testing::ValuesIn(kHostileListings),
                         [](const ::testing::TestParamInfo<HostileListing>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

struct HostileBoard {
  const char* what;
  void (*spoil)(Board& board);
  const char* expected;
};

const HostileBoard kHostileBoards[] = {
    {"CONFIG.RA shorter than a record",
     [](Board& board) { board.fs.AddFile("C:\\RA\\CONFIG.RA", std::string(6330, 'x')); },
     "Runtime error 100 at read C:\\RA\\config.ra."},
    {"FILES.RA ending in a partial record",
     [](Board& board) {
       board.fs.AddFile("C:\\RA\\FILES.RA", FilesRaBytes({Area(1, "One")}) + std::string(100, 'x'));
     },
     "Runtime error 100 at read C:\\RA\\files.ra."},
};

class HostileBoardTest : public ::testing::TestWithParam<HostileBoard> {};

TEST_P(HostileBoardTest, StopsWithARuntimeErrorAndWritesNothing) {
  const HostileBoard& c = GetParam();
  for (const char* command : {"MAKE", "USE"}) {
    Board board;
    board.fs.AddFile("C:\\RA\\FDB\\HDR\\FDB1.HDR", "h");
    board.fs.AddFile("C:\\RA\\FDB\\IDX\\FDB1.IDX", "i");
    board.fs.AddFile("C:\\RA\\FDB\\TXT\\FDB1.TXT", "t");
    c.spoil(board);
    // The listing reaches the second record, which FILES.RA holds only in part.
    AreaRecord one = Area(1, "One");
    one.SetByte(area::kDevice, 1);
    AreaRecord two = Area(2, "Two");
    two.SetByte(area::kDevice, 1);
    board.WriteListing({ListingHeaderLine(), BuildAreaLine(one, kArchivers, false),
                        BuildAreaLine(two, kArchivers, false)});
    std::string listing_before = board.File("KELDRIX.LST");
    std::string ra_before = board.File("C:\\RA\\FILES.RA");

    int exit_code = board.Run({command});

    EXPECT_EQ(exit_code, 100) << command << ", " << c.what;
    ASSERT_EQ(board.screen().stdout_lines().size(), 1u) << command << ", " << c.what;
    EXPECT_EQ(board.screen().stdout_lines()[0], c.expected) << command << ", " << c.what;
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), ra_before) << command << ", " << c.what;
    EXPECT_EQ(board.File("KELDRIX.LST"), listing_before) << command << ", " << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, HostileBoardTest, ::testing::ValuesIn(kHostileBoards),
                         [](const ::testing::TestParamInfo<HostileBoard>& info) {
                           return info.index == 0 ? std::string("ShortConfig")
                                                  : std::string("PartialRecord");
                         });

}  // namespace
}  // namespace keldrix::testing
