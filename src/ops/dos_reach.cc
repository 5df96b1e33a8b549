#include "ops/dos_reach.h"

#include "platform/dos_name.h"

namespace keldrix {

std::optional<LineFault> FilePathDosFault(std::string_view path) {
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
