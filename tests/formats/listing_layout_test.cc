/*
 * Checks the fixed-column layout of the area listing from both sides: the header and fields as
 * they are written, and numbers as they are read back. Columns count from 1 throughout, so the
 * code subtracts 1 wherever it indexes a string. The reading tests treat ParseField as the
 * reference, which may edit the line it reads, and then hold FieldNumber to the same answers on an
 * untouched line.
 */
#include "formats/listing_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "util/stop.h"

namespace keldrix {
namespace {

// The columns that hold a blank between the fields of an area line.
const int kBlankColumns[] = {5,   46,  47,  50,  53,  56,  59,  60,  66,  72,  78,  79,
                             83,  87,  91,  95,  96,  100, 104, 108, 112, 113, 117, 121,
                             125, 129, 130, 132, 134, 136, 138, 140, 142, 144, 146, 148,
                             149, 153, 157, 161, 165, 169, 170, 174, 179, 184, 185};

TEST(ListingHeaderLine, IsTheLabelLineWrittenOutByHand) {
  // A hex escape in a literal swallows every hex digit after it, so each one here is followed by a
  // blank, another escape or the closing quote. The literals are joined as they stand, so blanks
  // at their ends count as columns.
  const std::string expected =
      "A#   \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4 AreaName "
      "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF  G# G1 G2 G3  DLsec LSsec "
      "ULsec "
      " D-A D-B D-C D-D  L-A L-B L-C L-D  U-A U-B U-C U-D "
      " 1 2 3 4 5 6 7 8 9  Cst Dev Age DL! FD!  Arc Upld Move "
      " \xDA FilePath \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
      "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
  EXPECT_EQ(ListingHeaderLine(), expected);
  // The closing corner of the path box stands in column 225, so nothing may follow it.
  EXPECT_EQ(ListingHeaderLine().size(), 225u);
}

TEST(ListingHeaderLine, LabelsStandOverTheirColumns) {
  const std::string& header = ListingHeaderLine();
  struct Label {
    int column;
    std::string text;
  };
  // The column is that of the first character of the text, a leading blank included: " AreaName "
  // starts at 21 and fills 21 to 30.
  const Label labels[] = {
      {1, "A#"},     {6, "\xDA"},         {21, " AreaName "}, {45, "\xBF"},  {48, "G#"},
      {51, "G1"},    {54, "G2"},          {57, "G3"},         {61, "DLsec"}, {67, "LSsec"},
      {73, "ULsec"}, {80, "D-A"},         {84, "D-B"},        {88, "D-C"},   {92, "D-D"},
      {97, "L-A"},   {101, "L-B"},        {105, "L-C"},       {109, "L-D"},  {114, "U-A"},
      {118, "U-B"},  {122, "U-C"},        {126, "U-D"},       {131, "1"},    {133, "2"},
      {135, "3"},    {137, "4"},          {139, "5"},         {141, "6"},    {143, "7"},
      {145, "8"},    {147, "9"},          {150, "Cst"},       {154, "Dev"},  {158, "Age"},
      {162, "DL!"},  {166, "FD!"},        {171, "Arc"},       {175, "Upld"}, {180, "Move"},
      {186, "\xDA"}, {187, " FilePath "}, {225, "\xBF"},
  };
  for (const Label& l : labels) {
    EXPECT_EQ(header.substr(static_cast<size_t>(l.column - 1), l.text.size()), l.text)
        << "column " << l.column;
  }
  // The boxes span the name columns 6 to 45 and the path columns 186 to 225.
  for (int column = 7; column <= 44; ++column) {
    // Columns 21 to 30 hold the title " AreaName ", so the rule is broken there; the corners at 6
    // and 45 lie outside the loop.
    if (column < 21 || column > 30) {
      EXPECT_EQ(header[column - 1], '\xC4') << column;
    }
  }
  // The title " FilePath " fills 187 to 196, so the unbroken rule starts at 197.
  for (int column = 197; column <= 224; ++column) EXPECT_EQ(header[column - 1], '\xC4') << column;
  for (int column : kBlankColumns) EXPECT_EQ(header[column - 1], ' ') << column;
}

// One append to a line that already holds some text. With right set the padding goes before the
// value, and blanks_after follows in either case: "7" in width 4 with one blank after gives "   7
// ".
struct AppendCase {
  std::string line;
  std::string value;
  size_t width;
  size_t blanks_after;
  bool right;
  std::string result;
};

TEST(LineBuilder, PadsAlignsAndCutsAt255) {
  // With 250 characters in place only five more fit, so a case can show the cut falling inside a
  // value or inside the blanks after it.
  const std::string l250(250, 'L');
  const AppendCase cases[] = {
      {"", "7", 4, 1, false, "7    "},
      {"", "7", 4, 1, true, "   7 "},
      {"ab", "cd", 2, 0, true, "abcd"},
      {"", "", 3, 2, false, "     "},
      {"", "", 0, 0, false, ""},
      {"x", " ", 1, 0, false, "x "},
      // A value longer than its width is written whole; what follows moves on.
      {"", "12345", 4, 1, false, "12345 "},
      {"", "100", 2, 1, true, "100 "},
      {l250, "abcdefgh", 8, 0, false, l250 + "abcde"},
      {l250, "ab", 2, 9, true, l250 + "ab   "},
      {l250 + "LLLLL", "x", 1, 0, false, l250 + "LLLLL"},
  };
  for (const AppendCase& c : cases) {
    LineBuilder line;
    // Width 0 with no blanks after puts the starting text in unchanged, because a value longer
    // than its width is written whole.
    line.AppendField(c.line, 0, 0, false);
    line.AppendField(c.value, c.width, c.blanks_after, c.right);
    EXPECT_EQ(line.Text(), c.result) << "value '" << c.value << "' width " << c.width;
  }
}

TEST(LineBuilder, AppendsNumbersAsTheirDigitsWouldBeAppended) {
  const std::string l250(250, 'L');
  struct Case {
    std::string line;
    unsigned value;
    size_t width;
    size_t blanks_after;
    bool right;
  };
  const Case cases[] = {
      {"", 7, 4, 1, false},           {"", 7, 4, 1, true},         {"ab", 0, 2, 0, true},
      {"", 65535, 5, 2, true},        {"", 12345, 4, 1, false},    {"", 100, 2, 1, true},
      {"", 4294967295u, 3, 0, true},  {l250, 123456, 8, 0, false}, {l250, 12, 2, 9, true},
      {l250 + "LLLL", 7, 1, 3, true},
  };
  for (const Case& c : cases) {
    LineBuilder by_number;
    by_number.AppendField(c.line, 0, 0, false);
    by_number.AppendNumber(c.value, c.width, c.blanks_after, c.right);
    LineBuilder by_text;
    by_text.AppendField(c.line, 0, 0, false);
    // The text form is the reference, so cut and overlong numbers need no results written out:
    // 123456 after 250 characters must keep just 12345.
    by_text.AppendField(std::to_string(c.value), c.width, c.blanks_after, c.right);
    EXPECT_EQ(by_number.Text(), by_text.Text()) << c.value << " width " << c.width;
  }
  LineBuilder line;
  line.AppendNumber(42, 4, 1, true);
  line.AppendCharacter('Y', 2);
  EXPECT_EQ(line.Text(), "  42 Y  ");
  // Cleared, the same buffer builds a line as a new one does.
  line.Clear();
  // Without the Clear the earlier "  42 Y  " would still stand before the 7.
  line.AppendNumber(7, 2, 0, false);
  EXPECT_EQ(line.Text(), "7 ");
  EXPECT_EQ(line.View(), "7 ");
}

// A field to read and what must be left of the line afterwards, since reading may rewrite blanks
// as zeros.
struct ParseCase {
  std::string line;
  size_t column;
  size_t width;
  // The low 16 bits of the number read: -5 gives 65531, and 99999 gives 99999 - 65536 = 34463.
  std::optional<uint16_t> value;  // nothing: the run ends
  std::string line_after;
};

TEST(ParseField, NumbersOfTheListing) {
  const ParseCase cases[] = {
      // Blanks on the left: read as they stand.
      {"  7", 1, 3, 7, "  7"},
      // Blanks on the right become leading zeros in the line itself.
      {"7  ", 1, 3, 7, "007"},
      {"   ", 1, 3, 0, "000"},
      {"42 ", 1, 3, 42, "042"},
      // Blanks on both sides fail.
      {" 7 ", 1, 3, std::nullopt, "0 7"},
      // A left-aligned negative number: the zeros come before the sign.
      {"-5 ", 1, 3, std::nullopt, "0-5"},
      {" -5", 1, 3, 65531, " -5"},
      {"+7 ", 1, 3, std::nullopt, "0+7"},
      {" +7", 1, 3, 7, " +7"},
      {"$1F", 1, 3, 31, "$1F"},
      {"$1f", 1, 3, 31, "$1f"},
      {"-$1", 1, 3, 65535, "-$1"},
      {"300", 1, 3, 300, "300"},
      {"99999", 1, 5, 34463, "99999"},
      {"65535", 1, 5, 65535, "65535"},
      {"65536", 1, 5, 0, "65536"},
      {"2147483647", 1, 10, 65535, "2147483647"},
      {"-2147483648", 1, 11, 0, "-2147483648"},
      {"2147483648", 1, 10, std::nullopt, "2147483648"},
      {"$FFFFFFFFF", 1, 10, std::nullopt, "$FFFFFFFFF"},
      {"$", 1, 1, std::nullopt, "$"},
      {"+", 1, 1, std::nullopt, "+"},
      {"-", 1, 1, std::nullopt, "-"},
      {"$G", 1, 2, std::nullopt, "$G"},
      {"1A", 1, 2, std::nullopt, "1A"},
      {"$ 1", 1, 3, std::nullopt, "$ 1"},
      {"- 1", 1, 3, std::nullopt, "- 1"},
      {"1.5", 1, 3, std::nullopt, "1.5"},
      // Tabs are no blanks.
      {"\t7", 1, 2, std::nullopt, "\t7"},
      {"7\t", 1, 2, std::nullopt, "7\t"},
      {"7\t ", 1, 3, std::nullopt, "07\t"},
      // Only the field moves; the line keeps its length.
      {"ab7  cd", 3, 3, 7, "ab007cd"},
      {"ab 7 cd", 3, 3, std::nullopt, "ab0 7cd"},
      {"1234 x", 1, 4, 1234, "1234 x"},
      // A line that ends inside the field: the field is what there is.
      {"12", 1, 4, 12, "12"},
      {"ab 9", 3, 4, 9, "ab 9"},
      {"abc", 5, 3, std::nullopt, "abc"},
      {"", 1, 4, std::nullopt, ""},
  };
  for (const ParseCase& c : cases) {
    // ParseField edits its argument, so it gets a copy and the case keeps the original for the
    // failure message.
    std::string line = c.line;
    // Stays empty when ParseField throws, which is how a stop is matched against std::nullopt.
    std::optional<uint16_t> value;
    try {
      value = ParseField(line, c.column, c.width);
    } catch (const FatalStop& stop) {
      EXPECT_EQ(stop.message, "the supplied file is incorrect and unusable!");
    }
    EXPECT_EQ(value, c.value) << "'" << c.line << "' at " << c.column;
    // Checked after a stop too, because the zeros are put in before the number is rejected: "-5 "
    // is left as "0-5".
    EXPECT_EQ(line, c.line_after) << "'" << c.line << "' at " << c.column;
  }
}

TEST(FieldNumber, ReadsEveryFieldAsParseFieldDoesWithoutEditingTheLine) {
  // Every field of up to five columns over these characters, standing
  // inside a line, at its end and cut by it.
  const std::string alphabet = " 059+-$Fx";
  size_t compared = 0;
  for (size_t width = 1; width <= 5; ++width) {
    size_t count = 1;
    for (size_t i = 0; i < width; ++i) count *= alphabet.size();
    for (size_t n = 0; n < count; ++n) {
      std::string field;
      // Reads n as a number in base 9, lowest digit first, one digit for each character. For width
      // 2, n = 1 gives "0 " and n = 10 gives "00", so every combination comes up once.
      for (size_t k = n, i = 0; i < width; ++i, k /= alphabet.size()) {
        field += alphabet[k % alphabet.size()];
      }
      // In the third line the field lacks its last character; at width 1 that leaves "ab", and
      // column 3 lies past the end.
      for (const std::string& line :
           {"ab" + field + "cdefghij", "ab" + field, "ab" + field.substr(0, width - 1)}) {
        std::string edited = line;
        std::optional<int32_t> expected;
        try {
          // Taken as signed 16 bits, so 65531 becomes -5; the read value is brought to the same
          // form below.
          expected = static_cast<int16_t>(ParseField(edited, 3, width));
        } catch (const FatalStop&) {
        }
        std::optional<int32_t> read = FieldNumber(line, 3, width);
        // ParseField keeps the low 16 bits of what it reads.
        if (read) read = static_cast<int16_t>(static_cast<uint16_t>(*read & 0xFFFF));
        // Two empty values compare equal, so both functions must also reject the same fields.
        ASSERT_EQ(read, expected) << "'" << line << "' width " << width;
        ++compared;
      }
    }
  }
  // Guards against loops that compare nothing. The full count is (9 + 81 + 729 + 6561 + 59049) * 3
  // = 199287.
  EXPECT_GT(compared, 50000u);
}

}  // namespace
}  // namespace keldrix
