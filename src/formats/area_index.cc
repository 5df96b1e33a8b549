/*
 * One pass over the store maps area numbers to record positions, which later reads turn into a
 * seek; both move the file's position, and the index is not updated when the store changes.
 */
#include "formats/area_index.h"

#include <string>

#include "formats/area_store.h"
#include "util/stop.h"

namespace keldrix {

AreaIndex AreaIndex::Build(File& store) {
  AreaIndex index;
  store.Seek(0);
  AreaRecord record;
  uint32_t position = 0;
  while (!AtEndOfStore(store)) {
    ReadAreaRecord(store, record);
    ++position;
    uint32_t area = record.Word(area::kAreaNum);
    // An unnumbered third record becomes area 3, so it collides with a record numbered 3.
    if (area == 0) area = position;
    // A position past the last area number names no area a listing can hold.
    if (area > 0xFFFF) continue;
    // Growing fills the gaps with 0, which stands for no record.
    if (index.positions_.size() <= area) index.positions_.resize(area + 1);
    uint32_t& held = index.positions_[area];
    if (held != 0) {
      std::string number = std::to_string(area);
      FatalError("FILES.RA holds two records of area " + number + "!",
                 "records " + std::to_string(held) + " and " + std::to_string(position) +
                     " are both area " + number + "\n" + std::string(kRunCheckRow));
    }
    held = position;
  }
  return index;
}

void AreaIndex::Read(File& store, uint16_t area, AreaRecord& record) const {
  uint32_t position = PositionOf(area);
  if (position == 0) {
    record = AreaRecord();
    return;
  }
  // Positions count from 1: position 3 starts at byte 336. The 64-bit product cannot wrap.
  store.Seek(uint64_t{AreaRecord::kSize} * (position - 1));
  ReadAreaRecord(store, record);
}

}  // namespace keldrix
