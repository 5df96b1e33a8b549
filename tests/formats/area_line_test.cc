/*
 * Pins down the area line, the fixed-column text form of one area record in the listing, in both
 * directions. Records and the lines they stand for are written out by hand at the top, and most
 * tests change one column of them and compare text, bytes or refusals. Going out, a record passes
 * through BuildAreaLine or AreaLineFaults; coming back, a line passes the layout test, then the
 * field decoder, which hands the path back apart from the record until StoreFilePath puts it in.
 * Refusals arrive either as a thrown FatalStop, caught by two helpers, or as a fault inside the
 * answer of ParseAreaLine. The tests share only constants, so they can run in any order.
 */
#include "formats/area_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "formats/listing_layout.h"
#include "support/area_fields.h"
#include "support/board.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

using testing::Changed;
using testing::kArchivers;
using testing::Over;
// Fifteen dashes, ten characters of text and fifteen dashes make 40, the full width of the
// AreaName column (columns 6-45). A text of any other length would shift every column that the
// tests append behind it.
const std::string kUnused = "---------------[ UNUSED ]---------------";

// Writes four consecutive bytes starting at security + group, where security is the offset of a
// block such as kDownloadSec and group is kFlags or kNotFlags inside it. The loop reads values[0]
// to values[3] without a check, so a caller must pass at least four values.
void SetFlags(AreaRecord& r, size_t security, size_t group, std::vector<uint8_t> values) {
  for (size_t i = 0; i < 4; ++i) r.SetByte(security + group + i, values[i]);
}

// Area 1: attributes 1, 3 and 8 set, in all groups, zip archives.
AreaRecord UploadsArea() {
  // Neighbouring fields hold different values, so two columns swapped by the builder would show up
  // in the text. The attribute byte 0x89 is 0x80 + 0x08 + 0x01, which the line shows as Y at
  // attributes 8, 3 and 1.
  AreaRecord r = Over(AreaRecord(), {.number = 1,
                                     .name = "Uploads",
                                     .group = 1,
                                     .alt = {2, 3, 4},
                                     .dl_level = 10,
                                     .ls_level = 20,
                                     .ul_level = 30,
                                     .dl_flags = {1, 2, 3, 4},
                                     .ls_flags = {5, 6, 7, 8},
                                     .ul_flags = {9, 10, 255, 0},
                                     .attrib = 0x89,
                                     .all_groups = true,
                                     .cost = 5,
                                     .device = 0,
                                     .age = 18,
                                     .keep_dl = 30,
                                     .keep_fd = 60,
                                     .arc_type = 1,
                                     .upload = 2,
                                     .move = 3,
                                     .path = "C:\\FILES\\UPLOADS\\"});
  // The NotFlags run from 11 to 22 and share no value with the Flags of the same block. A line
  // built from the wrong set of four bytes therefore cannot match by chance.
  SetFlags(r, area::kDownloadSec, area::kNotFlags, {11, 12, 13, 14});
  SetFlags(r, area::kListSec, area::kNotFlags, {15, 16, 17, 18});
  SetFlags(r, area::kUploadSec, area::kNotFlags, {19, 20, 21, 22});
  return r;
}

// clang-format off
// The area line of UploadsArea, field by field.
const std::string kUploadsLine = std::string("1    ") +             // A#
    "Uploads                                 " + "  " +             // AreaName
    " 1 " + " 2 " + " 3 " + " 4  " +                                 // G# G1 G2 G3
    "   10 " + "   20 " + "   30  " +                                // DLsec LSsec ULsec
    "  1   2   3   4  " +                                            // D-A to D-D
    "  5   6   7   8  " +                                            // L-A to L-D
    "  9  10 255   0  " +                                            // U-A to U-D
    "Y N Y N N N N Y " + "Y  " +                                     // attributes 1 to 9
    "  5 " + "  0 " + " 18 " + " 30 " + " 60  " +                    // Cst Dev Age DL! FD!
    "ZIP " + "   2 " + "   3  " +                                    // Arc Upld Move
    "C:\\FILES\\UPLOADS\\";                                          // FilePath
// clang-format on

// The same with the NotFlags in the flag columns.
const std::string kUploadsDeFlagLine = kUploadsLine.substr(0, 79) + " 11  12  13  14  " +
                                       " 15  16  17  18  " + " 19  20  21  22  " +
                                       kUploadsLine.substr(130);

// Every column as wide as it gets.
AreaRecord FullArea() {
  // Every number has as many digits as its column takes, or is a 0 or a shorter value that checks
  // the right alignment between full neighbours. The path is 3 + 4 + 10 + 6 + 10 + 7 = 40
  // characters, so the line ends exactly at column 225.
  AreaRecord r = Over(AreaRecord(), {.number = 9999,
                                     .name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 !#",
                                     .group = 99,
                                     .alt = {10, 0, 99},
                                     .dl_level = 65535,
                                     .ls_level = 0,
                                     .ul_level = 100,
                                     .dl_flags = {255, 255, 255, 255},
                                     .ls_flags = {255, 255, 255, 255},
                                     .ul_flags = {255, 255, 255, 255},
                                     .attrib = 0xFF,
                                     .cost = 999,
                                     .device = 255,
                                     .age = 255,
                                     .keep_dl = 999,
                                     .keep_fd = 0,
                                     .arc_type = 9,
                                     .upload = 9999,
                                     .move = 1000,
                                     .path = "D:\\BBS\\DOWNLOADS\\CDROM\\SHAREWARE\\GAMES1\\"});
  // Only bit 0 of AllGroups is the line's column 9.
  r.SetByte(area::kAllGroups, 2);
  return r;
}

// clang-format off
const std::string kFullLine = std::string("9999 ") +
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 !#" + "  " +
    "99 " + "10 " + " 0 " + "99  " +
    "65535 " + "    0 " + "  100  " +
    "255 255 255 255  " + "255 255 255 255  " + "255 255 255 255  " +
    "Y Y Y Y Y Y Y Y " + "N  " +                                     // AllGroups 2 is no
    "999 " + "255 " + "255 " + "999 " + "  0  " +
    "HA  " + "9999 " + "1000  " +
    "D:\\BBS\\DOWNLOADS\\CDROM\\SHAREWARE\\GAMES1\\";
// clang-format on

// A name of one blank, no archiver, an empty path: everything zero.
AreaRecord BlankNameArea() {
  // Every byte that is not set here must be zero, because the expected line shows 0 or N in each
  // remaining column.
  AreaRecord r;
  r.SetWord(area::kAreaNum, 2);
  // The stored name has length 1, not 0, yet the line shows the same 40 blanks that an empty name
  // would be padded to.
  r.SetString(area::kAreaName, " ");
  return r;
}

// clang-format off
// Columns 48 to 130 of a line whose groups, levels and flags are 0.
const std::string kZeroFields = std::string(" 0 ") + " 0 " + " 0 " + " 0  " +
    "    0 " + "    0 " + "    0  " +
    "  0   0   0   0  " + "  0   0   0   0  " + "  0   0   0   0  ";
// Built from kZeroFields, which therefore has to be defined above it: strings at file scope are
// initialized in the order they stand in. The line is 130 + 19 + 21 + 15 = 185 characters with
// nothing behind the last two blanks, the shortest line that passes the layout test.
const std::string kBlankNameLine = "2    " + std::string(40, ' ') + "  " + kZeroFields +
    "N N N N N N N N " + "N  " +
    "  0 " + "  0 " + "  0 " + "  0 " + "  0  " +
    "    " + "   0 " + "   0  ";
// clang-format on

// FullArea with every word of five digits: each moves the rest of the line on.
AreaRecord Widest() {
  AreaRecord r = FullArea();
  // These are the word fields whose columns are narrower than five digits. The three security
  // levels are left out because their columns already hold 65535.
  for (size_t offset : {area::kAreaNum, area::kGroup, area::kAltGroup, area::kAltGroup + 2,
                        area::kAltGroup + 4, area::kDefaultCost, area::kKeepDaysDL,
                        area::kKeepDaysFD, area::kUploadArea, area::kMoveArea}) {
    // The line grows by 21 characters: 1 for the area number, 3 for each of the four groups, 2
    // each for cost, DL! and FD!, and 1 each for Upld and Move. The size check on kWidestLine
    // relies on this sum.
    r.SetWord(offset, 65535);
  }
  return r;
}

