#include "ops/dos_reach.h"

#include "platform/dos_name.h"
#include "util/text.h"

namespace keldrix {
namespace {

// A FilePath such as C:FILES\GAMES: DOS takes it from the current directory
// of the BBS, which is not the root the name is made under here.
LineFault FromCurrentDirectoryFault(std::string_view path) {
  if (IsDosSeparator(path.back())) path.remove_suffix(1);
  bool drive = path.size() >= 2 && path[1] == ':';
  size_t first_end = path.find_first_of("\\/", drive ? 2 : 0);
  size_t width = first_end == std::string_view::npos ? path.size() : first_end;
  std::string at_root =
      std::string(path.substr(0, drive ? 2 : 0)) + "\\" + std::string(path.substr(drive ? 2 : 0));
  std::string what = std::string(path) + " starts from the current directory";
  what += drive ? " of drive " + std::string(path.substr(0, 2)) + ", not from its root"
                : ", not from a root";
  what += ": write " + at_root;
  return LineFault{ColumnsText("FilePath", kFilePathColumn, width), std::move(what)};
}

// A FilePath typed a column or two too far ("  C:\FILES\"): the blanks are
// part of it, where its root would be looked for behind them.
LineFault BlanksFirstFault(std::string_view path, size_t blanks) {
  std::string_view name = path.substr(blanks);
  if (name.size() > 3 && IsDosSeparator(name.back())) name.remove_suffix(1);
  std::string what = blanks == 1 ? "a blank" : LongToStr(static_cast<int32_t>(blanks)) + " blanks";
  return LineFault{ColumnsText("FilePath", kFilePathColumn, blanks),
                   what + " before " + std::string(name) + ", DOS names hold none"};
}

}  // namespace

std::optional<LineFault> FilePathDosFault(std::string_view path) {
  size_t blanks = path.find_first_not_of(' ');
  if (blanks != 0 && blanks != std::string_view::npos) return BlanksFirstFault(path, blanks);
  // A drive alone is its root: the import stores it with its "\".
  bool drive_alone = path.size() == 2 && path[1] == ':';
  if (!path.empty() && !drive_alone && !StartsAtRoot(path)) return FromCurrentDirectoryFault(path);
  // Most paths are told apart without a fault being made.
  if (OpensAsPlainDosName(path)) return std::nullopt;
  std::optional<DosNameFault> fault = FindDosNameFault(path);
  if (!fault) return std::nullopt;
  return LineFault{ColumnsText("FilePath", kFilePathColumn + fault->offset, fault->length),
                   std::move(fault->what)};
}

LineFault UnreachableFault(std::string_view path, LineFault fault) {
  if (!path.empty() && IsDosSeparator(path.back())) path.remove_suffix(1);
  fault.what = "DOS cannot reach " + std::string(path) + ": " + fault.what;
  return fault;
}

std::string FileBasePathWarning(std::string_view file_base_path) {
  std::optional<DosNameFault> fault = FindDosNameFault(file_base_path);
  if (!fault) return {};
  return FaultDetail(
      0, UnreachableFault(file_base_path, {"FileBasePath of CONFIG.RA", std::move(fault->what)}));
}

void ShowWarnings(Console& console, const std::vector<std::string>& rows) {
  // What the run writes after them keeps its colour.
  uint8_t attribute = console.Attribute();
  for (const std::string& row : rows) {
    WriteErrorMark(console);
    WriteLine(console, row);
  }
  console.SetAttribute(attribute);
}

}  // namespace keldrix
