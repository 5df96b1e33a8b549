// FILES.RA that ends in a partial record (a modem transfer's padding) and a
// CONFIG.RA shorter than its record: the runtime error, then the size found
// and the size expected, and nothing of the run left behind.
#include <gtest/gtest.h>

#include "formats/listing_layout.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

TEST(ShortBoardFiles, TheRuntimeErrorIsFollowedBySizeFoundAndSizeExpected) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool short_config;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"padded FILES.RA, MAKE",
       {"MAKE"},
       false,
       {"Runtime error 100 at read C:\\RA\\files.ra.",
        "FILES.RA is 340 bytes long, its records of 168 bytes make 336 bytes or 504 bytes",
        "- run keldrix CHECK for a report", "- KELDRIX.LST stands as before"}},
      {"padded FILES.RA, USE",
       {"USE"},
       false,
       {"Runtime error 100 at read C:\\RA\\files.ra.",
        "FILES.RA is 340 bytes long, its records of 168 bytes make 336 bytes or 504 bytes",
        "- run keldrix CHECK for a report"}},
      {"short CONFIG.RA",
       {"MAKE"},
       true,
       {"Runtime error 100 at read C:\\RA\\config.ra.",
        "CONFIG.RA is 5000 bytes long, its record is 6331 bytes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    std::vector<AreaRecord> records = {Area(1, "One"), Area(2, "Two")};
    board.WriteAreas(records);
    board.AddFdbFiles(1);
    board.AddFdbFiles(2);
    std::string files_ra = board.File("C:\\RA\\FILES.RA");
    if (c.short_config) {
      board.fs.AddFile("C:\\RA\\CONFIG.RA", board.File("C:\\RA\\CONFIG.RA").substr(0, 5000));
    } else {
      files_ra += std::string(4, '\x1A');
      board.fs.AddFile("C:\\RA\\FILES.RA", files_ra);
    }
    board.WriteListing({ListingHeaderLine(), BuildAreaLine(records[0], kArchivers, false)});
    auto before = DiskState(board.fs);

    EXPECT_EQ(board.Run(c.args), 100);

    EXPECT_EQ(board.screen().stdout_lines(), c.lines);
    // Nothing is left behind: no temporary of the listing, no new store.
    auto after = DiskState(board.fs);
    before.erase("C:\\RA\\keldrix.lck");
    after.erase("C:\\RA\\keldrix.lck");
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace keldrix::testing