// clang-format off
const std::string kWidestLine = std::string("65535 ") +
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 !#" + "  " +
    "65535 " + "65535 " + "65535 " + "65535  " +
    "65535 " + "    0 " + "  100  " +
    "255 255 255 255  " + "255 255 255 255  " + "255 255 255 255  " +
    "Y Y Y Y Y Y Y Y " + "N  " +
    "65535 " + "255 " + "255 " + "65535 " + "65535  " +
    "HA  " + "65535 " + "65535  " +
    "D:\\BBS\\DOWNLOADS\\CDROM\\SHAREWARE\\GAMES1\\";
// clang-format on

TEST(BuildAreaLine, ColumnsOfRecordsWrittenOutByHand) {
  // Each of these records differs from UploadsArea in one field, so its expected line can be cut
  // from kUploadsLine around that single column.
  AreaRecord wide_number = UploadsArea();
  wide_number.SetWord(area::kAreaNum, 10000);
  AreaRecord wide_group = UploadsArea();
  wide_group.SetWord(area::kGroup, 100);
  AreaRecord no_archiver = UploadsArea();
  no_archiver.SetByte(area::kArcType, 0);
  AreaRecord unknown_archiver = UploadsArea();
  // Archiver numbers count from 1, so 11 lies beyond the ten entries of the archiver table, while
  // the 10 below is its last entry, which has no name. Both must give three blanks in the Arc
  // column, just like 0.
  unknown_archiver.SetByte(area::kArcType, 11);
  AreaRecord last_archiver = UploadsArea();
  last_archiver.SetByte(area::kArcType, 10);
  AreaRecord overlong = UploadsArea();
  // Length bytes above 40 count as 40.
  for (size_t i = 0; i < 40; ++i) overlong.SetByte(area::kAreaName + 1 + i, "0123456789"[i % 10]);
  // The length byte is set after the characters. The record now claims 200 characters, but only
  // the 40 that the column holds may reach the line.
  overlong.SetByte(area::kAreaName, 200);
  overlong.SetString(area::kFilePath, "C:\\" + std::string(37, 'P'));
  // SetString has just written the length 40, so this has to come after it. A length of 41 must
  // still give the 40 characters of the path and not the byte behind them.
  overlong.SetByte(area::kFilePath, 41);
  std::string digits40;
  for (size_t i = 0; i < 40; ++i) digits40 += "0123456789"[i % 10];

  struct Case {
    const char* what;
    AreaRecord record;
    bool de_flag;
    std::string line;
  };
  // Expected lines are spliced with zero-based indexes, one less than the column. For the group
  // 100, substr(0, 47) keeps columns 1 to 47, "100 " takes the place of the three characters at
  // columns 48 to 50, and substr(50) goes on behind them, so the rest moves right by one.
  const Case cases[] = {
      {"typical area", UploadsArea(), false, kUploadsLine},
      {"typical area with DeFlag", UploadsArea(), true, kUploadsDeFlagLine},
      {"widest values", FullArea(), false, kFullLine},
      {"name of one blank, empty path", BlankNameArea(), false, kBlankNameLine},
      // Five digits: every later column moves one place right.
      {"five-digit area number", wide_number, false, "10000 " + kUploadsLine.substr(5)},
      {"group wider than its column", wide_group, false,
       kUploadsLine.substr(0, 47) + "100 " + kUploadsLine.substr(50)},
      {"archiver 0", no_archiver, false,
       kUploadsLine.substr(0, 170) + "   " + kUploadsLine.substr(173)},
      {"archiver above 10", unknown_archiver, false,
       kUploadsLine.substr(0, 170) + "   " + kUploadsLine.substr(173)},
      {"archiver without a name", last_archiver, false,
       kUploadsLine.substr(0, 170) + "   " + kUploadsLine.substr(173)},
      // The last number wider than its column moves only the path.
      {"move area wider than its column", Changed(UploadsArea(), area::kMoveArea, 65535), false,
       kUploadsLine.substr(0, 179) + "65535  " + kUploadsLine.substr(185)},
      {"flag byte of three digits with DeFlag",
       Changed(UploadsArea(), area::kUploadSec + area::kNotFlags + 3, 200, true), true,
       kUploadsDeFlagLine.substr(0, 125) + "200" + kUploadsDeFlagLine.substr(128)},
      {"every word of five digits", Widest(), false, kWidestLine},
      {"length bytes above 40", overlong, false,
       kUploadsLine.substr(0, 5) + digits40 + kUploadsLine.substr(45, 140) + "C:\\" +
           std::string(37, 'P')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildAreaLine(c.record, kArchivers, c.de_flag), c.line) << c.what;
  }
  // Built one after the other in one buffer, each line is whole and alone.
  LineBuilder buffer;
  for (const Case& c : cases) {
    // This overload takes the caller's buffer. The cases differ in length, from 185 to 246
    // characters, so anything left over from a longer line before would show in a shorter one
    // after it.
    EXPECT_EQ(BuildAreaLine(c.record, kArchivers, c.de_flag, buffer), c.line) << c.what;
  }
  // The path starts behind 185 fixed characters, and "C:\FILES\UPLOADS\" adds 17.
  EXPECT_EQ(kUploadsLine.size(), 185u + 17u);
  EXPECT_EQ(kFullLine.size(), 225u);
  EXPECT_EQ(kWidestLine.size(), 225u + 21u);
  EXPECT_EQ(kBlankNameLine.size(), 185u);
  // The line must keep its trailing blanks. Trimming them would take away columns 184 and 185,
  // which the layout test wants to see.
  EXPECT_EQ(kBlankNameLine.back(), ' ');
  // A name of nothing but blanks is still a name; only the exact UNUSED text marks a line as
  // unused.
  EXPECT_FALSE(IsUnusedLine(kBlankNameLine));
}

// The faults are found in the first column looked at, a middle one and the
// last, alone and together, in column order.
TEST(AreaLineFaults, NamesEachColumnTheImportWouldRefuseInColumnOrder) {
  AreaRecord name_ctrl_z = UploadsArea();
  // The name starts at column 6, so the third character of "Up" followed by the control byte
  // stands at column 8, the column the expected fault names.
  name_ctrl_z.SetString(area::kAreaName, "Up\x1Aloads");
  AreaRecord path_lf = UploadsArea();
  // "C:\FILES\UP" is 11 characters and the path starts at column 186, which puts the line feed at
  // column 197.
  path_lf.SetString(area::kFilePath, "C:\\FILES\\UP\n");
  AreaRecord all = Changed(name_ctrl_z, area::kDefaultCost, 1000);
  all.SetString(area::kFilePath, "C:\\FILES\\UP\n");
  AreaRecord name_nul_cr = UploadsArea();
  // The length 4 is given because the text ends in a NUL, which a plain string literal would drop.
  name_nul_cr.SetString(area::kAreaName, std::string("Up\r\0", 4));
  Archivers wide_zip = kArchivers;
  // Four characters in a column of three. Archiver 1, which UploadsArea uses, is the first entry,
  // so the fault appears without a change to the record.
  wide_zip[0] = "ZIPX";

  const LineFault ctrl_z = {"AreaName (columns 6-45)", "the byte 0x1A at column 8 breaks the line"};
  const LineFault cost = {"Cst (columns 150-152)", "1000 is too wide for its column"};
  const LineFault lf = {"FilePath (columns 186-225)",
                        "the byte 0x0A at column 197 breaks the line"};
  const LineFault cr = {"AreaName (columns 6-45)", "the byte 0x0D at column 8 breaks the line"};
  const LineFault nul = {"AreaName (columns 6-45)",
                         "a NUL byte (0x00) at column 9 breaks the line"};
  struct Case {
    const char* what;
    AreaRecord record;
    // Held by reference, so the archivers named in a case must outlive the table. That holds for
    // kArchivers and for the local wide_zip.
    const Archivers& archivers;
    bool utf8;
    std::vector<LineFault> faults;
  };
  // Widest sets ten words to 65535 but the expected list has nine faults: a five-digit area number
  // is not reported here. The layout test refuses such a line later, because the fifth digit
  // stands where column 5 must be blank.
  const Case cases[] = {
      {"no fault", UploadsArea(), kArchivers, false, {}},
      {"widest values", FullArea(), kArchivers, false, {}},
      {"the name, first", name_ctrl_z, kArchivers, false, {ctrl_z}},
      {"the cost, in the middle",
       Changed(UploadsArea(), area::kDefaultCost, 1000),
       kArchivers,
       false,
       {cost}},
      {"the path, last", path_lf, kArchivers, false, {lf}},
      {"all three", all, kArchivers, false, {ctrl_z, cost, lf}},
      {"each number of five digits",
       Widest(),
       kArchivers,
       false,
       {{"G# (columns 48-49)", "65535 is too wide for its column"},
        {"G1 (columns 51-52)", "65535 is too wide for its column"},
        {"G2 (columns 54-55)", "65535 is too wide for its column"},
        {"G3 (columns 57-58)", "65535 is too wide for its column"},
        {"Cst (columns 150-152)", "65535 is too wide for its column"},
        {"DL! (columns 162-164)", "65535 is too wide for its column"},
        {"FD! (columns 166-168)", "65535 is too wide for its column"},
        {"Upld (columns 175-178)", "65535 is too wide for its column"},
        {"Move (columns 180-183)", "65535 is too wide for its column"}}},
      {"an archiver name of four characters",
       UploadsArea(),
       wide_zip,
       false,
       {{"Arc (columns 171-173)", "'ZIPX' is too wide for its column"}}},
      {"CR and NUL", name_nul_cr, kArchivers, false, {cr, nul}},
      // A UTF-8 listing writes CR, LF and Ctrl-Z as their glyphs.
      {"CR and NUL in UTF-8", name_nul_cr, kArchivers, true, {nul}},
      {"Ctrl-Z and LF in UTF-8", all, kArchivers, true, {cost}},
  };
  // Each byte that breaks the line, at each place of a name and a path of 40 characters.
  for (char byte : {'\0', '\n', '\r', '\x1A', '\t'}) {
    // Position 0 is the first column of the field and 39 the last, so the expected columns run
    // from 6 to 45 for the name and from 186 to 225 for the path.
    for (size_t at = 0; at < 40; ++at) {
      std::string text(40, 'N');
      text[at] = byte;
      for (size_t offset : {area::kAreaName, area::kFilePath}) {
        AreaRecord r = UploadsArea();
        r.SetString(offset, text);
        std::vector<LineFault> faults = AreaLineFaults(r, kArchivers, false);
        // Exactly one fault is wanted. The check has to stop the test on failure, because the next
        // lines read faults[0].
        ASSERT_EQ(faults.size(), 1u) << offset << " " << at;
        size_t first = offset == area::kAreaName ? 6 : 186;
        EXPECT_EQ(faults[0].what, CharacterText(byte) + " at column " + std::to_string(first + at) +
                                      " breaks the line");
      }
    }
  }
  for (const Case& c : cases) {
    std::vector<LineFault> faults = AreaLineFaults(c.record, c.archivers, c.utf8);
    // Stops before the loop below, which would otherwise index past the end of the shorter list.
    ASSERT_EQ(faults.size(), c.faults.size()) << c.what;
    for (size_t i = 0; i < faults.size(); ++i) {
      EXPECT_EQ(faults[i].where, c.faults[i].where) << c.what << " " << i;
      EXPECT_EQ(faults[i].what, c.faults[i].what) << c.what << " " << i;
    }
  }
}

