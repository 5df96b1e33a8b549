/*
 * Checks the steps that take a listing's bytes to code page 437 and back: telling the encoding
 * from the whole content, turning UTF-16 into UTF-8, and converting single lines between UTF-8 and
 * code page 437. Two further checks look for text an editor has already converted wrongly, and
 * stop on the first sign of it. Faults arrive as a FatalStop whose detail begins with line and
 * column, so the refusal tests compare that text exactly. Two small helpers wrap the line
 * conversions so that an expectation can be written as one call.
 */
#include "formats/listing_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/listing_layout.h"
#include "platform/cp437.h"
#include "util/stop.h"

namespace keldrix {
namespace {

std::string Utf8(std::string_view cp437) {
  std::string utf8;
  AppendUtf8Line(cp437, &utf8);
  return utf8;
}

std::string Decoded(std::string_view utf8, size_t line_number) {
  // The old text must be gone afterwards, so each expectation built on this helper also proves
  // that DecodeUtf8Line replaces the string and does not append to it.
  std::string line = "what an earlier line left";
  DecodeUtf8Line(utf8, line_number, &line);
  return line;
}

// The utf8 flag is expected for UTF-16 content as well, since DecodeUtf16 hands on UTF-8; utf16
// then tells the byte order.
TEST(DetectListingEncoding, TellsTheEncodingByTheWholeContent) {
  const std::string header = ListingHeaderLine();
  const std::string utf8_header = Utf8(header);
  const std::string line = "1    Tools\r\n";
  struct Case {
    const char* what;
    std::string text;
    bool utf8;
    bool byte_order_mark;
    Utf16Order utf16;
  };
  // A broken byte weighs differently by header. With MAKE's whole header in UTF-8 the file stays
  // UTF-8 although a lone 0x81 follows, so that the bad line can be refused by its number. With a
  // single box character in the header the same 0x81 makes the file code page 437. The byte-order
  // mark outweighs both: 0xDA 0xC4 behind it is still taken as UTF-8.
  const Case cases[] = {
      {"header of code page 437", header + "\r\n" + line, false, false, Utf16Order::kNone},
      {"header in UTF-8", utf8_header + "\r\n" + line, true, false, Utf16Order::kNone},
      {"header in UTF-8 after the mark", std::string(kByteOrderMark) + utf8_header, true, true,
       Utf16Order::kNone},
      {"the mark before code page 437", std::string(kByteOrderMark) + "\xDA\xC4", true, true,
       Utf16Order::kNone},
      {"the mark alone", std::string(kByteOrderMark), true, true, Utf16Order::kNone},
      {"plain ASCII", "A#   AreaName   FilePath\r\n" + line, false, false, Utf16Order::kNone},
      // An edited header no longer decides: a UTF-8 letter anywhere does.
      {"a plain header and a UTF-8 letter in a path", "A#  + - +\r\n1  C:\\\xC3\x84RGER", true,
       false, Utf16Order::kNone},
      {"a header with one box character of UTF-8 and a code page 437 byte",
       "A# \xE2\x94\x8C\r\n1    M\x81sik\r\n", false, false, Utf16Order::kNone},
      {"code page 437 that happens to hold a UTF-8 pair first", "\xC3\xBC \x81", false, false,
       Utf16Order::kNone},
      {"MAKE /U's header and a broken character further down",
       utf8_header + "\r\n1    M\x81sik\r\n", true, false, Utf16Order::kNone},
      {"UTF-16 little endian",
       "\xFF\xFE"
       "A\0",
       true, true, Utf16Order::kLittleEndian},
      {"UTF-16 big endian", "\xFE\xFF\0A", true, true, Utf16Order::kBigEndian},
      {"empty", "", false, false, Utf16Order::kNone},
  };
  for (const Case& c : cases) {
    ListingEncoding got = DetectListingEncoding(c.text);
    EXPECT_EQ(got.utf8, c.utf8) << c.what;
    EXPECT_EQ(got.byte_order_mark, c.byte_order_mark) << c.what;
    EXPECT_EQ(got.utf16, c.utf16) << c.what;
  }
}

TEST(DecodeUtf16, GivesTheUtf8OfBothByteOrdersAndRoundTrips) {
  const std::string utf8 = "A# \xE2\x94\x8C\r\n1  M\xC3\xBCsik \xF0\x9F\x98\x80";
  for (Utf16Order order : {Utf16Order::kLittleEndian, Utf16Order::kBigEndian}) {
    std::string bytes;
    AppendUtf16(utf8, order, &bytes);
    // 17 units of two bytes: 4 for the start of the header, 2 for CR LF, 3 for "1" and two blanks,
    // 5 for the name, 1 blank and 2 for U+1F600, which needs a surrogate pair. No byte-order mark
    // is counted, as AppendUtf16 writes none.
    EXPECT_EQ(bytes.size(), 2u * 17);
    std::string back;
    DecodeUtf16(bytes, order, &back);
    EXPECT_EQ(back, utf8);
  }
  std::string little;
  AppendUtf16("A\xC3\xBC", Utf16Order::kLittleEndian, &little);
  // The length is given because the text holds NUL bytes, at which a plain literal would end.
  EXPECT_EQ(little, std::string("A\0\xFC\0", 4));
}

TEST(DecodeUtf16, RefusesALoneSurrogateAndAnOddEndByLineAndColumn) {
  struct Case {
    std::string bytes;
    std::string detail;
  };
  const Case cases[] = {
      {std::string("h\0\r\0\n\0a\0\x00\xD8"
                   "b\0",
                   12),
       "line 2, column 2: the UTF-16 surrogate U+D800 stands alone"},
      {std::string("a\0\x00\xDC", 4), "line 1, column 2: the UTF-16 surrogate U+DC00 stands alone"},
      {std::string("a\0\n\0b", 5),
       "line 2, column 1: the file ends in the middle of a UTF-16 character"},
  };
  for (const Case& c : cases) {
    std::string utf8;
    try {
      DecodeUtf16(c.bytes, Utf16Order::kLittleEndian, &utf8);
      ADD_FAILURE() << c.detail;
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, "the supplied file is incorrect and unusable!");
      EXPECT_EQ(stop.detail, c.detail);
    }
  }
}

TEST(AppendUtf8Line, WritesEveryByteAsTheGlyphTheScreenShows) {
  EXPECT_EQ(Utf8("Plain text 0-9 ~"), "Plain text 0-9 ~");
  // CR, LF and Ctrl-Z inside a line become glyphs too, so they can't end a line or the listing
  // when the text is read again.
  EXPECT_EQ(Utf8("M\x81sik \x01\x0D\x0A\x1A\x7F\xFF"),
            "M\xC3\xBCsik \xE2\x98\xBA\xE2\x99\xAA\xE2\x97\x99\xE2\x86\x92\xE2\x8C\x82\xC2\xA0");
  // NUL is the exception: it stays a NUL byte.
  EXPECT_EQ(Utf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  for (int b = 0x80; b <= 0xFF; ++b) {
    EXPECT_EQ(Utf8(std::string(1, static_cast<char>(b))), Cp437GlyphUtf8(static_cast<uint8_t>(b)));
  }
}

TEST(DecodeUtf8Line, GivesBackEveryByteOfCodePage437) {
  std::string every;
  for (int b = 0; b <= 0xFF; ++b) every += static_cast<char>(b);
  // All 256 bytes in one line would pass the 255-character limit and lose the last one, so they go
  // in two parts, of 200 and 56.
  EXPECT_EQ(Decoded(Utf8(every.substr(0, 200)), 2), every.substr(0, 200));
  EXPECT_EQ(Decoded(Utf8(every.substr(200)), 2), every.substr(200));
}

TEST(DecodeUtf8Line, TakesControlCharactersAsTheirOwnBytes) {
  // As iconv writes them: 0x01 to 0x1F and 0x7F stay as they are.
  EXPECT_EQ(Decoded("\x01\x09\x1F\x7F", 2), "\x01\x09\x1F\x7F");
  // The glyphs give the same bytes as the raw control characters do, so a decoded line no longer
  // tells which of the two spellings stood in the file.
  EXPECT_EQ(Decoded("\xE2\x98\xBA\xE2\x97\x8B", 2), "\x01\x09");
}

TEST(DecodeUtf8Line, CutsTheLineTo255Characters) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += "\xE2\x96\x91";  // ░
  // The limit counts characters, not bytes: 300 characters of three bytes each come down to 255
  // bytes of code page 437.
  EXPECT_EQ(Decoded(line, 2), std::string(255, '\xB0'));
  // What stands behind the 255th character is not looked at.
  EXPECT_EQ(Decoded(std::string(255, 'x') + "\xE2\x82\xAC\x80", 2), std::string(255, 'x'));
  // The cut falls inside a run of ASCII as well as after a wide character.
  EXPECT_EQ(Decoded("ab\xC3\xA4" + std::string(300, 'x'), 2), "ab\x84" + std::string(252, 'x'));
  // 254 letters and the two-byte ä make 255 characters in 256 bytes, so "yz" is dropped and ä is
  // kept whole.
  EXPECT_EQ(Decoded(std::string(254, 'x') + "\xC3\xA4yz", 2), std::string(254, 'x') + "\x84");
}

TEST(DecodeUtf8Line, RefusesWhatCodePage437CannotCarryNamingLineAndColumn) {
  struct Case {
    const char* what;
    std::string line;
    const char* detail;
  };
  // The refusals fall into three kinds: a sound character with no place in code page 437, a byte
  // that can't start a character or a sequence cut short, and a sequence of full length that
  // encodes nothing valid. Overlong forms show the difference: 0xC0 is refused as a first byte,
  // while 0xE0 0x80 0xAF is read to its end and named whole. A character cut short is named by the
  // bytes present, and its column is that of its first byte.
  const Case cases[] = {
      {"euro sign", "1    Pay \xE2\x82\xAC",
       "line 7, column 10: U+20AC is no character of code page 437"},
      {"columns count characters", "\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC",
       "line 7, column 4: U+20AC is no character of code page 437"},
      {"combining mark", "a\xCC\x88", "line 7, column 2: U+0308 is no character of code page 437"},
      // Characters the sysop cannot see are named.
      {"zero-width space", "C:\\FILES\xE2\x80\x8B",
       "line 7, column 9: a zero-width space (U+200B), no character of code page 437"},
      {"soft hyphen", "Down\xC2\xADloads",
       "line 7, column 5: a soft hyphen (U+00AD), no character of code page 437"},
      {"four bytes", "x\xF0\x9F\x98\x80",
       "line 7, column 2: U+1F600 is no character of code page 437"},
      {"lone continuation byte", "ab\x80",
       "line 7, column 3: the byte 0x80 starts no UTF-8 character"},
      {"code page 437 byte", "M\x81sik",
       "line 7, column 2: the byte 0x81 starts no UTF-8 character"},
      {"cut short at the line end", "Caf\xC3",
       "line 7, column 4: the UTF-8 character 0xC3 is cut short"},
      {"cut short inside the line", "x\xE2\x82 y",
       "line 7, column 2: the UTF-8 character 0xE2 0x82 is cut short"},
      {"overlong", "/\xC0\xAF", "line 7, column 2: the byte 0xC0 starts no UTF-8 character"},
      {"overlong of three bytes", "/\xE0\x80\xAF",
       "line 7, column 2: 0xE0 0x80 0xAF is no UTF-8 character"},
      {"surrogate", "\xED\xB2\x80", "line 7, column 1: 0xED 0xB2 0x80 is no UTF-8 character"},
  };
  for (const Case& c : cases) {
    try {
      // DecodeUtf8Line sees one line only, so the 7 in every detail is the number passed here.
      Decoded(c.line, 7);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, "the supplied file is incorrect and unusable!") << c.what;
      EXPECT_EQ(stop.detail, c.detail) << c.what;
    }
  }
}

