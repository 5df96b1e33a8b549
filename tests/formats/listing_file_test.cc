#include "formats/listing_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/listing_layout.h"
#include "support/memory_file_system.h"
#include "util/stop.h"

namespace keldrix {
namespace {

const std::string kUtf8Box = "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90";  // ┌─┐

struct Read {
  ListingEncoding encoding;
  std::string header;
  std::vector<std::string> lines;
};

Read ReadListing(const std::string& content) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\KELDRIX.LST", content);
  ListingReader reader(File::Open(fs, "C:\\KELDRIX.LST", OpenMode::kReadOnly));
  Read read{reader.encoding(), reader.header(), {}};
  while (!reader.AtEnd()) read.lines.push_back(reader.ReadLine());
  reader.Close();
  return read;
}

std::string WriteListing(ListingEncoding encoding, const std::string& header,
                         const std::vector<std::string>& lines) {
  MemoryFileSystem fs;
  ListingWriter writer(File::Open(fs, "C:\\OUT.LST", OpenMode::kCreate), encoding);
  writer.WriteAsRead(header);
  for (const std::string& line : lines) writer.WriteLine(line);
  writer.Close();
  return fs.Content("C:\\OUT.LST").value_or("<missing>");
}

TEST(ListingReader, RefusesALineLongerThanAnyListingLineByItsNumber) {
  const std::string lines = "header\r\n1\r\n";
  Read read = ReadListing(lines + std::string(kMaxListingLineBytes, 'x') + "\r\n");
  EXPECT_EQ(read.lines.back(), std::string(255, 'x'));
  for (const std::string& line_end : {std::string(""), std::string("\r\n")}) {
    try {
      ReadListing(lines + std::string(kMaxListingLineBytes + 1, '\0') + line_end);
      ADD_FAILURE() << "not refused";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.detail,
                "line 3: more than 4096 bytes without a line end, no listing line is so long");
    }
  }
}

TEST(ListingReader, RefusesALineBeyondTheHeaderAndOneLinePerArea) {
  // The header and 52999 area lines are the most a listing holds; a pipe
  // that hands over lines without end is refused at the first line more.
  std::string most = "header\r\n";
  for (int i = 1; i <= 52999; ++i) most += "1\r\n";
  EXPECT_EQ(ReadListing(most).lines.size(), 52999u);
  for (const std::string& more : {std::string("1"), std::string("\r\n"), std::string("\n")}) {
    try {
      ReadListing(most + more);
      ADD_FAILURE() << "not refused";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.detail,
                "line 53001: a listing holds at most 53000 lines, its header and one for each "
                "of the areas 1 to 52999");
    }
  }
}

TEST(ListingReader, CountsEveryKindOfLineEndAcrossTheBlocksItReads) {
  // CR, LF and CR LF each end one line, a CR LF split between two reads of
  // the file too; a line too long is named by the line it is.
  // 5459 lines of "y" behind the header, then one whose CR is the last byte of the first read.
  std::string lines = "h\r\n";
  for (int i = 0; i < 5459; ++i) lines += "y\r\n";
  lines += "yyy\r\n";
  ASSERT_EQ(lines[16384 - 1], '\r');
  Read split = ReadListing(lines + "2\n");
  ASSERT_EQ(split.lines.size(), 5461u);
  EXPECT_EQ(split.lines[5459], "yyy");
  EXPECT_EQ(split.lines[5460], "2");
  struct Case {
    std::string start;
    std::string detail;
  };
  const Case cases[] = {
      {"h\r1\n2\r\n\n", "line 5: "},
      {"h\n\r\r\n", "line 4: "},
      {lines, "line 5462: "},
      {"h" + std::string(20000, '\n'), "line 20001: "},
  };
  for (const Case& c : cases) {
    try {
      ReadListing(c.start + std::string(kMaxListingLineBytes + 1, 'x') + "\x1A");
      ADD_FAILURE() << "not refused";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.detail, c.detail +
                                 "more than 4096 bytes without a line end, no listing "
                                 "line is so long");
    }
  }
  // A Ctrl-Z before the line grows too long ends the listing there.
  EXPECT_EQ(ReadListing("h\n" + std::string(kMaxListingLineBytes, 'x') + "\x1A" +
                        std::string(kMaxListingLineBytes, 'x'))
                .lines.size(),
            1u);
}