// An unused area has no record to build from, so its line is made from the number and the RA path
// alone. The path is padded with blanks to 15 characters, which gives 185 + 15 = 200, and a longer
// path is written whole.
TEST(BuildUnusedLine, LaidOutLikeAnAreaLineWithRaPathAsItsPath) {
  // The UNUSED line's fields: zeros, attributes Y Y N N Y N N Y N, ZIP.
  const std::string fields = "  " + kZeroFields + "Y Y N N Y N N Y " + "N  " + "  0 " + "  0 " +
                             "  0 " + "  0 " + "  0  " + "ZIP " + "   0 " + "   0  ";
  struct Case {
    uint16_t number;
    std::string ra_path;
    std::string line;
  };
  const std::string ra15 = "C:\\BBS\\RA\\SYS1\\";
  const std::string ra16 = "C:\\BBS\\RA\\SYS12\\";
  const std::string ra40 = "C:\\" + std::string(36, 'R') + "\\";
  // The paths are 6, 1, 15, 16 and 40 characters long, so the table covers padding, the exact fit
  // at 15, one beyond it and the full column.
  const Case cases[] = {
      {3, "C:\\RA\\", "3    " + kUnused + fields + "C:\\RA\\" + std::string(9, ' ')},
      {1, "\\", "1    " + kUnused + fields + "\\" + std::string(14, ' ')},
      {52, ra15, "52   " + kUnused + fields + ra15},
      {9999, ra16, "9999 " + kUnused + fields + ra16},
      {7, ra40, "7    " + kUnused + fields + ra40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildUnusedLine(c.number, c.ra_path), c.line) << c.ra_path;
  }
  EXPECT_EQ(BuildUnusedLine(3, "C:\\RA\\").size(), 200u);
  EXPECT_EQ(BuildUnusedLine(52, ra15).size(), 200u);
  EXPECT_EQ(BuildUnusedLine(9999, ra16).size(), 201u);
  EXPECT_EQ(BuildUnusedLine(7, ra40).size(), 225u);
  // Its columns 46 to 129: a "0" in the last column of each field from G# to U-D.
  const std::string line = BuildUnusedLine(3, "C:\\RA\\");
  // The last columns of 19 right-aligned fields: four groups, three levels and three sets of four
  // flags. G# takes columns 48-49, for example, so its zero stands at 49.
  const std::vector<int> zeros = {49, 52, 55,  58,  65,  71,  77,  82,  86, 90,
                                  94, 99, 103, 107, 111, 116, 120, 124, 128};
  for (int column = 46; column <= 129; ++column) {
    // Checks every column in the range, so a stray character between the fields fails as surely as
    // a missing zero.
    bool zero = std::find(zeros.begin(), zeros.end(), column) != zeros.end();
    EXPECT_EQ(line[column - 1], zero ? '0' : ' ') << column;
  }
  EXPECT_TRUE(IsUnusedLine(line));
}

