// The names of an area's file database (the FDB file set: HDR, IDX and TXT
// below FileBasePath) and the temporary names a renumbering moves them through.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace keldrix {

constexpr std::array<std::string_view, 3> kFdbKinds = {"HDR", "IDX", "TXT"};

// FileBasePath + kind + "\", e.g. "C:\RA\FDB\HDR\".
std::string FdbDirectory(std::string_view base, std::string_view kind);
// The three FDB directories of a FileBasePath, in the order of kFdbKinds.
using FdbDirectories = std::array<std::string, kFdbKinds.size()>;
FdbDirectories FdbDirectoriesOf(std::string_view base);
// "FDB" + n + "." + kind, e.g. "FDB7.HDR": an FDB file's name in its directory.
std::string FdbFileLeaf(std::string_view kind, std::string_view number);
// FileBasePath + kind + "\FDB" + n + "." + kind, e.g. "C:\RA\FDB\HDR\FDB7.HDR".
std::string FdbFileName(std::string_view base, std::string_view kind, std::string_view number);
// FileBasePath + kind + "\FDB" + n + ".QVR".
std::string FdbTempName(std::string_view base, std::string_view kind, std::string_view number);
// FileBasePath + kind + "\FDB*.QVR".
std::string FdbTempPattern(std::string_view base, std::string_view kind);
// The final name of a temporary entry: its name up to its first "." and the kind.
std::string FdbFinalNameOfTemp(std::string_view entry, std::string_view kind);

}  // namespace keldrix
