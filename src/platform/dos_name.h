// A DOS name taken apart: its drive letter, whether it starts at a root,
// and its components; plus DOS wildcard matching and ASCII case folding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldrix {

struct DosName {
  char drive = 0;                       // upper-case drive letter, 0 when the name has none
  bool rooted = false;                  // the path part starts with a separator
  std::vector<std::string> components;  // "." dropped, ".." kept
};

// "\" and "/" both separate the components of a DOS name.
constexpr bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }
// A directory name as the host is asked about it: without the separator
// behind it, unless it is a root ("C:\").
std::string WithoutFinalSeparator(std::string path);

// Whether the last component of a DOS name is "." ("C:\RA\." names the
// directory C:\RA itself, and only when that is a directory).
bool EndsWithDot(std::string_view name);

// Whether a name starts at a root, "C:\FILES" or "\FILES", and not from a
// current directory, as "C:FILES" and "FILES\NEW" do.
bool StartsAtRoot(std::string_view name);

// Takes a name apart at its separators; empty components are dropped.
DosName ParseDosName(std::string_view name);

// The name with its last component removed ("C:\RA\files.ra" gives "C:\RA\").
std::string DirectoryPart(std::string_view name);
// The last component ("C:\RA\files.ra" gives "files.ra").
std::string FilePart(std::string_view name);

inline char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}
std::string FoldedName(std::string_view name);

// DOS matching of a file name against a pattern such as "FDB*.QVR": the part
// before the last dot and the part after it are matched separately, "*"
// matches the rest of its part, "?" any one character; letter case is ignored.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Why DOS cannot open a name: the component at fault, where it stands in
// the name, and what is wrong with it, as a detail row says it.
struct DosNameFault {
  size_t offset = 0;  // of the component in the name
  size_t length = 0;  // of the component
  std::string what;   // "PROGRAMMING is longer than a DOS name (8 characters, a dot and 3)"
};

// Whether DOS opens a name such as a FilePath: every component between its
// separators (after a drive letter) is 1-8 characters, optionally a dot and
// 1-3 more, with no blank, none of " * + , / : ; < = > ? [ \ ] |, no control
// byte, no 0x7F or 0xFF, and is no device (CON, AUX, NUL, PRN, COM1-9,
// LPT1-9, CLOCK$), with or without an extension. Letters of code page 437
// above 0x7F are names DOS takes; "." and ".." are steps, not names.
// Answers the first component at fault, nothing when DOS opens the name.
std::optional<DosNameFault> FindDosNameFault(std::string_view name);

// The same for one component, without its place.
std::optional<std::string> DosComponentFault(std::string_view component);

// Whether every component of the name is 1-8 bytes that DOS names hold,
// optionally a dot and 1-3 more, and no device: the names FindDosNameFault
// answers nothing for without judging them (it judges the others, "." and
// ".." among them).
bool OpensAsPlainDosName(std::string_view name);

}  // namespace keldrix
