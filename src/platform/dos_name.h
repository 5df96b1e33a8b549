// A DOS name taken apart: its drive letter, whether it starts at a root,
// and its components; plus DOS wildcard matching and ASCII case folding.
#pragma once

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
inline bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

// Whether the last component of a DOS name is "." ("C:\RA\." names the
// directory C:\RA itself, and only when that is a directory).
bool EndsWithDot(std::string_view name);

// Takes a name apart at its separators; empty components are dropped.
DosName ParseDosName(std::string_view name);

// The name with its last component removed ("C:\RA\files.ra" gives "C:\RA\").
std::string DirectoryPart(std::string_view name);
// The last component ("C:\RA\files.ra" gives "files.ra").
std::string FilePart(std::string_view name);

inline char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
std::string FoldedName(std::string_view name);

// DOS matching of a file name against a pattern such as "FDB*.QVR": the part
// before the last dot and the part after it are matched separately, "*"
// matches the rest of its part, "?" any one character; letter case is ignored.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace keldrix
