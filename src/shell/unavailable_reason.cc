#include "shell/unavailable_reason.h"

#include "ops/board_drive.h"
#include "platform/dos_name.h"
#include "util/file_ops.h"
#include "util/text.h"

namespace keldrix {
namespace {

constexpr std::string_view kBoardFiles[] = {"files.ra", "files.rdx", "config.ra"};

std::string AccessDeniedReason(std::string_view shown) {
  return std::string(shown) + " may not be read or written (access denied)";
}

}  // namespace

std::string UnavailableReason(const Run& run, std::string_view name, std::string_view shown,
                              DosError error) {
  auto ra = run.env.find("RA");
  if (ra == run.env.end() || ra->second.empty()) {
    return "RA is not set: set it to the RemoteAccess system directory, e.g. RA=C:\\RA";
  }
  std::string drive = UnmappedDriveReason(run.fs, name);
  if (!drive.empty()) return drive;
  std::string directory = DirectoryPart(name);
  if (!directory.empty() && !DirExists(run.fs, directory)) {
    return "the directory " + directory + " does not exist";
  }
  if (DirExists(run.fs, name)) return directory + std::string(shown) + " is a directory";
  if (error == kDosAccessDenied) return AccessDeniedReason(shown);
  if (error == kDosFileNotFound) return directory + " holds no " + std::string(shown);
  return "DOS error " + LongToStr(error) + " on " + std::string(name);
}

std::string RuntimeErrorReason(FileSystem& fs, const IoStop& stop) {
  // FILES.RA read short: it ends in a partial record, which CHECK names.
  if (stop.code == kDosDiskReadError && EqualsIgnoringCase(FilePart(stop.name), "files.ra")) {
    return std::string(kRunCheckRow);
  }
  std::string drive = UnmappedDriveReason(fs, stop.name);
  if (!drive.empty() || stop.code != kDosAccessDenied) return drive;
  std::string file = FilePart(stop.name);
  for (std::string_view board_file : kBoardFiles) {
    if (EqualsIgnoringCase(file, board_file)) return AccessDeniedReason(UpperCase(file));
  }
  return {};
}

}  // namespace keldrix
