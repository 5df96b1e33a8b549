#include "platform/dos_name.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string_view>

namespace keldrix {
namespace {

struct DotCase {
  std::string_view name;
  bool ends_with_dot;
};

TEST(EndsWithDot, TellsANameWhoseLastComponentIsADot) {
  const DotCase cases[] = {
      {"C:\\RA\\.", true},
      {"C:\\RA\\.\\", true},
      {"C:/RA/./", true},
      {"C:.", true},
      {".", true},
      {"\\.", true},
      {"C:\\RA", false},
      {"C:\\RA\\..", false},
      {"C:\\RA\\FILES.", false},
      {"C:\\RA\\.\\FDB", false},
      {"C:\\RA\\.LST", false},
      {"", false},
  };
  for (const DotCase& c : cases) EXPECT_EQ(EndsWithDot(c.name), c.ends_with_dot) << c.name;
}

TEST(ParseDosName, TakesBothSeparatorsAndDropsEmptyAndDotComponents) {
  DosName parsed = ParseDosName("c:\\RA/.//FDB\\..\\files.ra");
  EXPECT_EQ(parsed.drive, 'C');
  EXPECT_TRUE(parsed.rooted);
  EXPECT_EQ(parsed.components, (std::vector<std::string>{"RA", "FDB", "..", "files.ra"}));
}

struct RuleCase {
  std::string_view name;
  std::string_view part;  // the component at fault, empty when DOS opens the name
  std::string_view what;
};

TEST(FindDosNameFault, NamesTheFirstComponentDosCannotOpen) {
  const RuleCase cases[] = {
      // Length: 8 characters, a dot and 3.
      {"C:\\FILES\\PROGRAMM\\", "", ""},
      {"C:\\FILES\\PROGRAMMING\\", "PROGRAMMING",
       "PROGRAMMING is longer than a DOS name (8 characters, a dot and 3)"},
      {"C:\\FILES\\OLD.FIL", "", ""},
      {"C:\\FILES\\OLD.FILES\\", "OLD.FILES",
       "OLD.FILES is longer than a DOS name (8 characters, a dot and 3)"},
      {"C:\\FILES\\A.B.C", "A.B.C", "A.B.C holds more than one dot, a DOS name holds one at most"},
      {"C:\\FILES\\.GIT", ".GIT", ".GIT has no name before its dot"},
      {"C:\\FILES\\NEW.", "NEW.", "NEW. ends in a dot"},
      // Blanks, in the middle, behind and before a name.
      {"C:\\FILES\\MYGAMES", "", ""},
      {"C:\\FILES\\MY GAMES\\", "MY GAMES", "a blank in MY GAMES, DOS names hold none"},
      {"C:\\FILES\\GAMES \\NEW", "GAMES ", "a blank after GAMES, DOS names hold none"},
      {"C:\\FILES\\ GAMES", " GAMES", "a blank before GAMES, DOS names hold none"},
      // Characters DOS names never hold; the others of ASCII it takes.
      {"C:\\FILES\\A-B_C!#\\$%&'()@", "", ""},
      {"C:\\FILES\\A;B\\", "A;B", "';' is a character DOS names never hold"},
      {"C:\\FILES\\A,B", "A,B", "',' is a character DOS names never hold"},
      {"C:\\FILES\\A=B", "A=B", "'=' is a character DOS names never hold"},
      {"C:\\FILES\\A[B]", "A[B]", "'[' is a character DOS names never hold"},
      {"C:\\FILES\\A*", "A*", "'*' is a character DOS names never hold"},
      {"C:\\FILES\\A?", "A?", "'?' is a character DOS names never hold"},
      {"C:\\FILES\\A\"B", "A\"B", "'\"' is a character DOS names never hold"},
      {"C:\\FILES\\A<B", "A<B", "'<' is a character DOS names never hold"},
      {"C:\\FILES\\A>B", "A>B", "'>' is a character DOS names never hold"},
      {"C:\\FILES\\A|B", "A|B", "'|' is a character DOS names never hold"},
      {"C:\\FILES\\A+B", "A+B", "'+' is a character DOS names never hold"},
      {"C:\\FILES\\A:B", "A:B", "':' is a character DOS names never hold"},
      // Bytes: control bytes, 0x7F and 0xFF; the letters of code page 437 above 0x7F.
      {"C:\\FILES\\\x80\x81\x9A\xE1", "", ""},
      // "á" and "¡", whose bytes are the numbers of a no-break space and a soft hyphen.
      {"C:\\FILES\\M\xA0S\\\xADSI", "", ""},
      {"C:\\FILES\\A\x07", "A\x07", "a control byte (0x07) in the path"},
      {"C:\\FILES\\A\x7F", "A\x7F", "a control byte (0x7F) in the path"},
      {"C:\\FILES\\NEW\xFFONE", "NEW\xFFONE", "a no-break space (U+00A0) in the path"},
      // Devices, with or without an extension; names that only begin like one.
      {"C:\\FILES\\CONS\\COM10\\LPT0\\CLOCK", "", ""},
      {"C:\\FILES\\CON\\", "CON", "CON is a DOS device"},
      {"C:\\FILES\\con.txt", "con.txt", "con.txt names the DOS device con"},
      {"C:\\NUL", "NUL", "NUL is a DOS device"},
      {"C:\\AUX", "AUX", "AUX is a DOS device"},
      {"C:\\PRN", "PRN", "PRN is a DOS device"},
      {"C:\\COM1", "COM1", "COM1 is a DOS device"},
      {"C:\\LPT9.DAT", "LPT9.DAT", "LPT9.DAT names the DOS device LPT9"},
      {"C:\\CLOCK$", "CLOCK$", "CLOCK$ is a DOS device"},
      // Lower case, steps, separators, names without a drive or a root.
      {"c:/files/new/", "", ""},
      {"C:\\FILES\\.\\..\\..\\NEW", "", ""},
      {"\\FILES\\NEW", "", ""},
      {"FILES\\NEW", "", ""},
      {"D:NEW", "", ""},
      {"", "", ""},
      // The first fault is named.
      {"C:\\MY FILES\\PROGRAMMING", "MY FILES", "a blank in MY FILES, DOS names hold none"},
  };
  for (const RuleCase& c : cases) {
    std::optional<DosNameFault> fault = FindDosNameFault(c.name);
    if (c.part.empty()) {
      EXPECT_FALSE(fault.has_value()) << c.name << ": " << fault->what;
      continue;
    }
    ASSERT_TRUE(fault.has_value()) << c.name;
    EXPECT_EQ(std::string_view(c.name).substr(fault->offset, fault->length), c.part) << c.name;
    EXPECT_EQ(fault->what, c.what) << c.name;
  }
}

// Each rule's fault is found wherever its component stands: first, between
// others, or last, with and without a drive and a separator behind it.
TEST(FindDosNameFault, FindsEachRuleInTheFirstAMiddleAndTheLastComponent) {
  struct Fault {
    std::string_view part;
    std::string_view what;
  };
  const Fault faults[] = {
      {"MY GAMES", "a blank in MY GAMES, DOS names hold none"},
      {"A\x07", "a control byte (0x07) in the path"},
      {"NEW\xFF", "a no-break space (U+00A0) in the path"},
      {"A\tB", "a tab (0x09) in the path"},
      {"A;B", "';' is a character DOS names never hold"},
      {"A.B.C", "A.B.C holds more than one dot, a DOS name holds one at most"},
      {".GIT", ".GIT has no name before its dot"},
      {"NEW.", "NEW. ends in a dot"},
      {"PROGRAMMING", "PROGRAMMING is longer than a DOS name (8 characters, a dot and 3)"},
      {"OLD.FILES", "OLD.FILES is longer than a DOS name (8 characters, a dot and 3)"},
      {"CON", "CON is a DOS device"},
      {"com3.dat", "com3.dat names the DOS device com3"},
  };
  for (const Fault& f : faults) {
    const std::string part(f.part);
    const std::string names[] = {
        part + "\\OK\\OK.TXT",
        "C:" + part + "\\OK",
        "C:\\OK\\" + part + "\\OK.TXT",
        "\\OK\\NEXT\\" + part + "\\LAST",
        "C:\\OK\\" + part,
        "C:\\OK\\NEXT\\" + part + "\\",
    };
    for (const std::string& name : names) {
      std::optional<DosNameFault> fault = FindDosNameFault(name);
      ASSERT_TRUE(fault.has_value()) << name;
      EXPECT_EQ(fault->offset, name.find(part)) << name;
      EXPECT_EQ(fault->length, part.size()) << name;
      EXPECT_EQ(fault->what, f.what) << name;
      EXPECT_EQ(DosComponentFault(part), f.what) << name;
    }
  }
}

// The walk over a name takes a component of name bytes and at most one dot
// for a DOS name without judging it: every name made of the components
// below must be answered as judging each component in turn answers it.
TEST(FindDosNameFault, AnswersAsJudgingEachComponent) {
  const std::string_view parts[] = {
      "",      "A",        "ABCDEFGH", "ABCDEFGHI",    "A.B",         "A.BCD",    "A.BCDE", ".",
      "..",    "...",      ".A",       "A.",           "A..B",        "CON",      "con.x",  "COM1",
      "LPT10", "CLOCK$",   "AUX.",     "NUL.TX",       "PRNT",        "A B",      "A;B",    "A\x07",
      "\xFF",  "\x80\xE1", "AB.C.D",   "ABCDEFGH.ABC", "ABCDEFGHI.A", "ABC.ABCD", "C:",     "A:B",
  };
  // What judging component by component answers, as offset, length and text.
  auto judged = [](std::string_view name) -> std::optional<DosNameFault> {
    bool drive =
        name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
    size_t start = drive ? 2 : 0;
    while (start <= name.size()) {
      size_t end = name.find_first_of("\\/", start);
      if (end == std::string_view::npos) end = name.size();
      std::string_view component = name.substr(start, end - start);
      if (!component.empty() && component != "." && component != "..") {
        if (std::optional<std::string> what = DosComponentFault(component)) {
          return DosNameFault{start, component.size(), *what};
        }
      }
      start = end + 1;
    }
    return std::nullopt;
  };
  size_t faults = 0;
  size_t names = 0;
  size_t plain = 0;
  for (std::string_view drive : {"", "C:", "c:\\"}) {
    for (std::string_view first : parts) {
      for (std::string_view second : parts) {
        for (std::string_view separator : {"\\", "/"}) {
          for (std::string_view end : {"", "\\"}) {
            std::string name = std::string(drive) + std::string(first) + std::string(separator) +
                               std::string(second) + std::string(end);
            std::optional<DosNameFault> fault = FindDosNameFault(name);
            std::optional<DosNameFault> expected = judged(name);
            ++names;
            if (OpensAsPlainDosName(name)) {
              ++plain;
              EXPECT_FALSE(expected.has_value()) << name;
            }
            ASSERT_EQ(fault.has_value(), expected.has_value()) << name;
            if (!expected) continue;
            ++faults;
            EXPECT_EQ(fault->offset, expected->offset) << name;
            EXPECT_EQ(fault->length, expected->length) << name;
            EXPECT_EQ(fault->what, expected->what) << name;
          }
        }
      }
    }
  }
  // Both kinds are among them, and names the walk takes without judging.
  EXPECT_GT(faults, names / 2);
  EXPECT_LT(faults + plain, names);
  EXPECT_GT(plain, 0u);
  EXPECT_TRUE(OpensAsPlainDosName("C:\\FILES\\A1234\\"));
}

TEST(DosComponentFault, JudgesOneComponent) {
  EXPECT_FALSE(DosComponentFault("FDB").has_value());
  EXPECT_FALSE(DosComponentFault("FILES.RA").has_value());
  EXPECT_EQ(DosComponentFault("KELDRIX12.LST"),
            "KELDRIX12.LST is longer than a DOS name (8 characters, a dot and 3)");
  EXPECT_EQ(DosComponentFault("A/B"), "'/' is a character DOS names never hold");
}

}  // namespace
}  // namespace keldrix
