// What a run would change on a board, told as a sysop reads it: FILES.RA area
// by area and field by field, the directories and FDB files to make and move.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/area_line.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace keldrix {

// Colours of a report row.
enum ReportColor : int {
  kReportPlain = 3,    // cyan, as the program's messages
  kReportOld = 12,     // light red: a value the run replaces
  kReportNew = 10,     // light green: the value the run writes
  kReportName = 15,    // white: the name of a file or a directory
  kReportStatus = 14,  // yellow: new, unused, dropped
  kReportSummary = 11  // light cyan
};

using ReportRow = ColoredLine;

// A name the run changes besides FILES.RA, against the disk.
struct FileChange {
  enum Kind { kDirectoryToMake, kToMake, kToRewrite, kToErase, kMoved };
  Kind kind;
  std::string name;
  std::string source;  // kMoved: the name the file has on the disk
  uint16_t area = 0;   // kDirectoryToMake: the area it is made for, 0 when not known
};

// The board before and after a run, and how to show it.
struct BoardChanges {
  std::string old_files_ra;  // the bytes of FILES.RA on the disk
  std::string new_files_ra;  // the bytes the run leaves
  // For each new area (index 0 is area 1), the number it had before; empty
  // when every area keeps its number.
  std::vector<uint16_t> old_numbers;
  // Every other name whose content or existence the run changes.
  std::vector<FileChange> files;
  // By area number: FDB files the run makes that `files` does not name, bit
  // k for kFdbKinds[k]. The import tells its own so: up to 30000 names
  // need not be made and kept.
  std::vector<uint8_t> fdb_made;
  std::string file_base_path;
  const Archivers* archivers = nullptr;
  bool de_flag = false;
  // By area number: whether a line of the listing holds it; empty when not known.
  std::vector<bool> listed;
  // Where the FDB files a new area finds already are looked up (their sizes).
  FileSystem* fdb_files = nullptr;
};

using RowSink = std::function<void(const ReportRow&)>;

// Hands the rows of the report to `sink` one by one, the summary row last:
// "nothing to change" when the run would change nothing.
void DescribeChanges(const BoardChanges& changes, const RowSink& sink);

// What the run changed that the sysop may not have meant, one row each, told
// from the same comparison as the report: an area made unused, used areas
// dropped from FILES.RA, the directories and FDB files made, and the FDB
// files a new area takes over.
std::vector<std::string> DescribeUnmeantChanges(const BoardChanges& changes);

}  // namespace keldrix