// The test looks at columns 6 to 45 and at nothing around them. The first five columns may hold
// anything, and the line may end right behind the text or go on.
TEST(IsUnusedLine, OnlyTheExactTextInColumns6To45) {
  struct Case {
    std::string line;
    bool unused;
  };
  // One blank too many or too few in front moves the text out of its columns, and a single missing
  // dash or lower-case letters are enough to make it an ordinary name.
  const Case cases[] = {
      {"3    " + kUnused, true},
      {"     " + kUnused + " anything", true},
      {"xxxxx" + kUnused + "xxxx", true},
      {"3     " + kUnused, false},
      {"3   " + kUnused, false},
      {"3    ---------------[ unused ]---------------", false},
      {"3    " + kUnused.substr(0, 39), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUnusedLine(c.line), c.unused) << c.line;
}

// What a failing call reports through FatalError; nothing when it returns.
template <typename F>
std::optional<std::string> FatalMessage(F call) {
  // Only a FatalStop is turned into a value. An exception of another type passes through and fails
  // the test that made the call.
  try {
    call();
  } catch (const FatalStop& stop) {
    return stop.message;
  }
  return std::nullopt;
}

// The index counts from 0 while columns count from 1, so index 184 changes column 185. The line is
// taken by value, so the shared constants passed in stay as they are.
std::string WithByte(std::string line, size_t index, char c) {
  line[index] = c;
  return line;
}

// The message and the detail row of a failing call; nothing when it returns.
template <typename F>
std::optional<FatalStop> Refusal(F call) {
  try {
    call();
  } catch (const FatalStop& stop) {
    return stop;
  }
  return std::nullopt;
}

// The 47 columns, counted from 1, that must be blank in every area line; two of them in a row
// separate groups of fields. The last is 185, which is why a line of 184 characters is refused
// even if all the rest is right.
const int kBlankColumns[] = {5,   46,  47,  50,  53,  56,  59,  60,  66,  72,  78,  79,
                             83,  87,  91,  95,  96,  100, 104, 108, 112, 113, 117, 121,
                             125, 129, 130, 132, 134, 136, 138, 140, 142, 144, 146, 148,
                             149, 153, 157, 161, 165, 169, 170, 174, 179, 184, 185};

// The layout test checks separators and length but not the contents of the fields. The second
// argument, "7", is the area number as the message words it.
TEST(CheckAreaLineLayout, SeparatorsThenLength) {
  const std::string cfg = "Area 7 is not correctly cfg'd!";
  const std::string too_long = "Path-length exceeded! (RA-limit)";
  struct Case {
    std::string what;
    std::string line;
    std::optional<std::string> message;
  };
  // A message of nullopt means the line is accepted. The 184 and 185 character lines sit on either
  // side of the lower limit, the 225 and 226 character lines on either side of the upper one.
  // Blanks count toward the upper limit just as text does.
  std::vector<Case> cases = {
      {"185 characters, empty path", kBlankNameLine, std::nullopt},
      {"225 characters", kFullLine, std::nullopt},
      {"226 characters", kFullLine + "X", too_long},
      {"255 characters", kFullLine + std::string(30, 'X'), too_long},
      {"226 blanks", kBlankNameLine + std::string(41, ' '), too_long},
      {"184 characters", kBlankNameLine.substr(0, 184), cfg},
      {"empty line", "", cfg},
      {"five-digit number",
       BuildAreaLine(
           [] {
             AreaRecord r = UploadsArea();
             // The number 10000 puts its last digit into column 5, the first separator, and pushes
             // every later column one place to the right.
             r.SetWord(area::kAreaNum, 10000);
             return r;
           }(),
           kArchivers, false),
       cfg},
      {"no blank anywhere", std::string(185, 'x'), cfg},
      {"UNUSED line", BuildUnusedLine(7, "C:\\RA\\"), std::nullopt},
  };
  std::string fields_only = kFullLine;
  for (size_t i = 0; i < fields_only.size(); ++i) {
    // The table holds columns counted from 1, so index i is looked up as i + 1. Everything that is
    // not a separator becomes '#', digits and letters alike.
    if (std::find(std::begin(kBlankColumns), std::end(kBlankColumns), static_cast<int>(i + 1)) ==
        std::end(kBlankColumns)) {
      fields_only[i] = '#';
    }
  }
  cases.push_back({"any text in the fields", fields_only, std::nullopt});
  for (int column : kBlankColumns) {
    // The '0' stands for a number that has grown into its separator, and the tab shows that only a
    // real blank will do, not other white space.
    for (char ch : {'x', '\t', '0'}) {
      std::string line = kFullLine;
      line[column - 1] = ch;
      // to_string prints the code of the character, 120 for 'x' and 9 for the tab, so a failing
      // case stays readable.
      cases.push_back(
          {"column " + std::to_string(column) + " holds " + std::to_string(ch), line, cfg});
    }
    // The separators are tested before the length.
    std::string line = kFullLine + "X";
    line[column - 1] = 'x';
    // The line has two faults at once, a broken separator and 226 characters, and the expected
    // message is the one for the separator.
    cases.push_back({"column " + std::to_string(column) + " and 226", line, cfg});
  }
  for (const Case& c : cases) {
    // Runs the check through FatalMessage, so a line that passes and a line that is refused
    // compare in the same way.
    EXPECT_EQ(FatalMessage([&] { CheckAreaLineLayout(c.line, "7"); }), c.message) << c.what;
  }
}

// Covers the second row of a refusal, which gives the line number, the column and what was found
// there. A tab is named in preference to the separator it pushed out of place, and a line number
// of 0 leaves the "line N" part out.
TEST(CheckAreaLineLayout, DetailRowSaysWhereAndWhat) {
  struct Case {
    std::string what;
    std::string line;
    size_t line_number;
    std::string detail;
    // For a line that was cut at 255 characters, the first number is the length it has in the file
    // and the second the last column that holds text. The default stands for a line that was not
    // cut.
    CutLine cut = {};
  };
  std::string tab_in_name = kFullLine;
  tab_in_name.replace(29, 1, "\t");
  std::string tab_for_blanks = kFullLine;
  // One tab replaces two blanks, so the line is a character shorter and every later separator
  // stands one column too far left. The detail names the tab as the cause, not the first column
  // that is off.
  tab_for_blanks.replace(45, 2, "\t");  // columns 46 and 47 typed as one tab
  std::string pipe = kFullLine;
  pipe[45] = '|';
  std::string nul = kFullLine;
  // Index 9 is column 10, inside the name. All separators are in place and the length is right, so
  // only the test for NUL bytes can refuse this line.
  nul[9] = '\0';
  // With a cut of {300, 225} the text ends at column 225, so the columns up to 300 are reported as
  // blanks behind the path. With {300, 300} there is text beyond them, and the same 255 characters
  // are reported simply as too long.
  const Case cases[] = {
      {"a character", pipe, 7, "line 7, column 46: a '|' where a blank belongs"},
      {"a control byte", WithByte(kFullLine, 184, '\x01'), 3,
       "line 3, column 185: the byte 0x01 where a blank belongs"},
      {"tab before the broken separator", tab_for_blanks, 12, "line 12: a tab (0x09) at column 46"},
      {"tab in the name, a separator broken after it", WithByte(tab_in_name, 95, 'x'), 4,
       "line 4: a tab (0x09) at column 30"},
      {"short line", kFullLine.substr(0, 120), 9,
       "line 9: the line ends at column 120, an area line reaches at least column 185"},
      {"NUL in the name", nul, 2,
       "line 2, column 10: a NUL byte (0x00), which no name or path holds"},
      {"too long", kFullLine + "XY", 5,
       "line 5, FilePath (columns 186-225): the line goes on to column 227"},
      {"padded with blanks beyond column 225", kFullLine + std::string(30, ' '), 5,
       "line 5, FilePath (columns 186-225): the line goes on to column 255 in blanks behind the "
       "FilePath, an area line ends at column 225 at the latest"},
      {"line not known", pipe, 0, "column 46: a '|' where a blank belongs"},
      // Of a line the listing reader cut to 255 characters, the file's columns.
      {"two lines joined",
       (kFullLine + kFullLine).substr(0, 255),
       5,
       "line 5, FilePath (columns 186-225): the line goes on to column 450",
       {450, 450}},
      {"padded with blanks beyond column 255",
       kFullLine + std::string(30, ' '),
       5,
       "line 5, FilePath (columns 186-225): the line goes on to column 300 in blanks behind the "
       "FilePath, an area line ends at column 225 at the latest",
       {300, 225}},
      {"text beyond column 255 behind blanks",
       kFullLine + std::string(30, ' '),
       5,
       "line 5, FilePath (columns 186-225): the line goes on to column 300",
       {300, 300}},
  };
  for (const Case& c : cases) {
    std::optional<FatalStop> refusal =
        Refusal([&] { CheckAreaLineLayout(c.line, "7", c.line_number, c.cut); });
    // Has to stop the test when nothing was refused, because the next line reads the detail out of
    // the optional.
    ASSERT_TRUE(refusal) << c.what;
    EXPECT_EQ(refusal->detail, c.detail) << c.what;
  }
  // A tab in the name alone breaks nothing.
  EXPECT_FALSE(Refusal([&] { CheckAreaLineLayout(tab_in_name, "7", 1); }));
}

// Decodes the line into the record with the default archivers.
std::string Decode(std::string line, AreaRecord& record, bool de_flag = false,
                   bool conversion_mode = false, const Archivers& archivers = kArchivers) {
  // The line is passed by value, so the caller's text stays unchanged whatever the decoder does
  // with it. The path is only returned: a test that wants it in the record must call StoreFilePath
  // afterwards.
  DecodeOptions options;
  options.de_flag = de_flag;
  options.conversion_mode = conversion_mode;
  // The options keep a pointer, not a copy. It is valid here because the archivers outlive the
  // call to DecodeAreaLine.
  options.archivers = &archivers;
  return DecodeAreaLine(line, record, options, "7");
}

AreaRecord PatternRecord(uint8_t seed) {
  AreaRecord r;
  // The step 29 is odd, so any 256 bytes in a row are all different. Two records made from
  // different seeds differ at every offset, so a byte copied by mistake between them cannot go
  // unnoticed.
  for (size_t i = 0; i < AreaRecord::kSize; ++i) r.bytes[i] = static_cast<uint8_t>(seed + i * 29);
  return r;
}

// The offset counts from the start of the record and is the same on both sides, so a field can
// only be copied onto itself.
void CopyBytes(AreaRecord& to, const AreaRecord& from, size_t offset, size_t count) {
  for (size_t i = offset; i < offset + count; ++i) to.bytes[i] = from.bytes[i];
}

// Decoding edits a record that already exists, so bytes the line has no column for must survive.
// The expected record is the untouched target with only the fields of the line copied over it, and
// all bytes are then compared.
TEST(DecodeAreaLine, ChangesNoByteOutsideTheFieldsOfTheLine) {
  for (bool de_flag : {false, true}) {
    SCOPED_TRACE(de_flag ? "DeFlag" : "no DeFlag");
    // The line of one record, decoded over a record full of another pattern.
    AreaRecord source = PatternRecord(0x3C);
    source = Over(source, {.number = 4,
                           .name = "Source of the line",
                           .group = 12,
                           .alt = {3, 0, 99},
                           .dl_level = 1000,
                           .ls_level = 65535,
                           .ul_level = 7,
                           .attrib = 0xA5,
                           .all_groups = true,
                           .cost = 250,
                           .device = 3,
                           .age = 21,
                           .keep_dl = 14,
                           .keep_fd = 999,
                           .arc_type = 3,
                           .upload = 17,
                           .move = 4242,
                           .path = "C:\\FILES\\SOURCE\\"});
    // The seeds 0x3C and 0xC3 lie 0x87 apart, so source and target differ in every byte that the
    // named fields do not set.
    AreaRecord target = PatternRecord(0xC3);
    // The text is the only way from source to target here, so a byte of the source can arrive only
    // through a column of the line.
    std::string path = Decode(BuildAreaLine(source, kArchivers, de_flag), target, de_flag);
    EXPECT_EQ(path, "C:\\FILES\\SOURCE");
    // Decode answers the path without its last backslash, and storing it puts the backslash back.
    // That is why 16 characters are expected in the record although the path compared above has
    // 15.
    StoreFilePath(target, path);

    AreaRecord expected = PatternRecord(0xC3);
    // AreaName and FilePath: the length byte and the characters within it.
    CopyBytes(expected, source, area::kAreaName, 1 + 18);
    // One length byte and the 16 characters of "C:\FILES\SOURCE\". The bytes of the field behind
    // them keep the target's pattern, as they do behind the 18 characters of the name.
    CopyBytes(expected, source, area::kFilePath, 1 + 16);
    CopyBytes(expected, source, area::kAttrib, 1);
    CopyBytes(expected, source, area::kKeepDaysDL, 4);
    CopyBytes(expected, source, area::kMoveArea, 6);     // MoveArea to Group
    CopyBytes(expected, source, area::kDefaultCost, 4);  // DefaultCost, UploadArea
    for (size_t security : {area::kUploadSec, area::kDownloadSec, area::kListSec}) {
      CopyBytes(expected, source, security + area::kLevel, 2);
      // Only one of the two sets of flags travels in the line. The other set must still hold the
      // target's bytes.
      CopyBytes(expected, source, security + (de_flag ? area::kNotFlags : area::kFlags), 4);
    }
    CopyBytes(expected, source, area::kAltGroup, 7);  // AltGroup 1 to 3 and Device
    // Of AllGroups only bit 0 is the line's.
    expected.SetByte(area::kAllGroups, (expected.Byte(area::kAllGroups) & 0xFE) | 1);
    for (size_t i = 0; i < AreaRecord::kSize; ++i) {
      // The casts make a failure print numbers instead of characters.
      EXPECT_EQ(static_cast<int>(target.bytes[i]), static_cast<int>(expected.bytes[i]))
          << "byte " << i;
    }
  }
}

// The table of bits shows that the letters do not follow the order of the bits: attribute 3 is
// 0x08 and attribute 5 is 0x04. Only Y and y mean yes; any other character, a blank or a digit
// included, reads as no.
TEST(DecodeAreaLine, AttributeLetters) {
  // Attributes 1 to 8 and their Attrib bits; the ninth is AllGroups.
  const uint8_t bits[] = {0x01, 0x02, 0x08, 0x10, 0x04, 0x20, 0x40, 0x80};
  struct Letter {
    char ch;
    bool yes;
  };
  const Letter letters[] = {{'Y', true},  {'y', true},  {'N', false}, {'n', false},
                            {' ', false}, {'x', false}, {'1', false}};
  const std::string all_no = kBlankNameLine;
  for (int attribute = 1; attribute <= 9; ++attribute) {
    for (const Letter& letter : letters) {
      std::string line = all_no;
      // Attribute 1 is index 130 (column 131), and each further one lies two places on, up to
      // index 146 (column 147) for the ninth.
      line[130 + 2 * (attribute - 1)] = letter.ch;
      AreaRecord record;
      // Both bytes start with their bits set, so the test also sees that a no clears a bit and
      // does not just leave it alone.
      record.SetByte(area::kAttrib, 0xFF);
      record.SetByte(area::kAllGroups, 1);
      Decode(line, record);
      // The other attributes of the line are N, so the whole byte must equal the single bit under
      // test, or 0.
      uint8_t attrib = attribute <= 8 && letter.yes ? bits[attribute - 1] : 0;
      EXPECT_EQ(record.Byte(area::kAttrib), attrib) << attribute << " '" << letter.ch << "'";
      EXPECT_EQ(record.Byte(area::kAllGroups), attribute == 9 && letter.yes ? 1 : 0)
          << attribute << " '" << letter.ch << "'";
    }
  }
}

// Exporting and importing treat the byte alike: the column shows bit 0, and decoding replaces bit
// 0 while the other seven come from the record below. A value of 2 is therefore written as N and
// is never carried over by the line.
TEST(DecodeAreaLine, AllGroupsColumnIsBitZeroAndTheOtherBitsStay) {
  struct Case {
    uint8_t exported;  // AllGroups of the record the line is made from
    uint8_t under;     // AllGroups of the record the line is decoded over
    char column;
    uint8_t decoded;
  };
  // For example, {0, 255, 'N', 254} clears bit 0 of 255 and keeps the rest, and {1, 2, 'Y', 3}
  // adds bit 0 to 2.
  const Case cases[] = {
      {0, 0, 'N', 0},   {1, 0, 'Y', 1},     {2, 0, 'N', 0},       {3, 0, 'Y', 1},
      {0, 3, 'N', 2},   {1, 2, 'Y', 3},     {2, 2, 'N', 2},       {3, 3, 'Y', 3},
      {255, 0, 'Y', 1}, {0, 255, 'N', 254}, {255, 255, 'Y', 255},
  };
  for (const Case& c : cases) {
    AreaRecord record = UploadsArea();
    record.SetByte(area::kAllGroups, c.exported);
    std::string line = BuildAreaLine(record, kArchivers, false);
    EXPECT_EQ(line[146], c.column) << int{c.exported};
    AreaRecord buffer;
    buffer.SetByte(area::kAllGroups, c.under);
    Decode(line, buffer);
    EXPECT_EQ(buffer.Byte(area::kAllGroups), c.decoded) << int{c.exported} << " " << int{c.under};
  }
}

// A field takes decimal, a leading sign, or hexadecimal behind a '$', aligned to either side, and
// a blank field is 0. The value must then fit the word or byte it is stored in; otherwise the
// detail gives the limit it broke.
TEST(DecodeAreaLine, NumbersWithinTheirFieldAndBeyondIt) {
  const std::string incorrect = "the supplied file is incorrect and unusable!";
  struct Case {
    int column;
    std::string text;
    size_t offset;
    bool is_byte;
    int value;           // when it imports
    std::string detail;  // when it is refused
  };
  const size_t dl_level = area::kDownloadSec + area::kLevel;
  const size_t ls_level = area::kListSec + area::kLevel;
  // The limits are tried on both sides: 65535 and 65536 for a word, 255 and 256 for a byte, and -1
  // below zero. "-0" is accepted, since its value is 0.
  const Case cases[] = {
      {150, "$1F", area::kDefaultCost, false, 31, ""},
      {150, "+12", area::kDefaultCost, false, 12, ""},
      {126, "7  ", area::kUploadSec + area::kFlags + 3, true, 7, ""},
      {48, "7 ", area::kGroup, false, 7, ""},
      {57, "  ", area::kAltGroup + 4, false, 0, ""},
      {175, "$FFF", area::kUploadArea, false, 4095, ""},
      {180, "1   ", area::kMoveArea, false, 1, ""},
      {180, "  -0", area::kMoveArea, false, 0, ""},
      // The limits of a word and of a byte.
      {61, "65535", dl_level, false, 65535, ""},
      {61, "65536", dl_level, false, 0, "DLsec (columns 61-65): 65536 is more than 65535"},
      {61, "99999", dl_level, false, 0, "DLsec (columns 61-65): 99999 is more than 65535"},
      {67, "   -1", ls_level, false, 0, "LSsec (columns 67-71): -1 is less than 0"},
      {154, "255", area::kDevice, true, 255, ""},
      {154, "$FF", area::kDevice, true, 255, ""},
      {154, "256", area::kDevice, true, 0, "Dev (columns 154-156): 256 is more than 255"},
      {158, "300", area::kMinAge, true, 0, "Age (columns 158-160): 300 is more than 255"},
      {158, " -5", area::kMinAge, true, 0, "Age (columns 158-160): -5 is less than 0"},
      {80, "256", area::kDownloadSec + area::kFlags, true, 0,
       "D-A (columns 80-82): 256 is more than 255"},
      {109, " -1", area::kListSec + area::kFlags + 3, true, 0,
       "L-D (columns 109-111): -1 is less than 0"},
      {122, "+25", area::kUploadSec + area::kFlags + 2, true, 25, ""},
  };
  for (const Case& c : cases) {
    std::string line = kUploadsLine;
    // The text replaces as many characters as it has, so the line keeps its length. It must stay
    // inside its field, or it would break a separator and the layout fault would hide the one
    // under test.
    line.replace(static_cast<size_t>(c.column - 1), c.text.size(), c.text);
    AreaRecord record = PatternRecord(0x11);
    AreaRecord before = record;
    std::optional<FatalStop> refusal = Refusal([&] { Decode(line, record); });
    if (c.detail.empty()) {
      // The detail is read only if the assertion fails, and then the optional holds a value, so
      // this dereference never meets an empty one.
      ASSERT_FALSE(refusal) << c.text << ": " << refusal->detail;
      int value = c.is_byte ? record.Byte(c.offset) : record.Word(c.offset);
      EXPECT_EQ(value, c.value) << "column " << c.column << " '" << c.text << "'";
      continue;
    }
    ASSERT_TRUE(refusal) << c.text;
    EXPECT_EQ(refusal->message, incorrect);
    EXPECT_EQ(refusal->detail, c.detail);
    // Nothing of the field is stored cut to its low bits.
    EXPECT_EQ(record.Byte(c.offset), before.Byte(c.offset)) << c.text;
  }
}

// Blanks may stand on one side of a number but not on both: "7  " reads as 7, while " 5 " is
// refused. A tab is reported by its column and not as a bad number, even when digits stand around
// it.
TEST(DecodeAreaLine, AFieldThatIsNoNumberEndsTheRunNamingItsColumns) {
  struct Case {
    int column;
    std::string text;
    std::string detail;
  };
  const Case cases[] = {
      {48, "x ", "G# (columns 48-49): 'x ' is no number"},
      {61, "  1 2", "DLsec (columns 61-65): '  1 2' is no number"},
      {150, " 5 ", "Cst (columns 150-152): ' 5 ' is no number, blanks on both sides of 5"},
      {175, " -5 ", "Upld (columns 175-178): ' -5 ' is no number, blanks on both sides of -5"},
      {61, " 1 2 ", "DLsec (columns 61-65): ' 1 2 ' is no number"},
      {92, "-1 ", "D-D (columns 92-94): '-1 ' is no number"},
      {180, "\t  1", "Move (columns 180-183): a tab (0x09) at column 180"},
      {176, "1\t2", "Upld (columns 175-178): a tab (0x09) at column 177"},
  };
  for (const Case& c : cases) {
    std::string line = kUploadsLine;
    line.replace(static_cast<size_t>(c.column - 1), c.text.size(), c.text);
    AreaRecord record;
    std::optional<FatalStop> refusal = Refusal([&] { Decode(line, record); });
    ASSERT_TRUE(refusal) << c.text;
    EXPECT_EQ(refusal->message, "the supplied file is incorrect and unusable!");
    EXPECT_EQ(refusal->detail, c.detail);
  }
}

// Trailing blanks are padding and are dropped, while leading ones belong to the name. The record
// starts with a pattern, so the length byte has to be written even when the name is empty.
TEST(DecodeAreaLine, NameColumn) {
  struct Case {
    std::string column;
    bool conversion_mode;
    std::string name;
  };
  const Case cases[] = {
      {"Info and Tools", false, "Info and Tools"},
      {"Info and Tools", true, "iNF0 \x92ND T00LS"},
      {"  Leading blanks stay", false, "  Leading blanks stay"},
      {"", false, ""},
      {" ", true, ""},
      {std::string(40, 'z'), false, std::string(40, 'z')},
      {"abc xyz 123", true,
       "\x92"
       "BC XYZ 123"},
  };
  for (const Case& c : cases) {
    std::string line = kUploadsLine;
    // A column of more than 40 characters would make this subtraction wrap around to a huge count,
    // so the names in the table must not be longer.
    std::string column = c.column + std::string(40 - c.column.size(), ' ');
    line.replace(5, 40, column);
    AreaRecord record = PatternRecord(0x22);
    Decode(line, record, false, c.conversion_mode);
    EXPECT_EQ(record.String(area::kAreaName), c.name) << c.column;
    EXPECT_EQ(static_cast<size_t>(record.Byte(area::kAreaName)), c.name.size()) << c.column;
  }
}

// The path comes back in upper case without its last backslash, and StoreFilePath adds one if
// there is room. An empty path is therefore stored as a single backslash.
TEST(DecodeAreaLine, PathColumn) {
  struct Case {
    std::string column;
    std::string returned;
    std::string stored;
  };
  // This path fills all 40 characters without a backslash, so none can be added and it is stored
  // as it is. With p39 the column ends in two backslashes: one is dropped, 39 characters come
  // back, and storing restores the second.
  const std::string p40 = "C:\\" + std::string(37, 'p');
  const std::string p39 = "C:\\" + std::string(35, 'p') + "\\";
  const Case cases[] = {
      {"c:\\files\\new\\", "C:\\FILES\\NEW", "C:\\FILES\\NEW\\"},
      {"C:\\FILES\\NEW", "C:\\FILES\\NEW", "C:\\FILES\\NEW\\"},
      {"", "", "\\"},
      // Blanks behind the path are padding, blanks before it stay.
      {" c:\\x\\ ", " C:\\X", " C:\\X\\"},
      {"C:\\FILES\\UPLOADS\\" + std::string(23, ' '), "C:\\FILES\\UPLOADS", "C:\\FILES\\UPLOADS\\"},
      {std::string(40, ' '), "", "\\"},
      {p40, UpperCase(p40), UpperCase(p40)},
      {p39 + "\\", UpperCase(p39), UpperCase(p39) + "\\"},
  };
  for (const Case& c : cases) {
    // kBlankNameLine is exactly 185 characters long, so whatever is appended starts in column 186,
    // the first of the path.
    std::string line = kBlankNameLine + c.column;
    AreaRecord record;
    std::string path = Decode(line, record);
    EXPECT_EQ(path, c.returned) << c.column;
    StoreFilePath(record, path);
    EXPECT_EQ(record.String(area::kFilePath), c.stored) << c.column;
  }
}

// The archiver number is the index of the matching name plus 1, found without regard to case on
// either side. A blank column gives 0 before any name is compared, so the empty entry in gap is
// not taken for archiver 3.
TEST(DecodeAreaLine, ArchiverLookup) {
  Archivers lower = kArchivers;
  // With an x before every name, ZIP is no longer found. Only the entry set below, in lower case,
  // can still match.
  for (std::string& name : lower) name = "x" + name;
  lower[1] = "arj";
  Archivers gap = kArchivers;
  gap[2] = "";
  Archivers all_named = kArchivers;
  all_named[9] = "UC2";
  Archivers twice = kArchivers;
  // These entries give the same name to more than one archiver. The lowest index wins: ZIP at 4
  // and 7 gives number 5, and ARJ at 0 gives 1.
  twice[0] = "ARJ";
  twice[4] = "ZIP";
  twice[7] = "ZIP";
  struct Case {
    std::string column;
    const Archivers* archivers;
    std::optional<int> arc_type;  // nothing: refused
  };
  const Case cases[] = {
      {"ZIP", &kArchivers, 1},
      {"zip", &kArchivers, 1},
      {"Rar", &kArchivers, 4},
      {"SQZ", &kArchivers, 8},
      {"ARJ", &lower, 2},
      // A blank column is no archiver, whatever the entries are named.
      {"   ", &kArchivers, 0},
      {"   ", &gap, 0},
      {"   ", &all_named, 0},
      {"UC2", &all_named, 10},
      // The first match wins.
      {"ZIP", &twice, 5},
      {"ARJ", &twice, 1},
      // Names of one or two characters match with the blanks after them.
      {"HA ", &kArchivers, 9},
      {"ha ", &kArchivers, 9},
      {" HA", &kArchivers, std::nullopt},
      {"ZI ", &kArchivers, std::nullopt},
      {"ZIP", &lower, std::nullopt},
      {"XYZ", &kArchivers, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string line = kUploadsLine;
    // Index 170 is column 171. Each text in the table is exactly three characters, so the
    // separator behind the column stays where it is.
    line.replace(170, 3, c.column);
    AreaRecord record;
    std::optional<std::string> message =
        FatalMessage([&] { Decode(line, record, false, false, *c.archivers); });
    if (c.arc_type) {
      EXPECT_EQ(message, std::nullopt) << c.column;
      EXPECT_EQ(record.Byte(area::kArcType), *c.arc_type) << "'" << c.column << "'";
    } else {
      EXPECT_EQ(message, "Area 7 contains a invalid Archive-Type!") << "'" << c.column << "'";
    }
  }
}

// With DeFlag the flag columns carry the NotFlags on the way out, so decoding has to use the same
// setting. Decoded without it, the numbers would land in the Flags.
TEST(DecodeAreaLine, DeFlagRestoresNotFlagsAndKeepsFlags) {
  AreaRecord exported;
  SetFlags(exported, area::kDownloadSec, area::kNotFlags, {1, 2, 3, 4});
  exported.SetString(area::kAreaName, "Deflagged");
  exported.SetByte(area::kArcType, 1);
  std::string line = BuildAreaLine(exported, kArchivers, true);
  // The 15 characters from column 80 on hold D-A to D-D, three columns each with one blank between
  // them.
  EXPECT_EQ(line.substr(79, 15), "  1   2   3   4");
  AreaRecord buffer;
  // The buffer has Flags of its own, 9 to 6, which must remain after the line's 1 to 4 have gone
  // into the NotFlags.
  SetFlags(buffer, area::kDownloadSec, area::kFlags, {9, 8, 7, 6});
  Decode(line, buffer, true);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(static_cast<size_t>(buffer.Byte(area::kDownloadSec + area::kNotFlags + i)), 1 + i);
    EXPECT_EQ(static_cast<size_t>(buffer.Byte(area::kDownloadSec + area::kFlags + i)), 9 - i);
  }
}

}  // namespace
}  // namespace keldrix

