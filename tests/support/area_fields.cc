/*
 * Builds the two sides of an import test from one Fields value: Text lays the columns out as a
 * listing line, and Over gives the record that importing this line should leave. Both read the
 * same members, so a column changed in one has to be changed in the other. Over starts from the
 * record below, and what no column covers comes through from there. Changed then makes variants
 * that differ in a single byte or word.
 */
#include "support/area_fields.h"

namespace keldrix::testing {
namespace {

// Text longer than `width` is kept whole, not cut, and pushes the columns after it to the right.
std::string Left(std::string_view text, size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string Right(unsigned value, size_t width) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

}  // namespace

std::string Text(const Fields& f) {
  std::string line = Left(std::to_string(f.number), 4) + " " + Left(f.name, 40) + "  ";
  line += Right(f.group, 2) + " " + Right(f.alt[0], 2) + " " + Right(f.alt[1], 2) + " " +
          Right(f.alt[2], 2) + "  ";
  line += Right(f.dl_level, 5) + " " + Right(f.ls_level, 5) + " " + Right(f.ul_level, 5) + "  ";
  // The order is download, list, upload, as for the levels above. Right takes an unsigned, so a
  // flag byte of 255 prints as "255" and not as a character.
  for (const auto* flags : {&f.dl_flags, &f.ls_flags, &f.ul_flags}) {
    for (uint8_t flag : *flags) line += Right(flag, 3) + " ";
    line += " ";
  }
  // Attributes 1 to 8 are Attrib bits 0, 1, 3, 4, 2, 5, 6, 7.
  for (int bit : {0, 1, 3, 4, 2, 5, 6, 7}) line += (f.attrib & (1 << bit)) ? "Y " : "N ";
  line += f.all_groups ? "Y  " : "N  ";
  line += Right(f.cost, 3) + " " + Right(f.device, 3) + " " + Right(f.age, 3) + " " +
          Right(f.keep_dl, 3) + " " + Right(f.keep_fd, 3) + "  ";
  line += Left(f.arc, 3) + " " + Right(f.upload, 4) + " " + Right(f.move, 4) + "  ";
  return line + f.path;
}

// The record a line makes: its fields laid over the record below it.
AreaRecord Over(const AreaRecord& under, const Fields& f, bool de_flag) {
  AreaRecord r = under;
  r.SetWord(area::kAreaNum, f.number);
  r.SetString(area::kAreaName, f.stored_name.empty() ? f.name : f.stored_name);
  r.SetByte(area::kAttrib, f.attrib);
  r.SetString(area::kFilePath, f.stored_path.empty() ? f.path : f.stored_path);
  r.SetWord(area::kKeepDaysDL, f.keep_dl);
  r.SetWord(area::kKeepDaysFD, f.keep_fd);
  r.SetWord(area::kMoveArea, f.move);
  r.SetByte(area::kMinAge, f.age);
  r.SetByte(area::kArcType, f.arc_type);
  r.SetWord(area::kGroup, f.group);
  // Column 9 is bit 0 of AllGroups; the other bits stay as they were.
  r.SetByte(area::kAllGroups,
            static_cast<uint8_t>((under.Byte(area::kAllGroups) & 0xFE) | (f.all_groups ? 1 : 0)));
  r.SetWord(area::kDefaultCost, f.cost);
  r.SetWord(area::kUploadArea, f.upload);
  struct Block {
    size_t offset;
    uint16_t level;
    const std::array<uint8_t, 4>& flags;
  };
  for (const Block& b : {Block{area::kUploadSec, f.ul_level, f.ul_flags},
                         Block{area::kDownloadSec, f.dl_level, f.dl_flags},
                         Block{area::kListSec, f.ls_level, f.ls_flags}}) {
    r.SetWord(b.offset + area::kLevel, b.level);
    // Only one half of the flags is written, Flags or NotFlags; the other keeps the bytes of
    // `under`.
    for (size_t i = 0; i < 4; ++i) {
      r.SetByte(b.offset + (de_flag ? area::kNotFlags : area::kFlags) + i, b.flags[i]);
    }
  }
  // The groups are words, two bytes apart: the third goes to kAltGroup + 4.
  for (size_t i = 0; i < 3; ++i) r.SetWord(area::kAltGroup + 2 * i, f.alt[i]);
  r.SetByte(area::kDevice, f.device);
  return r;
}

// `r` is taken by value, so the caller's record stays as it was and can serve for the comparison.
AreaRecord Changed(AreaRecord r, size_t offset, uint16_t value, bool is_byte) {
  if (is_byte) {
    r.SetByte(offset, static_cast<uint8_t>(value));
  } else {
    r.SetWord(offset, value);
  }
  return r;
}

}  // namespace keldrix::testing
