// Where each area's record stands in FILES.RA: area number to record
// position, made by one pass over the store, so that a record is read by seeking.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/area_record.h"
#include "util/file.h"

namespace keldrix {

class AreaIndex {
 public:
  // Reads every record of the store from its start. A record numbered 0 is
  // the area of its position; two records of one area end the run through
  // FatalError naming the area.
  static AreaIndex Build(File& store);

  // Whether the store holds a record of `area`.
  bool Holds(uint16_t area) const { return PositionOf(area) != 0; }
  // Reads the record of `area` into `record`; a record the store does not
  // hold is 168 zero bytes.
  void Read(File& store, uint16_t area, AreaRecord& record) const;

 private:
  // The record's position counted from 1; 0 when there is none.
  uint32_t PositionOf(uint16_t area) const {
    return area < positions_.size() ? positions_[area] : 0;
  }

  std::vector<uint32_t> positions_;
};

}  // namespace keldrix