namespace keldrix {
namespace {

// The line number 9 is what every expected detail in the tests below begins with. A previous area
// of 0 means there was no line before, and a tab column of 0 means there was no tab.
DecodeOptions ParseOptions(uint16_t previous = 0, size_t tab_column = 0) {
  DecodeOptions options;
  options.archivers = &kArchivers;
  options.line_number = 9;
  options.previous_area = previous;
  options.tab_column = tab_column;
  return options;
}

// ParseAreaLine starts from a zeroed record, unlike DecodeAreaLine, which works over the record it
// is given. Both must agree when DecodeAreaLine is handed an empty record, and the parsed path
// stays outside the fields.
TEST(ParseAreaLine, AnswersTheFieldsOverZeroBytesAndThePathWithoutEditingTheLine) {
  for (bool de_flag : {false, true}) {
    const std::string line = de_flag ? kUploadsDeFlagLine : kUploadsLine;
    DecodeOptions options = ParseOptions();
    options.de_flag = de_flag;
    // Left-aligned numbers, which ParseField would turn into zeros in the line.
    std::string left = "1   " + line.substr(4);
    left.replace(47, 2, "1 ");
    const std::string before = left;
    ParsedAreaLine parsed = ParseAreaLine(left, options);
    // Stops on a fault before the parsed fields are read, and gives the fault's own words as the
    // reason.
    ASSERT_FALSE(parsed.fault) << parsed.fault->Detail();
    EXPECT_EQ(left, before);
    EXPECT_EQ(parsed.line.area, 1);
    EXPECT_FALSE(parsed.line.unused);
    EXPECT_EQ(parsed.line.path(), "C:\\FILES\\UPLOADS");
    AreaRecord expected;
    // The field-by-field decoder supplies the expected bytes, so the two readers are compared over
    // the whole record.
    EXPECT_EQ(Decode(left, expected, de_flag), "C:\\FILES\\UPLOADS");
    EXPECT_EQ(parsed.line.fields.bytes, expected.bytes) << (de_flag ? "/D" : "");
    EXPECT_EQ(parsed.line.fields.Word(area::kGroup), 1);
  }
  // A blank Arc column is archiver 0 without the archivers of CONFIG.RA.
  std::string blank_arc = kUploadsLine;
  blank_arc.replace(170, 3, "   ");
  // These options have no archivers at all, so the blank column has to be settled without looking
  // at them.
  ParsedAreaLine no_archiver = ParseAreaLine(blank_arc, DecodeOptions());
  ASSERT_FALSE(no_archiver.fault) << no_archiver.fault->Detail();
  EXPECT_EQ(no_archiver.line.fields.Byte(area::kArcType), 0);
  // An UNUSED line carries no fields, whatever it holds after its name.
  ParsedAreaLine unused = ParseAreaLine("12   " + kUnused + " x|x", ParseOptions(11));
  ASSERT_FALSE(unused.fault);
  EXPECT_EQ(unused.line.area, 12);
  EXPECT_TRUE(unused.line.unused);
  EXPECT_EQ(unused.line.fields.bytes, AreaRecord().bytes);
  EXPECT_EQ(unused.line.path(), "");
  // Blanks beyond the 255 characters read of it are nothing, and so is text
  // shorter than the line of a second area; text for two lines is the line
  // of an area joined to it.
  DecodeOptions cut = ParseOptions(11);
  // The limit is 370 columns of text, twice the 185 of the shortest area line, so 369 is the last
  // value that passes.
  for (size_t text_columns : {255, 300, 369}) {
    cut.cut = {400, text_columns};
    EXPECT_FALSE(ParseAreaLine("12   " + kUnused, cut).fault) << text_columns;
  }
  cut.cut = {400, 370};
  ParsedAreaLine joined = ParseAreaLine("12   " + kUnused, cut);
  ASSERT_TRUE(joined.fault);
  EXPECT_EQ(joined.fault->Detail(),
            "line 9: the UNUSED line goes on to column 370, more than a line holds: is the line "
            "of another area joined to it?");
}

// Most lines here carry two faults, and the expected one shows which test comes first. The message
// is the wording of the refusal, the detail says where it was found.
TEST(ParseAreaLine, AnswersTheFirstFaultInTheOrderTheImportRefusesThem) {
  const std::string incorrect = "the supplied file is incorrect and unusable!";
  const std::string ascending = "please keep the areanumbers ascending!";
  std::string bad_layout = kUploadsLine;
  bad_layout[45] = '|';
  std::string bad_group = kUploadsLine;
  bad_group.replace(47, 2, "x ");
  std::string bad_layout_and_group = bad_group;
  bad_layout_and_group[45] = '|';
  // Replaces the four columns of A# with the number padded by blanks. A number of more than four
  // characters would make the count of blanks wrap around.
  auto numbered = [](std::string line, std::string number) {
    return line.replace(0, 4, number + std::string(4 - number.size(), ' '));
  };
  struct Case {
    std::string what;
    std::string line;
    uint16_t previous;
    size_t tab_column;
    std::string message;  // empty: the blank A#, which USE words itself
    std::string detail;
  };
  // The order is: A# itself, then a number equal to the one before, then the layout, then a number
  // below the one before, then the fields, and last a tab. With 5 as the previous area and a
  // broken column 46, a 5 is refused for its order but a 4 for its layout.
  const Case cases[] = {
      {"blank A#, bad layout", numbered(bad_layout, ""), 3, 0, "", "line 9: "},
      {"A# no number", numbered(bad_layout, "1x"), 3, 0, incorrect,
       "line 9, A# (columns 1-4): '1x  ' is no number"},
      {"empty line", "", 0, 0, incorrect, "line 9, A# (columns 1-4): the line is empty"},
      // What an editor shows as an empty line is no area line with a blank A#.
      {"a line of blanks", "   ", 0, 0, incorrect,
       "line 9, A# (columns 1-4): the line holds only blanks"},
      {"a line of blanks as long as an area line", std::string(kUploadsLine.size(), ' '), 3, 0,
       incorrect, "line 9, A# (columns 1-4): the line holds only blanks"},
      {"A# out of range", numbered(bad_layout, "0"), 0, 0, "Area 0 is out of range! (1-52999)",
       "line 9, A# (columns 1-4): 0 is outside 1-52999"},
      {"A# negative", numbered(kUploadsLine, "  -1"), 0, 0, "Area -1 is out of range! (1-52999)",
       "line 9, A# (columns 1-4): -1 is outside 1-52999"},
      {"number of the line before, before the layout", numbered(bad_layout, "5"), 5, 0, ascending,
       "line 9, A# (columns 1-4): 5 is not above 5, the number of the line before"},
      {"layout before a number below the line before", numbered(bad_layout, "4"), 5, 0,
       "Area 4 is not correctly cfg'd!", "line 9, column 46: a '|' where a blank belongs"},
      {"number below the line before, before the fields", numbered(bad_group, "4"), 5, 0, ascending,
       "line 9, A# (columns 1-4): 4 is not above 5, the number of the line before"},
      {"layout before the fields", numbered(bad_layout_and_group, "6"), 5, 0,
       "Area 6 is not correctly cfg'd!", "line 9, column 46: a '|' where a blank belongs"},
      {"fields before a tab", numbered(bad_group, "6"), 5, 30, incorrect,
       "line 9, G# (columns 48-49): 'x ' is no number"},
      {"a tab", numbered(kUploadsLine, "6"), 5, 30, "Area 6 is not correctly cfg'd!",
       "line 9: a tab (0x09) at column 30"},
      {"UNUSED line below the line before", "4    " + kUnused, 5, 0, ascending,
       "line 9, A# (columns 1-4): 4 is not above 5, the number of the line before"},
  };
  for (const Case& c : cases) {
    ParsedAreaLine parsed = ParseAreaLine(c.line, ParseOptions(c.previous, c.tab_column));
    ASSERT_TRUE(parsed.fault) << c.what;
    // A blank A# is marked by a flag and has no message, so the two must agree in every case.
    EXPECT_EQ(parsed.fault->blank_area_number, c.message.empty()) << c.what;
    EXPECT_EQ(parsed.fault->message, c.message) << c.what;
    EXPECT_EQ(parsed.fault->Detail(), c.detail) << c.what;
  }
}

// What ParseAreaLine answers for a line numbered 1 after no line: the
// layout test, then the fields read column by column.
ParsedAreaLine ReadColumnByColumn(const std::string& line, const DecodeOptions& options) {
  // The slow but plain reading that ParseAreaLine is measured against. It sets the area to 1
  // itself and never looks at A#, so it fits only lines that begin with "1   " and follow no other
  // line.
  ParsedAreaLine read;
  read.line.area = 1;
  read.fault = AreaLineLayoutFault(line, "1", options.line_number);
  // The fields are read only when the layout holds, since the decoder takes them from fixed
  // columns.
  if (!read.fault) read.fault = DecodeAreaFields(line, options, "1", &read.line);
  return read;
}

// Lines as MAKE writes them are read by a faster road; every other line
// must come to the same answer as the reading column by column: each
// column of the lines below is changed to each of these bytes in turn, and
// the lines are cut short and made too long.
TEST(ParseAreaLine, ALineChangedInAnyColumnIsAnsweredAsColumnByColumn) {
  // The length 13 is given because the set contains a NUL. The bytes include digits, signs and
  // '$', which can leave a number readable, next to others that break it.
  const std::string bytes = std::string("x 09-+$Yy\\|\0\xFF", 13);
  std::vector<std::string> lines;
  for (const std::string& base : {kUploadsLine, kFullLine, kBlankNameLine + "C:\\A"}) {
    // Gives every base line the number 1, which ReadColumnByColumn assumes.
    std::string numbered = "1   " + base.substr(4);
    lines.push_back(numbered);
    // Starts at index 4, behind A#, so the area number stays 1 in all lines that reach that far.
    // The last round lies one past the end, where the byte is appended instead of replacing one.
    for (size_t at = 4; at < numbered.size() + 1; ++at) {
      for (char c : bytes) {
        std::string changed = numbered;
        if (at < changed.size()) {
          changed[at] = c;
        } else {
          changed += c;
        }
        lines.push_back(changed);
      }
      // Cut in front of the changed column, this tries every length from 4 characters up to the
      // whole line.
      lines.push_back(numbered.substr(0, at));
    }
    // One character longer than the longest line allowed, whatever the length of the base line.
    lines.push_back(numbered + std::string(kMaxAreaLineLength + 1 - numbered.size(), 'P'));
  }
  size_t faults = 0;
  for (bool de_flag : {false, true}) {
    DecodeOptions options = ParseOptions();
    options.de_flag = de_flag;
    for (const std::string& line : lines) {
      ParsedAreaLine parsed = ParseAreaLine(line, options);
      ParsedAreaLine expected = ReadColumnByColumn(line, options);
      // Has to stop the test if only one side found a fault, because the code below reads both.
      ASSERT_EQ(parsed.fault.has_value(), expected.fault.has_value()) << line;
      if (expected.fault) {
        ++faults;
        EXPECT_EQ(parsed.fault->message, expected.fault->message) << line;
        EXPECT_EQ(parsed.fault->Detail(), expected.fault->Detail()) << line;
        continue;
      }
      EXPECT_EQ(parsed.line.area, 1) << line;
      EXPECT_EQ(parsed.line.fields.bytes, expected.line.fields.bytes) << line;
      EXPECT_EQ(parsed.line.path(), expected.line.path()) << line;
    }
  }
  // RENUM's lines come in any order: a line numbered 1 after one numbered
  // 9000 reads as the first line of a listing does.
  for (const std::string& line : lines) {
    DecodeOptions after_9000 = ParseOptions(9000);
    // The third argument is the area number already read from the line. With 9000 as the area
    // before, ParseAreaLine would refuse the 1 as not ascending.
    ParsedAreaLine renumbered = ParseRenumberedLine(line, after_9000, 1);
    ParsedAreaLine expected = ReadColumnByColumn(line, after_9000);
    ASSERT_EQ(renumbered.fault.has_value(), expected.fault.has_value()) << line;
    if (expected.fault) {
      EXPECT_EQ(renumbered.fault->Detail(), expected.fault->Detail()) << line;
      continue;
    }
    EXPECT_EQ(renumbered.line.area, 1) << line;
    EXPECT_EQ(renumbered.line.fields.bytes, expected.line.fields.bytes) << line;
    EXPECT_EQ(renumbered.line.path(), expected.line.path()) << line;
  }
  // Most changes break the line; some (a digit, a blank, a letter of a
  // name) leave one that reads.
  EXPECT_GT(faults, lines.size());
  // Faults are counted in both rounds, with and without DeFlag, so twice the number of lines is
  // the most there can be. Staying below it shows that some changed lines were read and had their
  // fields compared.
  EXPECT_LT(faults, 2 * lines.size());
}

// In a renumbering the place of a line decides its new number, so a blank A# is passed as 0 and
// stands for a new area. The previous area of 5 in the options would make ParseAreaLine refuse the
// 4 used below.
TEST(ParseRenumberedLine, ABlankAreaNumberIsANewAreaAndTheOrderIsNotTested) {
  std::string blank = "    " + kUploadsLine.substr(4);
  ParsedAreaLine parsed = ParseRenumberedLine(blank, ParseOptions(5), 0);
  ASSERT_FALSE(parsed.fault) << parsed.fault->Detail();
  EXPECT_EQ(parsed.line.area, 0);
  // The fields are the same with and without a number in A#, so the area number is answered only
  // in line.area and is not written into the record.
  EXPECT_EQ(parsed.line.fields.bytes,
            ParseAreaLine(kUploadsLine, ParseOptions()).line.fields.bytes);
  std::string unused_below = "4    " + kUnused;
  parsed = ParseRenumberedLine(unused_below, ParseOptions(5), 4);
  ASSERT_FALSE(parsed.fault) << parsed.fault->Detail();
  EXPECT_TRUE(parsed.line.unused);
  // The layout is still tested for a new area, and the message then calls it Area 0.
  blank[45] = '|';
  parsed = ParseRenumberedLine(blank, ParseOptions(), 0);
  ASSERT_TRUE(parsed.fault);
  EXPECT_EQ(parsed.fault->message, "Area 0 is not correctly cfg'd!");
  EXPECT_EQ(parsed.fault->Detail(), "line 9, column 46: a '|' where a blank belongs");
}

// Checks the parts of a fault one by one, where the tests above compare the finished text. A fault
// in a separator has an empty label and a width of 0, since it belongs to no field.
TEST(ParseAreaLine, AFaultNamesItsLineColumnsLabelAndWhatWasFound) {
  struct Case {
    size_t at;
    std::string text;
    std::string label;
    size_t column;
    size_t width;
    std::string what;
  };
  // The last case starts at column 203, right behind the 202 characters of the line. Its 24
  // letters are therefore appended and bring the line to 226, one too many, and the fault names
  // the whole FilePath column and not the place where the text was added.
  const Case cases[] = {
      {48, "x ", "G#", 48, 2, "'x ' is no number"},
      {61, "65536", "DLsec", 61, 5, "65536 is more than 65535"},
      {171, "XYZ", "Arc", 171, 3, "'XYZ' names no archiver of CONFIG.RA"},
      {46, "|", "", 46, 0, "a '|' where a blank belongs"},
      {203, std::string(24, 'p'), "FilePath", 186, 40, "the line goes on to column 226"},
  };
  for (const Case& c : cases) {
    std::string line = kUploadsLine;
    line.replace(c.at - 1, c.text.size(), c.text);
    ParsedAreaLine parsed = ParseAreaLine(line, ParseOptions());
    ASSERT_TRUE(parsed.fault) << c.text;
    EXPECT_EQ(parsed.fault->line_number, 9u);
    EXPECT_EQ(parsed.fault->label, c.label) << c.text;
    EXPECT_EQ(parsed.fault->column, c.column) << c.text;
    EXPECT_EQ(parsed.fault->width, c.width) << c.text;
    EXPECT_EQ(parsed.fault->what, c.what) << c.text;
  }
}

}  // namespace
}  // namespace keldrix
