#include "ops/fdb_moves.h"

#include <string>

#include "formats/fdb_names.h"
#include "util/file_ops.h"
#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

std::string FdbDirectory(std::string_view base, std::string_view kind) {
  return std::string(base) + std::string(kind) + "\\";
}

}  // namespace

void RefuseStrayTemporaries(FileSystem& fs, std::string_view base) {
  for (std::string_view kind : kFdbKinds) {
    std::vector<std::string> names;
    DosError error = fs.Find(FdbTempPattern(base, kind), kAttrAny, &names);
    if (error != kDosOk && error != kDosPathNotFound) {
      StopOnIoError(error, "find", FdbTempPattern(base, kind));
    }
    if (!names.empty()) {
      FatalError(FdbDirectory(base, kind) + names.front() +
                     " is left from a renumbering that was broken off: give each FDB*.QVR in " +
                     FdbDirectory(base, kind) + " its ." + std::string(kind) +
                     " name again or move it away, then run RENUM again!",
                 std::string(kRunCheckRow));
    }
  }
}

void MoveToTemporaries(Board& board, std::string_view base, const std::vector<RenumMove>& moves,
                       bool show) {
  for (const RenumMove& move : moves) {
    std::string old_text = LongToStr(move.old_number);
    std::string new_text = LongToStr(move.new_number);
    if (show) WriteLine(board.console, "renaming #" + old_text + " to #" + new_text);
    for (std::string_view kind : kFdbKinds) {
      std::string source = FdbFileName(base, kind, old_text);
      if (!FileExists(board.fs, source)) continue;
      std::string temp = FdbTempName(base, kind, new_text);
      if (FileExists(board.fs, temp)) {
        EraseFile(board.fs, source);
      } else {
        MoveFile(board.fs, source, temp);
      }
    }
  }
}

void RestoreTemporaries(FileSystem& fs, std::string_view base,
                        const std::vector<RenumMove>& moves) {
  for (const RenumMove& move : moves) {
    std::string number = LongToStr(move.new_number);
    for (std::string_view kind : kFdbKinds) {
      std::string temp = FdbTempName(base, kind, number);
      if (FileExists(fs, temp)) MoveFile(fs, temp, FdbFileName(base, kind, number));
    }
  }
  for (std::string_view kind : kFdbKinds) {
    std::vector<std::string> names;
    DosError error = fs.Find(FdbTempPattern(base, kind), kAttrAny, &names);
    if (error != kDosOk) StopOnIoError(error, "find", FdbTempPattern(base, kind));
    std::string directory = FdbDirectory(base, kind);
    for (const std::string& name : names) {
      MoveFile(fs, directory + name, directory + FdbFinalNameOfTemp(name, kind));
    }
  }
}

}  // namespace keldrix
