// Listings and board files that no sysop's editor writes: each ends the run
// with a message or an I/O error line, and the board's files stay as they were.
#include <gtest/gtest.h>

#include "formats/area_line.h"
#include "formats/listing_encoding.h"
#include "formats/listing_layout.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

// What a run shows below the banner, and its exit code.
struct Outcome {
  int exit_code;
  std::vector<std::string> rows;
};

// USE refusing a line: the progress row it had reached, the error and the
// row that names the line.
Outcome Refused(const std::string& progress, const std::string& message,
                const std::string& detail) {
  return {1, {progress + ErrorRow(message), "  " + detail}};
}

// RENUM reads only the numbers of the lines; a listing whose numbers are
// already their positions is not imported at all.
const Outcome kNothingToRenumber = {0, {"There's nothing to renumber.."}};

struct HostileListing {
  const char* what;
  // Builds the listing's bytes from the lines MAKE would write.
  std::string (*make)(const std::vector<std::string>& lines);
  Outcome use;
  Outcome renum;
};

std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

const char kUnusable[] = "the supplied file is incorrect and unusable!";
const char kTooLong[] =
    "line 5: more than 4096 bytes without a line end, no listing line is so long";

// A detail row too long for the screen goes on in column 1 of the next.
const Outcome kLfCr = {1,
                       {ErrorRow(kUnusable),
                        "  line 2: the line is empty, line 1 ends in LF CR (0x0A 0x0D) instead "
                        "of CR LF:",
                        "save the listing with CR LF line ends"}};
const Outcome kCrCrLf = {1,
                         {ErrorRow(kUnusable),
                          "  line 2: the line is empty, line 1 ends in CR CR LF (0x0D 0x0D 0x0A) "
                          "instead of",
                          " CR LF: save the listing with CR LF line ends"}};

const Outcome kUtf16WithoutMark = {
    1,
    {ErrorRow(kUnusable),
     "  line 1: every second byte is a NUL byte (0x00), the listing looks like UTF-16",
     "(little-endian) without a byte-order mark; save it with the mark, or as code pag", "e 437"}};

// The 200 columns of the UNUSED line and the 197 of area 2's line.
const Outcome kUnusedJoined = {
    1,
    {ErrorRow(kUnusable),
     "  line 2: the UNUSED line goes on to column 397, more than a line holds: is the",
     "line of another area joined to it?"}};

const HostileListing kHostileListings[] = {
    {"a NUL byte in a name",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[2][8] = '\0';
       return Join(edited);
     },
     Refused("", "Area 2 is not correctly cfg'd!",
             "line 3, column 9: a NUL byte (0x00), which no name or path holds"),
     kNothingToRenumber},
    {"a NUL byte in the number column",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[2][1] = '\0';
       return Join(edited);
     },
     // Named, not shown: the screen has no glyph for it.
     Refused("", kUnusable, "line 3, A# (columns 1-4): a NUL byte (0x00) at column 2"),
     Refused("", kUnusable, "line 3, A# (columns 1-4): a NUL byte (0x00) at column 2")},
    {"a tab in a separator column",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1][46] = '\t';
       return Join(edited);
     },
     Refused("", "Area 1 is not correctly cfg'd!", "line 2: a tab (0x09) at column 47"),
     kNothingToRenumber},
    {"a line of a mebibyte without a line end",
     [](const std::vector<std::string>& lines) {
       return Join(lines) + lines[1].substr(0, 4) + std::string(1 << 20, 'x');
     },
     // Refused as it is read: a line of no listing is that long.
     Refused("", kUnusable, kTooLong), Refused("", kUnusable, kTooLong)},
    {"a Ctrl-Z inside a line",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[2][100] = '\x1A';
       return Join(edited);
     },
     Refused("", "Area 2 is not correctly cfg'd!",
             "line 3: the line ends at column 100, an area line reaches at least column 185"),
     kNothingToRenumber},
    // Two listings joined by COPY A+B: the areas behind the first one's
    // Ctrl-Z are not dropped, by USE nor by a RENUM that has work to do.
    {"a Ctrl-Z between two lines",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1].replace(0, 4, "5   ");
       edited[2].insert(0, "\x1A");
       return Join(edited);
     },
     Refused("", kUnusable,
             "line 3: a Ctrl-Z (0x1A) at column 1 ends the listing, area lines follow it"),
     Refused("", kUnusable,
             "line 3: a Ctrl-Z (0x1A) at column 1 ends the listing, area lines follow it")},
    // A line of blanks an editor shows as an empty one: RENUM took it for
    // a new area numbered by its place and moved every area behind it.
    {"a line of blanks as long as an area line",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited.insert(edited.begin() + 2, std::string(lines[1].size(), ' '));
       return Join(edited);
     },
     Refused("", kUnusable, "line 3, A# (columns 1-4): the line holds only blanks"),
     Refused("", kUnusable, "line 3, A# (columns 1-4): the line holds only blanks")},
    // The line end behind an UNUSED line deleted: of an UNUSED line only
    // A# is read, and the area joined to it was dropped.
    {"an area line joined to an UNUSED line",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1] = BuildUnusedLine(1, "C:\\RA\\") + lines[2];
       edited.erase(edited.begin() + 2);
       return Join(edited);
     },
     kUnusedJoined, kUnusedJoined},
    // Line ends an editor turned about leave an empty line behind every
    // line, which the editor does not show: the refusal says what ends them.
    {"line ends of LF CR",
     [](const std::vector<std::string>& lines) { return Join(lines, "\n\r"); }, kLfCr, kLfCr},
    {"line ends of CR CR LF",
     [](const std::vector<std::string>& lines) { return Join(lines, "\r\r\n"); }, kCrCrLf, kCrCrLf},
    // iconv -t UTF-16LE writes no byte-order mark.
    {"UTF-16 without its byte-order mark",
     [](const std::vector<std::string>& lines) {
       std::string utf8;
       for (const std::string& line : lines) {
         AppendUtf8Line(line, &utf8);
         utf8 += "\r\n";
       }
       std::string utf16;
       AppendUtf16(utf8, Utf16Order::kLittleEndian, &utf16);
       return utf16;
     },
     kUtf16WithoutMark, kUtf16WithoutMark},
    {"bytes 0x80 to 0xFF in the number columns",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       for (size_t c = 47; c < 52; ++c) edited[3][c] = static_cast<char>(0x80 + c);
       return Join(edited);
     },
     Refused("", "Area 3 is not correctly cfg'd!",
             "line 4, column 50: a '\xB1' where a blank belongs"),
     kNothingToRenumber},
    {"a dollar sign alone as a number",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1].replace(60, 5, "    $");
       return Join(edited);
     },
     Refused("", kUnusable, "line 2, DLsec (columns 61-65): '    $' is no number"),
     kNothingToRenumber},
    {"a lone sign as a number",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1].replace(149, 3, "  +");
       return Join(edited);
     },
     Refused("", kUnusable, "line 2, Cst (columns 150-152): '  +' is no number"),
     kNothingToRenumber},
    {"a minus sign as the area number",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1].replace(0, 4, "-   ");
       return Join(edited);
     },
     Refused("", kUnusable, "line 2, A# (columns 1-4): '-   ' is no number"),
     Refused("", kUnusable, "line 2, A# (columns 1-4): '-   ' is no number")},
    {"a hexadecimal number beyond 32 bits",
     [](const std::vector<std::string>& lines) {
       std::vector<std::string> edited = lines;
       edited[1] = "$FFFFFFFFF" + edited[1].substr(4);
       return Join(edited);
     },
     // The number column holds "$FFF", area 4095; the rest is no blank.
     Refused("", "Area 4095 is not correctly cfg'd!",
             "line 2, column 5: a 'F' where a blank belongs"),
     Refused("", "Area 4095 is not correctly cfg'd!",
             "line 2, column 5: a 'F' where a blank belongs")},
};

