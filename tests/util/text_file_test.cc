/*
 * Checks how TextReader splits bytes into lines and how TextWriter joins lines into bytes, using
 * files held in a MemoryFileSystem. The reading tests pass raw content through one helper and
 * compare the lines it returns. The writing tests close the writer first and then compare the
 * stored bytes.
 */
#include "util/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace keldrix {
namespace {

std::vector<std::string> ReadAllLines(const std::string& content) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\KELDRIX.LST", content);
  // The file comes from fs, so fs is declared first and outlives the reader.
  TextReader reader(File::Open(fs, "C:\\KELDRIX.LST", OpenMode::kReadOnly));
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  reader.Close();
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextReader, LineRules) {
  const std::string x255(255, 'x');
  struct Case {
    const char* what;
    std::string content;
    Lines lines;
  };
  // A line end closes a line and does not open another: "one\r\ntwo\r\n" gives two lines, without
  // an empty third.
  const Case cases[] = {
      {"CR", "one\rtwo\r", {"one", "two"}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      // A listing saved with Linux line ends is read line by line.
      {"lone LF", "one\ntwo\n", {"one", "two"}},
      {"LF CR is two line ends", "one\n\rtwo\r\n", {"one", "", "two"}},
      {"CR CR LF", "one\r\r\ntwo", {"one", "", "two"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"no final line end", "one\r\ntwo", {"one", "two"}},
      {"empty file", "", {}},
      {"Ctrl-Z after a line", "one\r\n\x1Atwo\r\n", {"one"}},
      {"Ctrl-Z inside a line", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
      {"Ctrl-Z first", "\x1Aone\r\n", {}},
      {"255 characters kept", x255 + "\r\nnext", {x255, "next"}},
      {"longer line cut to 255", x255 + "yyyyy\r\nnext\r\n", {x255, "next"}},
      {"cut line ends at a lone LF", x255 + "yy\nnext", {x255, "next"}},
      {"Ctrl-Z in the cut part ends the file", x255 + "yy\x1Anext", {x255}},
      {"code page 437 bytes", "\xDA\xC4\xBF\x92\r\n", {"\xDA\xC4\xBF\x92"}},
      {"tabs and blanks stay", "\t a \t\r\n", {"\t a \t"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAllLines(c.content), c.lines) << c.what;
}

TEST(TextReader, LineEndSplitAcrossReadBlocks) {
  // The first block read ends with the CR; its LF comes with the next block.
  std::string content(65535, 'x');
  // The CR is byte 65536. If it were forgotten at the block change, the LF would count as a second
  // line end and put an empty line before "next".
  content += "\r\nnext\r\n";
  EXPECT_EQ(ReadAllLines(content), (Lines{std::string(255, 'x'), "next"}));
}

TEST(TextReader, ManyLinesBeyondOneReadBlock) {
  std::string content;
  Lines expected;
  for (int i = 0; i < 5000; ++i) {
    // The 0 to 39 dashes vary the line length, and the content comes to about 151,000 bytes, so
    // block ends fall inside the listing.
    std::string line = "line " + std::to_string(i) + std::string(i % 40, '-');
    content += line + "\r\n";
    expected.push_back(line);
  }
  EXPECT_EQ(ReadAllLines(content), expected);
}

TEST(TextWriter, EndsEveryLineWithCrLf) {
  MemoryFileSystem fs;
  TextWriter writer(File::Open(fs, "C:\\OUT.LST", OpenMode::kCreate));
  writer.WriteLine("one");
  writer.WriteLine("");
  writer.WriteLine("\xDA\xC4 three");
  writer.Close();
  EXPECT_EQ(fs.Content("C:\\OUT.LST"), "one\r\n\r\n\xDA\xC4 three\r\n");
  // The writer is still in scope here, so it is Close that must have released the file.
  EXPECT_EQ(fs.OpenFileCount(), 0u);
}

TEST(TextWriter, WritesEverythingOfALongListing) {
  MemoryFileSystem fs;
  TextWriter writer(File::Open(fs, "C:\\OUT.LST", OpenMode::kCreate));
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    // The letter changes from line to line, so swapped neighbours would show in the 202,000 bytes.
    std::string line(200, static_cast<char>('a' + i % 26));
    writer.WriteLine(line);
    expected += line + "\r\n";
  }
  writer.Close();
  EXPECT_EQ(fs.Content("C:\\OUT.LST"), expected);
}

}  // namespace
}  // namespace keldrix