TEST(RefuseMisreadCp437, NamesTheFirstSignOfCodePage437TakenForLatin1) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string place;  // empty: taken
  };
  // Each refused text is valid UTF-8, so only its characters can give it away. 0x8E, which is Ä in
  // code page 437, becomes the control character U+008E when taken for Latin-1, and 0xC4, the box
  // dash, becomes Ä. A single Ä in a name is therefore taken, but a run of them is refused at its
  // first.
  const Case cases[] = {
      {"the header of MAKE /U", Utf8(ListingHeaderLine()) + "\r\n1    M\xC3\xBCsik", ""},
      {"an accented letter and a no-break space", "h\r\n1 Caf\xC3\xA9\xC2\xA0\xC3\x84ra", ""},
      {"the box of the header as Latin-1", "A#   \xC3\x9A\xC3\x84\xC3\x84 AreaName",
       "line 1, column 6"},
      {"a letter of code page 437 as a control character", "h\r\n1  C:\\\xC2\x8ERGER",
       "line 2, column 7"},
      {"UTF-8 encoded twice", "h\r\nx\r\n1  M\xC3\x83\xC2\xBCsik", "line 3, column 5"},
      {"a run of dashes", "h\r\n1 \xC3\x84\xC3\x84\xC3\x84", "line 2, column 3"},
      {"the mark of a byte not read as UTF-8", "A#   \xEF\xBF\xBD\xEF\xBF\xBD AreaName",
       "line 1, column 6"},
      {"that mark in a name after CR line ends", "h\rx\r1    M\xEF\xBF\xBDsik", "line 3, column 7"},
  };
  for (const Case& c : cases) {
    try {
      RefuseMisreadCp437(c.utf8);
      // Reached only when nothing was thrown, so a case that names a place fails here; a case
      // meant to be taken fails in the handler, where the place is not empty.
      EXPECT_EQ(c.place, "") << c.what;
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.detail.substr(0, stop.detail.find(':')), c.place) << c.what;
    }
  }
}

