// The names of an area's file database (the FDB file set: HDR, IDX and TXT
// below FileBasePath) and the temporary names a renumbering moves them through.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace keldrix {

constexpr std::array<std::string_view, 3> kFdbKinds = {"HDR", "IDX", "TXT"};
// Every kind, as a set of bits: bit k for kFdbKinds[k].
constexpr uint8_t kAllFdbKinds = (1u << kFdbKinds.size()) - 1;

// FileBasePath + kind + "\", e.g. "C:\RA\FDB\HDR\".
std::string FdbDirectory(std::string_view base, std::string_view kind);
// The three FDB directories of a FileBasePath, in the order of kFdbKinds.
using FdbDirectories = std::array<std::string, kFdbKinds.size()>;
FdbDirectories FdbDirectoriesOf(std::string_view base);
// "FDB" + n + "." + kind, e.g. "FDB7.HDR": an FDB file's name in its directory.
std::string FdbFileLeaf(std::string_view kind, std::string_view number);
// FdbFileLeaf made in a room of its own, for the tests of many names: no
// string is built for a name that fits it.
class FdbLeaf {
 public:
  FdbLeaf(std::string_view kind, std::string_view number);
  FdbLeaf(const FdbLeaf&) = delete;
  FdbLeaf& operator=(const FdbLeaf&) = delete;
  std::string_view view() const {
    return size_ <= sizeof room_ ? std::string_view(room_, size_) : longer_;
  }

 private:
  char room_[24];
  size_t size_;
  std::string longer_;  // a name longer than the room
};
// FileBasePath + kind + "\FDB" + n + "." + kind, e.g. "C:\RA\FDB\HDR\FDB7.HDR".
std::string FdbFileName(std::string_view base, std::string_view kind, std::string_view number);
// FileBasePath + kind + "\FDB" + n + ".QVR".
std::string FdbTempName(std::string_view base, std::string_view kind, std::string_view number);
// FileBasePath + kind + "\FDB*.QVR".
std::string FdbTempPattern(std::string_view base, std::string_view kind);
// The final name of a temporary entry: its name up to its first "." and the kind.
std::string FdbFinalNameOfTemp(std::string_view entry, std::string_view kind);

}  // namespace keldrix
