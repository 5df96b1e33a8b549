/*
 * Joins the names and paths of the FDB files from a base, a kind and a number given as text. No
 * backslash is put between base and kind, so the base must bring its own. A temporary name carries
 * the kind only in its directory, which is why turning it back into a final name needs the kind
 * again.
 */
#include "formats/fdb_names.h"

namespace keldrix {
namespace {

std::string FdbName(std::string_view base, std::string_view kind, std::string_view number,
                    std::string_view extension) {
  std::string name(base);
  name += kind;
  name += "\\FDB";
  name += number;
  name += '.';
  name += extension;
  return name;
}

}  // namespace

std::string FdbDirectory(std::string_view base, std::string_view kind) {
  std::string directory(base);
  directory += kind;
  directory += '\\';
  return directory;
}

FdbDirectories FdbDirectoriesOf(std::string_view base) {
  FdbDirectories directories;
  for (size_t k = 0; k < kFdbKinds.size(); ++k) directories[k] = FdbDirectory(base, kFdbKinds[k]);
  return directories;
}

std::string FdbFileLeaf(std::string_view kind, std::string_view number) {
  std::string leaf = "FDB";
  leaf += number;
  leaf += '.';
  leaf += kind;
  return leaf;
}

FdbLeaf::FdbLeaf(std::string_view kind, std::string_view number)
    : size_(3 + number.size() + 1 + kind.size()) {
  // With a kind of three letters, numbers of up to 17 characters fit the 24 bytes; view() repeats
  // this test to pick the same storage.
  if (size_ > sizeof room_) {
    longer_ = FdbFileLeaf(kind, number);
    return;
  }
  // Byte by byte: a call to copy each of a few bytes would cost more.
  char* at = room_;
  for (char c : std::string_view("FDB")) *at++ = c;
  for (char c : number) *at++ = c;
  *at++ = '.';
  for (char c : kind) *at++ = c;
}

std::string FdbFileName(std::string_view base, std::string_view kind, std::string_view number) {
  return FdbDirectory(base, kind) + FdbFileLeaf(kind, number);
}

std::string FdbTempName(std::string_view base, std::string_view kind, std::string_view number) {
  return FdbName(base, kind, number, "QVR");
}

std::string FdbTempPattern(std::string_view base, std::string_view kind) {
  return FdbName(base, kind, "*", "QVR");
}

std::string FdbFinalNameOfTemp(std::string_view entry, std::string_view kind) {
  // FDB7.QVR with kind HDR gives FDB7.HDR; an entry without a dot gets the kind appended directly.
  size_t dot = entry.find('.');
  std::string name(entry.substr(0, dot == std::string_view::npos ? entry.size() : dot + 1));
  name += kind;
  return name;
}

}  // namespace keldrix