// An empty line between the halves of a line end an editor turned about
// (LF CR, CR CR LF) is refused, naming the line end before it; an empty line
// between two line ends of one kind is read as the empty line it is, for the
// import to refuse by its number.
TEST(ListingReader, NamesTheLineEndsAroundAnEmptyLineThatAreTurnedAbout) {
  auto turned = [](int line, const std::string& ends) {
    return "line " + std::to_string(line) + ": the line is empty, line " +
           std::to_string(line - 1) + " ends in " + ends +
           " instead of CR LF: save the listing with CR LF line ends";
  };
  const std::string lf_cr = "LF CR (0x0A 0x0D)";
  const std::string cr_cr_lf = "CR CR LF (0x0D 0x0D 0x0A)";
  struct Case {
    std::string content;
    std::string refusal;  // empty: read to its end
    std::vector<std::string> lines = {};
  };
  const Case cases[] = {
      {"h\n\r1\n\r", turned(2, lf_cr)},
      {"h\r\r\n1\r\r\n", turned(2, cr_cr_lf)},
      {"h\r\n1\r\n2\n\r3\r\n", turned(4, lf_cr)},
      {"h\r\n1\r\n2\r\r\n", turned(4, cr_cr_lf)},
      // UTF-8 and UTF-16 alike.
      {"\xEF\xBB\xBFh\n\r1", turned(2, lf_cr)},
      {std::string("\xFF\xFEh\0\r\0\r\0\n\0", 10), turned(2, cr_cr_lf)},
      {"h\r\n1\r\n\r\n2", "", {"1", "", "2"}},
      {"h\n1\n\n2", "", {"1", "", "2"}},
      {"h\r1\r\r2", "", {"1", "", "2"}},
      {"h\r\n1\r\n\n2", "", {"1", "", "2"}},
      {"h\n\r\n1", "", {"", "1"}},
  };
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(ReadListing(c.content).lines, c.lines) << c.content;
      EXPECT_EQ(c.refusal, "") << c.content;
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, "the supplied file is incorrect and unusable!");
      EXPECT_EQ(stop.detail, c.refusal) << c.content;
    }
  }
}

// A listing in UTF-16 without its byte-order mark (iconv -t UTF-16LE) is
// refused as such at once, not for a NUL byte on each of its lines; a file
// that begins otherwise is read as bytes.
TEST(ListingReader, RefusesUtf16WithoutItsMarkNamingTheByteOrder) {
  auto refusal = [](const std::string& order) {
    return "line 1: every second byte is a NUL byte (0x00), the listing looks like UTF-16 (" +
           order + ") without a byte-order mark; save it with the mark, or as code page 437";
  };
  struct Case {
    std::string content;
    std::string refusal;  // empty: read as it is
  };
  const Case cases[] = {
      {std::string("A\0#\0 \0 \0\x0C\x25\r\0\n\0", 14), refusal("little-endian")},
      {std::string("\0A\0#\0 \0 \x25\x0C\0\r\0\n", 14), refusal("big-endian")},
      // With its mark it is read; a NUL byte elsewhere is a line's to refuse.
      {std::string("\xFF\xFE"
                   "A\0#\0 \0 \0\r\0\n\0",
                   14),
       ""},
      {std::string("A# \0 \0 \0\r\n1", 11), ""},
      {std::string("A\0#\0\r\n", 6), ""},
  };
  for (const Case& c : cases) {
    try {
      ReadListing(c.content);
      EXPECT_EQ(c.refusal, "");
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, "the supplied file is incorrect and unusable!");
      EXPECT_EQ(stop.detail, c.refusal);
    }
  }
}

