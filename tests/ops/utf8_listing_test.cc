// Listings in UTF-8 as the sysop meets them: MAKE /U writes one, USE and
// RENUM tell one by itself and read it as its code page 437 original, and a
// line that code page 437 cannot carry is refused, naming line and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

// The UTF-8 of the code page 437 bytes these tests use, typed out.
std::string Typed(std::string_view cp437) {
  std::string utf8;
  for (char c : cp437) {
    switch (static_cast<uint8_t>(c)) {
      case 0xDA:
        utf8 += "┌";
        break;
      case 0xC4:
        utf8 += "─";
        break;
      case 0xBF:
        utf8 += "┐";
        break;
      case 0x81:
        utf8 += "ü";
        break;
      case 0x8E:
        utf8 += "Ä";
        break;
      case 0x9A:
        utf8 += "Ü";
        break;
      case 0x84:
        utf8 += "ä";
        break;
      case 0xB0:
        utf8 += "░";
        break;
      case 0x01:
        utf8 += "☺";
        break;
      case 0x0A:
        utf8 += "◙";
        break;
      case 0x7F:
        utf8 += "⌂";
        break;
      case 0xFF:
        utf8 += "\u00A0";
        break;
      default:
        EXPECT_LT(static_cast<uint8_t>(c), 0x80) << "no typed form for " << int(uint8_t(c));
        utf8 += c;
    }
  }
  return utf8;
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Records whose every listing field fits its column and survives a round
// trip, with the given names and paths; the other bytes hold patterns.
std::vector<AreaRecord> StoreNamed(const std::vector<std::string>& names,
                                   const std::vector<std::string>& paths) {
  std::vector<AreaRecord> records;
  for (size_t i = 0; i < names.size() || i < paths.size(); ++i) {
    uint16_t k = static_cast<uint16_t>(i + 1);
    AreaRecord r = PatternArea(k, static_cast<uint8_t>(29 * k));
    if (i < names.size()) r.SetString(area::kAreaName, names[i]);
    if (i < paths.size()) r.SetString(area::kFilePath, paths[i]);
    r.SetByte(area::kArcType, static_cast<uint8_t>(1 + i % 8));
    r.SetByte(area::kAllGroups, k % 2);
    r.SetByte(area::kDevice, 1);  // no directory is made for these paths
    // No Upld or Move that RENUM would rewrite or refuse.
    r.SetWord(area::kUploadArea, 0);
    r.SetWord(area::kMoveArea, 0);
    records.push_back(r);
  }
  return records;
}

TEST(Utf8Listing, MakeWritesEveryLineInUtf8WithCrLfAndNoMark) {
  Board board;
  board.WriteAreas(StoreNamed({"M\x81sik \x01 \x84rger\x7F\xFF", "", "Plain"}, {}));
  ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();
  std::vector<std::string> cp437 = board.ListingLines();
  ASSERT_EQ(cp437.size(), 4u);

  ASSERT_EQ(board.Run({"MAKE", "/U"}), 0) << board.Screen();

  std::vector<std::string> utf8;
  for (const std::string& line : cp437) utf8.push_back(Typed(line));
  EXPECT_EQ(board.File("KELDRIX.LST"), Crlf(utf8));
  EXPECT_TRUE(utf8[0].starts_with("A#   ┌──")) << utf8[0];
  EXPECT_TRUE(utf8[1].starts_with("1    Müsik ☺ ärger⌂\u00A0 ")) << utf8[1];
  // The screen shows the same as for a listing of code page 437.
  std::vector<std::string> rows = board.ScreenRows();
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[3], "3    Plain");
  EXPECT_EQ(rows[5], "KELDRIX.LST has been created.. 3 areas processed..");
}

TEST(Utf8Listing, EverySpellingOfTheOptionAsksForUtf8) {
  for (const char* option : {"/U", "/UTF8", "/u", "/Utf8"}) {
    Board board;
    board.WriteAreas({Area(1, "M\x81sik")});
    ASSERT_EQ(board.Run({"MAKE", option}), 0) << board.Screen();
    EXPECT_TRUE(board.ListingLines()[1].starts_with("1    Müsik ")) << option;
  }
}