void PrintTo(const HostileListing& c, std::ostream* os) { *os << c.what; }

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
    const Outcome& expected = std::string(command) == "USE" ? c.use : c.renum;
    EXPECT_EQ(board.Run({command, "/B"}), expected.exit_code) << command << ", " << c.what;
    // Below the banner, which has a blank row above and below it.
    std::vector<std::string> rows = board.ScreenRows();
    ASSERT_GE(rows.size(), 3u) << command << ", " << c.what;
    rows.erase(rows.begin(), rows.begin() + 3);
    if (!rows.empty() && rows.back().empty()) rows.pop_back();
    EXPECT_EQ(rows, expected.rows) << command << ", " << c.what;
    EXPECT_EQ(board.screen().stdout_lines(), std::vector<std::string>())
        << command << ", " << c.what;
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
  // The rows below the runtime error: the size found and the size expected,
  // and where to learn more.
  std::vector<std::string> hints = {};
  // The stop comes while MAKE writes the listing, which then stands as before.
  bool while_writing = false;
};

void PrintTo(const HostileBoard& c, std::ostream* os) { *os << c.what; }

const HostileBoard kHostileBoards[] = {
    {"CONFIG.RA shorter than a record",
     [](Board& board) { board.fs.AddFile("C:\\RA\\CONFIG.RA", std::string(6330, 'x')); },
     "Runtime error 100 at read C:\\RA\\config.ra.",
     {"CONFIG.RA is 6330 bytes long, its record is 6331 bytes"}},
    {"FILES.RA ending in a partial record",
     [](Board& board) {
       board.fs.AddFile("C:\\RA\\FILES.RA", FilesRaBytes({Area(1, "One")}) + std::string(100, 'x'));
     },
     "Runtime error 100 at read C:\\RA\\files.ra.",
     {"FILES.RA is 268 bytes long, its records of 168 bytes make 168 bytes or 336 bytes",
      "- run keldrix CHECK for a report"},
     true},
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
    const std::vector<std::string>& out = board.screen().stdout_lines();
    // MAKE says below the hints that the listing it was to replace stands.
    std::vector<std::string> hints = c.hints;
    if (std::string(command) == "MAKE" && c.while_writing) {
      hints.push_back("- KELDRIX.LST stands as before");
    }
    ASSERT_EQ(out.size(), 1 + hints.size()) << command << ", " << c.what;
    EXPECT_EQ(out[0], c.expected) << command << ", " << c.what;
    for (size_t i = 0; i < hints.size(); ++i) {
      EXPECT_EQ(out[1 + i], hints[i]) << command << ", " << c.what;
    }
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
