// The columns of one area line as a table of named fields, for tests: the
// line a sysop would type for them and the record the import makes of it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/area_record.h"

namespace keldrix::testing {

// The columns of one area line, as the sysop would type them.
struct Fields {
  uint16_t number = 1;
  std::string name = "Uploads";
  uint16_t group = 1;
  std::array<uint16_t, 3> alt = {2, 3, 4};
  uint16_t dl_level = 10, ls_level = 20, ul_level = 30;
  std::array<uint8_t, 4> dl_flags = {1, 2, 3, 4}, ls_flags = {5, 6, 7, 8},
                         ul_flags = {9, 10, 11, 255};
  uint8_t attrib = area::kNewFileScan | area::kLongDescriptions | area::kScanUploads;
  bool all_groups = true;
  uint16_t cost = 5;
  uint8_t device = 0, age = 18;
  uint16_t keep_dl = 30, keep_fd = 365;
  std::string arc = "ARJ";  // as typed in the Arc column
  uint8_t arc_type = 2;     // the archiver it names
  uint16_t upload = 0, move = 12;
  std::string path = "C:\\FILES\\";
  // What the record holds; empty: the name or the path as typed.
  std::string stored_name = {}, stored_path = {};
};

// The line of the fields, every column at its place and width.
std::string Text(const Fields& f);
// The record a line makes: its fields laid over the record below it.
// With `de_flag` the flag columns are the NotFlags.
AreaRecord Over(const AreaRecord& under, const Fields& f, bool de_flag = false);
// The record with the word, or with `is_byte` the byte, at `offset` set to `value`.
AreaRecord Changed(AreaRecord r, size_t offset, uint16_t value, bool is_byte = false);

}  // namespace keldrix::testing