TEST(Utf8Listing, MakeWarnsOnlyOfNulWhichNoListingCarries) {
  struct Case {
    const char* what;
    std::string name;
    std::string warning;  // empty: none, and USE gives FILES.RA back
  };
  const Case cases[] = {
      {"CR", "Wide\r", ""},
      {"LF", "\nWide", ""},
      {"Ctrl-Z",
       "Wi\x1A"
       "de",
       ""},
      {"NUL", std::string("Wi\0de", 5),
       "\xFE Area 2, AreaName (columns 6-45): a NUL byte (0x00) at column 8 breaks the line"},
  };
  for (const Case& c : cases) {
    Board board;
    std::vector<AreaRecord> records = StoreNamed({"One", c.name}, {});
    board.WriteAreas(records);
    std::string files_ra = board.File("C:\\RA\\FILES.RA");

    ASSERT_EQ(board.Run({"MAKE", "/U"}), 0) << board.Screen();

    std::vector<std::string> rows = board.ScreenRows();
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    ASSERT_GE(rows.size(), 2u);
    if (c.warning.empty()) {
      EXPECT_EQ(rows.back(), "KELDRIX.LST has been created.. 2 areas processed..") << c.what;
      EXPECT_EQ(board.ListingLines().size(), 3u) << c.what;
      ASSERT_EQ(board.Run({"USE"}), 0) << c.what << "\n" << board.Screen();
      EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra) << c.what;
    } else {
      EXPECT_EQ(rows.back(), c.warning) << c.what;
      EXPECT_EQ(board.Run({"USE"}), 1) << c.what;
      EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra) << c.what;
    }
  }
}

// Names with every byte from 0x01 to 0xFF, 40 to a name, none ending in a
// blank (the import drops trailing blanks); paths with every byte but the
// small letters (the import upper-cases them), 39 to a path before its "\".
std::vector<AreaRecord> EveryByteStore() {
  std::vector<std::string> names, paths;
  std::string name, path;
  for (int b = 0xFF; b >= 0x01; --b) {
    char c = static_cast<char>(b);
    name += c;
    if (name.size() == 40) names.push_back(std::move(name)), name.clear();
    if (b >= 'a' && b <= 'z') continue;
    path += c;
    if (path.size() == 39) paths.push_back(path + "\\"), path.clear();
  }
  names.push_back(name);
  paths.push_back(path + "\\");
  for (const std::string& n : names) EXPECT_NE(n.back(), ' ');
  return StoreNamed(names, paths);
}

class EveryByteRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(EveryByteRoundTrip, MakeUThenUseKeepsFilesRaByteForByte) {
  Board board;
  std::string before = FilesRaBytes(EveryByteStore());
  board.fs.AddFile("C:\\RA\\FILES.RA", before);
  std::vector<std::string> make = {"MAKE", "/U"}, use = {"USE"};
  if (GetParam()) {
    make.push_back("/D");
    use.push_back("/D");
  }

  ASSERT_EQ(board.Run(make), 0) << board.Screen();
  // Nothing in a name or a path ends or breaks a line of the listing.
  EXPECT_EQ(board.ListingLines().size(), EveryByteStore().size() + 1);
  ASSERT_EQ(board.Run(use), 0) << board.Screen();

  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), before);
}

INSTANTIATE_TEST_SUITE_P(Utf8Listing, EveryByteRoundTrip, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "DeFlag" : "Flags"; });

// A board whose names hold code page 437 letters, and its listing of code
// page 437 as MAKE writes it.
struct Cp437Board {
  Cp437Board() {
    records = StoreNamed({"M\x81sik", "B\x81\x63her \xB0\xB0", "\x84rger", "Plain"},
                         {"C:\\FILES\\M\x9AS\\", "C:\\FILES\\B\x9A\\", "C:\\\x8E\\", "C:\\P\\"});
    board.WriteAreas(records);
    EXPECT_EQ(board.Run({"MAKE"}), 0);
    listing = board.File("KELDRIX.LST");
  }
  // Each line in UTF-8, as MAKE /U writes it.
  std::string Utf8Listing() {
    Board other;
    other.WriteAreas(records);
    EXPECT_EQ(other.Run({"MAKE", "/U"}), 0);
    return other.File("KELDRIX.LST");
  }

  Board board;
  std::vector<AreaRecord> records;
  std::string listing;
};

std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (size_t at; (at = text.find(from)) != std::string_view::npos;) {
    out.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  return out.append(text);
}