// MAKE's header of code page 437 behind the UTF-8 mark is the sign that the
// letters are code page 437: the first is refused as such at once.
TEST(ListingReader, RefusesCodePage437BehindTheUtf8Mark) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string marked =
      "line 2, column 7: the byte 0x81 ('\x81' in code page 437), in a listing whose header is "
      "MAKE's in code page 437 behind the UTF-8 byte-order mark (0xEF 0xBB 0xBF): an editor "
      "marked it as UTF-8 and kept its bytes; take the mark away";
  struct Case {
    const char* what;
    std::string content;
    std::string refusal;  // empty: read
  };
  const Case cases[] = {
      {"MAKE's header", mark + ListingHeaderLine() + "\r\n1    M\x81sik\r\n", marked},
      {"lines of ASCII alone", mark + ListingHeaderLine() + "\n1    Musik", ""},
      {"lines of UTF-8", mark + ListingHeaderLine() + "\n1    M\xC3\xBCsik", ""},
      {"a letter behind one of UTF-8", mark + ListingHeaderLine() + "\r\n1 \xC3\xBC  M\x81sik\r\n",
       marked},
      {"a header of ASCII", mark + "A# Name\r\n1    M\x81sik\r\n",
       "line 2, column 7: the byte 0x81 starts no UTF-8 character"},
      {"MAKE's header without the mark", ListingHeaderLine() + "\r\n1    M\x81sik\r\n", ""},
  };
  for (const Case& c : cases) {
    try {
      ReadListing(c.content);
      EXPECT_EQ(c.refusal, "") << c.what;
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, "the supplied file is incorrect and unusable!") << c.what;
      EXPECT_EQ(stop.detail, c.refusal) << c.what;
    }
  }
}

TEST(ListingReader, EndsAtTheCtrlZOfEveryEncoding) {
  EXPECT_EQ(ReadListing("h\r\n1 a\x1A" + std::string(9000, 'x')).lines,
            (std::vector<std::string>{"1 a"}));
  // In UTF-16 the byte 0x1A of another character (U+221A, 0xFB) ends nothing.
  Read utf16 = ReadListing(std::string("\xFF\xFEh\0\n\0\x1A\x22\x1A\0x\0", 12));
  EXPECT_EQ(utf16.encoding.utf16, Utf16Order::kLittleEndian);
  EXPECT_EQ(utf16.lines, (std::vector<std::string>{"\xFB"}));
}

// Behind a Ctrl-Z the listing ends, but an area line there is an area the
// sysop meant (two listings joined by COPY A+B, a Ctrl-Z typed in a line):
// once the lines are read it is refused, naming where the Ctrl-Z stands;
// other text there is not.
TEST(ListingReader, RefusesAnAreaLineBehindItsCtrlZ) {
  const std::string area = "7    Tools" + std::string(175, ' ');  // to column 185
  const std::string blank_number = "     Tools" + std::string(175, ' ');
  auto utf16 = [](const std::string& ascii) {
    std::string units = "\xFF\xFE";
    for (char c : ascii) units += std::string{c, '\0'};
    return units;
  };
  auto refused = [](int line, int column) {
    return "line " + std::to_string(line) + ": a Ctrl-Z (0x1A) at column " +
           std::to_string(column) + " ends the listing, area lines follow it";
  };
  struct Case {
    const char* name;
    std::string content;
    std::string detail;  // empty: read as the lines before the Ctrl-Z
  };
  const Case cases[] = {
      {"before a line", "h\r\n1 a\r\n\x1A" + area + "\r\n", refused(3, 1)},
      {"at a line's end", "h\r\n1 a\x1A\r\n" + area, refused(2, 4)},
      {"lines behind it", "h\n1 a\x1A\n\n" + area, refused(2, 4)},
      {"a blank A#", "h\r\n1 a\x1A\r\n" + blank_number, refused(2, 4)},
      {"beyond the first block", "h\r\n1\x1A" + std::string(300000, ' ') + "\r\n" + area,
       refused(2, 2)},
      {"columns of UTF-8", "h\r\n1 M\xC3\xBCsik\x1A\r\n" + area, refused(2, 8)},
      {"columns of UTF-16", utf16("h\r\n1 a\x1A\r\n" + area), refused(2, 4)},
      {"notes",
       "h\r\n1 a\r\n\x1A"
       "2024 notes: renumber\r\n",
       ""},
      {"line ends and Ctrl-Zs", "h\r\n1 a\r\n\x1A\r\n\x1A\x1A", ""},
      {"a long line of blanks", "h\r\n1 a\r\n\x1A\r\n" + std::string(300, ' '), ""},
      {"a line short of FilePath", "h\r\n1 a\r\n\x1A" + area.substr(0, 184), ""},
      {"no blank behind A#",
       "h\r\n1 a\r\n\x1A"
       "12345" +
           area.substr(5),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs;
    fs.AddFile("C:\\KELDRIX.LST", c.content);
    try {
      ListingReader reader(File::Open(fs, "C:\\KELDRIX.LST", OpenMode::kReadOnly));
      std::vector<std::string> lines;
      while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
      reader.Close();
      reader.RefuseAreaLineBehindCtrlZ();
      EXPECT_EQ(c.detail, "") << "not refused";
      EXPECT_EQ(lines, (std::vector<std::string>{"1 a"}));
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, kUnusableListingMessage);
      EXPECT_EQ(stop.detail, c.detail);
    }
  }
}