// MAKE's header with each box character replaced, as an editor that saves in
// Windows-1252 or Latin-1 leaves it.
std::string HeaderWithBoxAs(char replacement) {
  std::string header = ListingHeaderLine();
  for (char& c : header) {
    // Plain char may be signed, and then no byte would compare as 0x80 or more without the cast.
    // One character replaces one, so the columns of the header stay as they were.
    if (static_cast<uint8_t>(c) >= 0x80) c = replacement;
  }
  return header;
}

TEST(RefuseTextOfAnotherCodePage, NamesTheFirstLetterOfAListingWhoseBoxWasLost) {
  auto refusal = [](const std::string& place, const std::string& byte, char replacement) {
    return place + ": the byte " + byte + ", in a listing whose header holds '" + replacement +
           "' for its box characters: an editor saved it as Windows-1252 or Latin-1, where "
           "the byte is another letter; save it as code page 437 or UTF-8";
  };
  struct Case {
    const char* what;
    std::string text;
    std::string detail;  // empty: taken
  };
  const std::string asked = HeaderWithBoxAs('?');
  const Case cases[] = {
      {"a letter of Latin-1", asked + "\r\n1    M\xFCsik\r\n",
       refusal("line 2, column 7", "0xFC ('\xFC' in code page 437)", '?')},
      {"lines ended by CR or LF alone", asked + "\n1    x\r2    y\r\n3    \xE9t\xE9",
       refusal("line 4, column 6", "0xE9 ('\xE9' in code page 437)", '?')},
      {"the box as iconv spells it in ASCII", HeaderWithBoxAs('+') + "\r\n1    \xC4ra",
       refusal("line 2, column 6", "0xC4 ('\xC4' in code page 437)", '+')},
      {"a no-break space of code page 437", asked + "\r\n1    a\xFF z",
       refusal("line 2, column 7", "0xFF", '?')},
      {"the header padded with blanks", asked + "  \r\n1    M\xFCsik",
       refusal("line 2, column 7", "0xFC ('\xFC' in code page 437)", '?')},
      {"names of ASCII alone", asked + "\r\n1    Musik\r\n2    Spiele", ""},
      {"MAKE's header", ListingHeaderLine() + "\r\n1    M\x81sik", ""},
      {"a header the sysop wrote", "A#   ? My areas ?\r\n1    M\x81sik", ""},
      {"MAKE's header with one box character left",
       asked.substr(0, 5) + "\xDA" + asked.substr(6) + "\r\n1    M\x81sik", ""},
      {"no header at all", "1    M\xFCsik", ""},
  };
  for (const Case& c : cases) {
    try {
      RefuseTextOfAnotherCodePage(c.text);
      EXPECT_EQ(c.detail, "") << c.what;
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, "the supplied file is incorrect and unusable!") << c.what;
      EXPECT_EQ(stop.detail, c.detail) << c.what;
    }
  }
}

}  // namespace
}  // namespace keldrix