TEST(Utf8Listing, UseReadsAUtf8ListingAsItsOriginalWhateverWroteIt) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> edit;  // of the MAKE /U listing
  };
  const Case cases[] = {
      {"as MAKE /U wrote it", [](const std::string& u) { return u; }},
      {"with a byte-order mark", [](const std::string& u) { return kBom + u; }},
      {"with line ends of Linux", [](const std::string& u) { return Replaced(u, "\r\n", "\n"); }},
      {"with a Ctrl-Z at the end", [](const std::string& u) { return u + "\x1A"; }},
  };
  Cp437Board original;
  ASSERT_EQ(original.board.Run({"USE"}), 0);
  std::string expected = original.board.File("C:\\RA\\FILES.RA");
  std::string utf8 = original.Utf8Listing();
  ASSERT_NE(utf8, original.listing);

  for (const Case& c : cases) {
    Cp437Board b;
    b.board.fs.AddFile("KELDRIX.LST", c.edit(utf8));
    ASSERT_EQ(b.board.Run({"USE"}), 0) << c.what << "\n" << b.board.Screen();
    EXPECT_EQ(b.board.File("C:\\RA\\FILES.RA"), expected) << c.what;
  }
}

TEST(Utf8Listing, ControlCharactersOfAnEditorCountAsTheirBytes) {
  // iconv and editors keep 0x01 as U+0001 where MAKE /U writes U+263A.
  Board board;
  std::vector<AreaRecord> records = StoreNamed({"Smile \x01 here"}, {});
  board.WriteAreas(records);
  ASSERT_EQ(board.Run({"MAKE", "/U"}), 0);
  std::string listing = board.File("KELDRIX.LST");
  ASSERT_NE(listing.find("☺"), std::string::npos);
  board.fs.AddFile("KELDRIX.LST", Replaced(listing, "☺", "\x01"));

  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();

  EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), FilesRaBytes(records));
}

// The screen rows of a refusal: the error line and its detail row.
void ExpectRefusal(const Board& board, const std::string& detail) {
  std::vector<std::string> rows = board.ScreenRows();
  auto error = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
    return row.find("\xFE Error: ") != std::string::npos;
  });
  ASSERT_TRUE(error != rows.end() && error + 1 != rows.end()) << board.Screen();
  EXPECT_TRUE(error->ends_with("\xFE Error: the supplied file is incorrect and unusable!"))
      << board.Screen();
  EXPECT_EQ(error[1], "  " + detail) << board.Screen();
}

TEST(Utf8Listing, UseRefusesARawTabButReadsTheGlyphOfATab) {
  Cp437Board b;
  std::string utf8 = b.Utf8Listing();
  size_t name = utf8.find("Bücher");
  ASSERT_NE(name, std::string::npos);
  Board glyph;
  glyph.WriteAreas(b.records);
  glyph.fs.AddFile("KELDRIX.LST", std::string(utf8).replace(name + 1, 2, "\u25CB"));
  ASSERT_EQ(glyph.Run({"USE"}), 0) << glyph.Screen();
  EXPECT_EQ(glyph.Areas()[1].String(area::kAreaName), "B\tcher \xB0\xB0");

  b.board.fs.AddFile("KELDRIX.LST", utf8.replace(name + 1, 2, "\t"));
  std::string files_ra = b.board.File("C:\\RA\\FILES.RA");
  EXPECT_EQ(b.board.Run({"USE"}), 1);
  std::vector<std::string> rows = b.board.ScreenRows();
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[3], "\xFE Error: Area 2 is not correctly cfg'd!") << b.board.Screen();
  EXPECT_EQ(rows[4], "  line 3: a tab (0x09) at column 7") << b.board.Screen();
  EXPECT_EQ(b.board.File("C:\\RA\\FILES.RA"), files_ra);
}