TEST(ListingReader, ReadsCodePage437ByteForByte) {
  Read read = ReadListing("A# \xDA\xC4\xBF\r\n1    M\xC3\xBCsik \x81\r\n");
  EXPECT_FALSE(read.encoding.utf8);
  EXPECT_EQ(read.header, "A# \xDA\xC4\xBF");
  EXPECT_EQ(read.lines, (std::vector<std::string>{"1    M\xC3\xBCsik \x81"}));
}

TEST(ListingReader, CutsLinesOfCodePage437To255Bytes) {
  Read read = ReadListing(std::string(300, '\xC4') + "\r\n" + std::string(300, 'x') + "\r\n");
  EXPECT_EQ(read.header, std::string(255, '\xC4'));
  EXPECT_EQ(read.lines, (std::vector<std::string>{std::string(255, 'x')}));
}

// Two lines joined go on far beyond the 255 characters read of a line: the
// reader tells how far, in characters, and how far before blanks.
TEST(ListingReader, TellsTheColumnsOfALineItCutsTo255Characters) {
  struct Case {
    const char* what;
    std::string line;
    size_t columns, text_columns;
  };
  std::string dashes;
  for (int i = 0; i < 290; ++i) dashes += "\xE2\x94\x80";  // ─
  const Case cases[] = {
      {"300 characters", std::string(300, 'x'), 300, 300},
      {"blanks behind the text", std::string(200, 'x') + std::string(100, ' '), 300, 200},
      {"255 characters", std::string(255, 'x'), 0, 0},
      {"characters of UTF-8", "1    M\xC3\xBCsik" + dashes + "  ", 302, 300},
      {"255 characters of UTF-8", "M\xC3\xBCsik" + dashes.substr(0, 250 * 3), 0, 0},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("C:\\KELDRIX.LST", "h\r\n" + c.line + "\r\n1\r\n");
    ListingReader reader(File::Open(fs, "C:\\KELDRIX.LST", OpenMode::kReadOnly));
    EXPECT_EQ(reader.ReadLine().size(), std::min<size_t>(c.line.size(), 255)) << c.what;
    EXPECT_EQ(reader.Cut().columns, c.columns) << c.what;
    EXPECT_EQ(reader.Cut().text_columns, c.text_columns) << c.what;
    // The next line is given whole.
    EXPECT_EQ(reader.ReadLine(), "1") << c.what;
    EXPECT_EQ(reader.Cut().columns, 0u) << c.what;
  }
}

TEST(ListingReader, DecodesTheLinesOfAUtf8ListingAndKeepsItsHeaderAsItStands) {
  for (bool mark : {false, true}) {
    std::string header = "A# " + kUtf8Box + " \xE2\x82\xAC";  // the header is never decoded
    Read read = ReadListing((mark ? std::string(kByteOrderMark) : "") + header +
                            "\r\n1    M\xC3\xBCsik\nCaf\xC3\xA9\r\x1A");
    EXPECT_TRUE(read.encoding.utf8);
    EXPECT_EQ(read.encoding.byte_order_mark, mark);
    EXPECT_EQ(read.header, header);
    EXPECT_EQ(read.lines, (std::vector<std::string>{"1    M\x81sik", "Caf\x82"}));
  }
}

