/*
 * Exports five patterned areas with MAKE, takes the unedited listing back with USE and compares
 * the stored records with the ones first written.
 */
#include <gtest/gtest.h>

#include "formats/listing_layout.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

TEST(ExportListing, RoundTripThroughImportKeepsEveryByte) {
  Board board;
  std::vector<AreaRecord> records;
  for (uint16_t k = 1; k <= 5; ++k) {
    AreaRecord r = PatternArea(k, static_cast<uint8_t>(k * 31));
    // Stays within 1 to 4: k from 1 to 5 gives 2, 3, 4, 1, 2.
    r.SetByte(area::kArcType, static_cast<uint8_t>(1 + k % 4));
    r.SetByte(area::kDevice, 1);
    r.SetByte(area::kAllGroups, 1);
    records.push_back(r);
  }
  board.WriteAreas(records);
  ASSERT_EQ(board.Run({"MAKE"}), 0) << board.Screen();
  ASSERT_EQ(board.Run({"USE"}), 0) << board.Screen();
  std::vector<AreaRecord> after = board.Areas();
  ASSERT_EQ(after.size(), records.size());
  // Whole records are compared, so bytes a plain MAKE does not list, such as the not-flags, must
  // survive too.
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(after[i].bytes, records[i].bytes) << i;
}

}  // namespace
}  // namespace keldrix::testing