struct RefusalCase {
  const char* name;
  std::string from, to;  // replaced once in line 3 of the MAKE /U listing
  bool byte_order_mark;
  std::string detail;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const RefusalCase kRefusals[] = {
    {"EuroSign", "Bücher", "Bü€her", false,
     "line 3, column 8: U+20AC is no character of code page 437"},
    {"LoneContinuationByte", "Bücher", "Bü\x80her", false,
     "line 3, column 8: the byte 0x80 starts no UTF-8 character"},
    {"TruncatedSequence", "Bücher", "B\xC3", false,
     "line 3, column 7: the UTF-8 character 0xC3 is cut short"},
    {"TruncatedAtTheLineEnd", "\\\r\n3", "\\\xE2\x94\r\n3", false,
     "line 3, column 198: the UTF-8 character 0xE2 0x94 is cut short"},
    {"CodePage437ByteAfterAMark", "Bücher", "B\x81\x63her", true,
     "line 3, column 7: the byte 0x81 starts no UTF-8 character"},
};

class Utf8Refusal : public ::testing::TestWithParam<RefusalCase> {};

// The MAKE /U listing of the board with the case's fault in the line that
// starts at `line_start`.
std::string BrokenListing(const RefusalCase& c, std::string utf8, size_t line_start) {
  size_t at = utf8.find(c.from, line_start);
  EXPECT_NE(at, std::string::npos) << c.name;
  if (at != std::string::npos) utf8.replace(at, c.from.size(), c.to);
  return (c.byte_order_mark ? kBom : "") + utf8;
}

TEST_P(Utf8Refusal, UseWritesNothing) {
  const RefusalCase& c = GetParam();
  Cp437Board b;
  std::string utf8 = b.Utf8Listing();
  b.board.fs.AddFile("KELDRIX.LST", BrokenListing(c, utf8, utf8.find("\r\n2 ")));
  b.board.fs.AddFile("C:\\RA\\FILES.RDX", "old index");
  std::string files_ra = b.board.File("C:\\RA\\FILES.RA");

  EXPECT_EQ(b.board.Run({"USE"}), 1);

  ExpectRefusal(b.board, c.detail);
  EXPECT_EQ(b.board.File("C:\\RA\\FILES.RA"), files_ra);
  EXPECT_EQ(b.board.File("C:\\RA\\FILES.RDX"), "old index");
  EXPECT_FALSE(b.board.Exists("C:\\RA\\files.tmp"));
  // Nor are the FDB files of the line before the refused one made.
  for (std::string_view kind : {"HDR", "IDX", "TXT"})
    EXPECT_FALSE(b.board.Exists(FdbFile(kind, 1)));
}

TEST_P(Utf8Refusal, RenumMovesAndWritesNothing) {
  const RefusalCase& c = GetParam();
  Cp437Board b;
  std::string utf8 = b.Utf8Listing();
  // Line 2 is numbered 2, so that every line would move down by one.
  utf8.replace(utf8.find("\r\n1 ") + 2, 1, "2");
  std::string listing = BrokenListing(c, utf8, utf8.rfind("\r\n2 "));
  b.board.fs.AddFile("KELDRIX.LST", listing);
  b.board.fs.AddFile("C:\\RA\\FDB\\HDR\\FDB2.HDR", "area 2");
  std::string files_ra = b.board.File("C:\\RA\\FILES.RA");

  EXPECT_EQ(b.board.Run({"RENUM"}), 1);

  ExpectRefusal(b.board, c.detail);
  EXPECT_EQ(b.board.File("KELDRIX.LST"), listing);
  EXPECT_EQ(b.board.File("C:\\RA\\FDB\\HDR\\FDB2.HDR"), "area 2");
  EXPECT_FALSE(b.board.Exists("C:\\RA\\FDB\\HDR\\FDB1.HDR"));
  EXPECT_EQ(b.board.File("C:\\RA\\FILES.RA"), files_ra);
}

INSTANTIATE_TEST_SUITE_P(Utf8Listing, Utf8Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The listing as an editor that read it right saves it in Windows-1252 or
// Latin-1: the letters as that code page has them, the box characters,
// which it lacks, as '?'. The letters would land in FILES.RA as others.
std::string SavedAsLatin1(std::string_view cp437) {
  std::string latin1;
  for (char c : cp437) {
    switch (static_cast<uint8_t>(c)) {
      case 0x81:  // ü
        latin1 += '\xFC';
        break;
      case 0x9A:  // Ü
        latin1 += '\xDC';
        break;
      case 0x84:  // ä
        latin1 += '\xE4';
        break;
      case 0x8E:  // Ä
        latin1 += '\xC4';
        break;
      default:
        latin1 += static_cast<uint8_t>(c) < 0x80 ? c : '?';
    }
  }
  return latin1;
}

TEST(Utf8Listing, UseAndRenumRefuseAListingSavedInACodePageWithoutTheBox) {
  const std::string detail =
      "line 2, column 7: the byte 0xFC ('\xFC' in code page 437), in a listing whose header "
      "holds '?' for its box characters: an editor saved it as Windows-1252 or Latin-1, where "
      "the byte is another letter; save it as code page 437 or UTF-8";
  for (const char* command : {"USE", "RENUM"}) {
    Cp437Board b;
    std::string listing = SavedAsLatin1(b.listing);
    ASSERT_NE(listing.find("1    M\xFCsik"), std::string::npos);
    b.board.fs.AddFile("KELDRIX.LST", listing);
    std::string files_ra = b.board.File("C:\\RA\\FILES.RA");

    EXPECT_EQ(b.board.Run({command}), 1) << command;

    // The detail runs on over the rows below its first.
    std::vector<std::string> rows = b.board.ScreenRows();
    auto error = std::find(rows.begin(), rows.end(),
                           "\xFE Error: the supplied file is incorrect and unusable!");
    ASSERT_TRUE(error != rows.end() && error + 1 != rows.end()) << b.board.Screen();
    EXPECT_EQ(error[1], ("  " + detail).substr(0, 80)) << b.board.Screen();
    EXPECT_EQ(b.board.File("C:\\RA\\FILES.RA"), files_ra) << command;
    EXPECT_EQ(b.board.File("KELDRIX.LST"), listing) << command;
    EXPECT_FALSE(b.board.Exists("C:\\RA\\files.tmp")) << command;
  }
  // Of names and paths in ASCII alone nothing was lost.
  Board plain;
  plain.WriteAreas(StoreNamed({"Musik", "Plain"}, {"C:\\FILES\\M\\", "C:\\P\\"}));
  ASSERT_EQ(plain.Run({"MAKE"}), 0);
  std::string files_ra = plain.File("C:\\RA\\FILES.RA");
  plain.fs.AddFile("KELDRIX.LST", SavedAsLatin1(plain.File("KELDRIX.LST")));
  ASSERT_EQ(plain.Run({"USE"}), 0) << plain.Screen();
  EXPECT_EQ(plain.File("C:\\RA\\FILES.RA"), files_ra);
}

// Where such an editor put '?' for a character its code page lacks (│), and
// the listing holds no letter above 0x7F, the name is refused against the
// one FILES.RA holds; a '?' FILES.RA holds itself is read as before.
TEST(Utf8Listing, UseAndRenumRefuseANameWhoseCharacterAnEditorSavedAsAQuestionMark) {
  const std::string detail =
      "line 2, AreaName (column 12): a '?' where FILES.RA holds '\xB3' (0xB3), in a listing whose "
      "header holds '?' for its box characters: an editor saved it as Windows-1252 or Latin-1, "
      "which lack the character; save it as code page 437 or UTF-8";
  for (const char* command : {"USE", "RENUM"}) {
    Board board;
    board.WriteAreas(StoreNamed({"Games \xB3 Fun", "Why? Not", "Plain"}, {}));
    ASSERT_EQ(board.Run({"MAKE"}), 0);
    std::string listing = SavedAsLatin1(board.File("KELDRIX.LST"));
    // RENUM has areas to move: the second line is numbered 2 more.
    if (std::string(command) == "RENUM") listing.replace(listing.find("\r\n2 ") + 2, 1, "4");
    board.fs.AddFile("KELDRIX.LST", listing);
    std::string files_ra = board.File("C:\\RA\\FILES.RA");

    EXPECT_EQ(board.Run({command}), 1) << command;

    std::vector<std::string> rows = board.ScreenRows();
    auto error = std::find(rows.begin(), rows.end(),
                           "\xFE Error: Area 1 has an AreaName an editor changed!");
    ASSERT_TRUE(error != rows.end() && error + 1 != rows.end()) << board.Screen();
    EXPECT_EQ(error[1], ("  " + detail).substr(0, 80)) << board.Screen();
    EXPECT_EQ(board.File("C:\\RA\\FILES.RA"), files_ra) << command;
    EXPECT_EQ(board.File("KELDRIX.LST"), listing) << command;
  }
  Board plain;
  plain.WriteAreas(StoreNamed({"Why? Not", "Plain"}, {}));
  ASSERT_EQ(plain.Run({"MAKE"}), 0);
  std::string files_ra = plain.File("C:\\RA\\FILES.RA");
  plain.fs.AddFile("KELDRIX.LST", SavedAsLatin1(plain.File("KELDRIX.LST")));
  ASSERT_EQ(plain.Run({"USE"}), 0) << plain.Screen();
  EXPECT_EQ(plain.File("C:\\RA\\FILES.RA"), files_ra);
}

// Every line after the header numbered one higher than its position.
std::string Shifted(std::string listing) {
  for (char digit = '4'; digit >= '1'; --digit) {
    size_t at = listing.find(std::string("\r\n") + digit + " ");
    listing[at + 2] = static_cast<char>(digit + 1);
  }
  return listing;
}

TEST(Utf8Listing, RenumWritesTheListingInTheEncodingItRead) {
  Cp437Board original;
  original.board.fs.AddFile("KELDRIX.LST", Shifted(original.listing));
  ASSERT_EQ(original.board.Run({"RENUM"}), 0) << original.board.Screen();
  std::vector<std::string> renumbered = original.board.ListingLines();
  ASSERT_EQ(renumbered.size(), 5u);
  ASSERT_EQ(renumbered[1].substr(0, 10), "1    M\x81sik");
  std::string files_ra = original.board.File("C:\\RA\\FILES.RA");

  for (bool mark : {false, true}) {
    Cp437Board b;
    b.board.fs.AddFile("KELDRIX.LST", (mark ? kBom : "") + Shifted(b.Utf8Listing()));

    ASSERT_EQ(b.board.Run({"RENUM"}), 0) << b.board.Screen();

    std::vector<std::string> expected;
    for (const std::string& line : renumbered) expected.push_back(Typed(line));
    expected[0] = (mark ? kBom : "") + expected[0];
    EXPECT_EQ(b.board.ListingLines(), expected) << "mark " << mark;
    EXPECT_EQ(b.board.File("C:\\RA\\FILES.RA"), files_ra) << "mark " << mark;
  }
}

TEST(Utf8Listing, RenumWritesAnewOnlyTheColumnsItRenumbers) {
  // Areas 2, 3 and 4 become 1, 2 and 3; the Move column of area 4 names
  // area 3, so it changes too. The name holds U+0001 as iconv writes it.
  Board board;
  std::vector<AreaRecord> records = StoreNamed({"Two", "Three", "Smile \x01 here"}, {});
  for (uint16_t i = 0; i < 3; ++i) {
    records[i].SetWord(area::kAreaNum, static_cast<uint16_t>(i + 2));
    records[i].SetWord(area::kUploadArea, 0);
    records[i].SetWord(area::kMoveArea, i == 2 ? 3 : 0);
  }
  board.WriteAreas(records);
  ASSERT_EQ(board.Run({"MAKE", "/U"}), 0) << board.Screen();
  std::string listing = Replaced(board.File("KELDRIX.LST"), "☺", "\x01");
  board.fs.AddFile("KELDRIX.LST", listing);
  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_EQ(lines[3].substr(179, 4), "   3");

  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();

  std::vector<std::string> expected = lines;
  for (size_t i = 1; i <= 3; ++i) expected[i].replace(0, 4, std::to_string(i) + "   ");
  expected[3].replace(179, 4, "   2");
  EXPECT_EQ(board.ListingLines(), expected);
}

TEST(Utf8Listing, RenumCutsALineTo255Characters) {
  Board board;
  board.WriteAreas({Area(1, "One"), UnusedArea(2)});
  ASSERT_EQ(board.Run({"MAKE", "/U"}), 0);
  std::vector<std::string> lines = board.ListingLines();
  ASSERT_EQ(lines.size(), 3u);
  // An UNUSED line is never tested for its length; 300 characters of which
  // 255 - 200 are "░".
  std::string shaded;
  for (int i = 0; i < 100; ++i) shaded += "░";
  lines[2] = "3" + lines[2].substr(1) + shaded;
  board.WriteListing(lines);

  ASSERT_EQ(board.Run({"RENUM"}), 0) << board.Screen();

  std::string expected = "2" + lines[2].substr(1, lines[2].size() - 1 - shaded.size());
  for (int i = 0; i < 55; ++i) expected += "░";
  EXPECT_EQ(board.ListingLines()[2], expected);
}

}  // namespace
}  // namespace keldrix::testing