TEST(ListingReader, CutsTheHeaderOfAUtf8ListingTo255Characters) {
  std::string box;
  for (int i = 0; i < 300; ++i) box += "\xE2\x94\x80";
  Read read = ReadListing("\xE2\x94\x8C" + box + "\xE2\x94\x90\r\n");
  EXPECT_TRUE(read.encoding.utf8);
  EXPECT_EQ(read.header, "\xE2\x94\x8C" + box.substr(0, 254 * 3));
}

TEST(ListingReader, NamesTheLineOfAFaultCountingTheHeaderAsLine1) {
  try {
    ReadListing(kUtf8Box + "\r\nfine\r\n\r\nbad \xE2\x82\xAC\r\n");
    ADD_FAILURE() << "accepted";
  } catch (const FatalStop& stop) {
    EXPECT_EQ(stop.detail, "line 4, column 5: U+20AC is no character of code page 437");
  }
}

TEST(ListingReader, KeepsTheBytesOfEveryColumnAnEditLeavesAlone) {
  MemoryFileSystem fs;
  // ü, U+0001 and U+007F as iconv writes them, U+263A as MAKE /U writes 0x01.
  std::string line = "12  M\xC3\xBC\x01\x7F\xE2\x98\xBA 77";
  std::string shaded;
  for (int i = 0; i < 300; ++i) shaded += "\xE2\x96\x91";
  fs.AddFile("C:\\KELDRIX.LST", kUtf8Box + "\r\n" + line + "\r\n" + shaded + "\r\n");
  ListingReader reader(File::Open(fs, "C:\\KELDRIX.LST", OpenMode::kReadOnly));

  std::string decoded = reader.ReadLine();
  ASSERT_EQ(decoded, "12  M\x81\x01\x7F\x01 77");
  EXPECT_EQ(reader.AsReadWith(decoded), line);
  std::string edited = decoded;
  edited[0] = '3';
  edited[1] = ' ';
  edited[11] = '\x84';
  EXPECT_EQ(reader.AsReadWith(edited), "3   M\xC3\xBC\x01\x7F\xE2\x98\xBA 7\xC3\xA4");
  EXPECT_EQ(reader.AsReadWith(edited.substr(0, 5)), "3   M");
  EXPECT_EQ(reader.AsReadWith(edited + "\x01"),
            "3   M\xC3\xBC\x01\x7F\xE2\x98\xBA 7\xC3\xA4\xE2\x98\xBA");

  // The line as it stands is cut to 255 characters, as the line read is.
  ASSERT_EQ(reader.ReadLine(), std::string(255, '\xB0'));
  EXPECT_EQ(reader.AsReadWith(std::string(255, '\xB0')), shaded.substr(0, 255 * 3));
}

TEST(ListingWriter, WritesCodePage437AsItIs) {
  EXPECT_EQ(WriteListing(ListingEncoding::Cp437(), "A# \xDA\xC4", {"1    M\x81sik\x0A"}),
            "A# \xDA\xC4\r\n1    M\x81sik\x0A\r\n");
}

TEST(ListingWriter, EncodesLinesInUtf8AndPutsTheMarkOnlyBeforeTheFirst) {
  const std::string header = "A# " + kUtf8Box;
  EXPECT_EQ(WriteListing(ListingEncoding::Utf8(), header, {"1    M\x81sik\x0A", ""}),
            header + "\r\n1    M\xC3\xBCsik\xE2\x97\x99\r\n\r\n");
  EXPECT_EQ(WriteListing({true, true}, header, {"Caf\x82"}),
            std::string(kByteOrderMark) + header + "\r\nCaf\xC3\xA9\r\n");
}

TEST(ListingWriter, EncodesTheHeaderOfMakeInUtf8) {
  MemoryFileSystem fs;
  ListingWriter writer(File::Open(fs, "C:\\OUT.LST", OpenMode::kCreate), ListingEncoding::Utf8());
  writer.WriteLine(ListingHeaderLine());
  writer.Close();
  Read read = ReadListing(fs.Content("C:\\OUT.LST").value());
  EXPECT_TRUE(read.encoding.utf8);
  EXPECT_FALSE(read.encoding.byte_order_mark);
  EXPECT_TRUE(read.lines.empty());
}

}  // namespace
}  // namespace keldrix
