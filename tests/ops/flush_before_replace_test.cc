// A file that takes the place of another must be on the disk before the
// rename: after a power loss the directory may already show the new name
// while content that was never flushed is gone, and the old file with it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "platform/dos_name.h"
#include "support/board.h"

namespace keldrix::testing {
namespace {

// The memory disk, remembering which files hold writes not flushed yet and
// every rename that put such a file over an existing one, and what the
// journal was when the first FDB file moved.
class FlushWatchingFileSystem : public MemoryFileSystem {
 public:
  DosError Open(std::string_view name, OpenMode mode, FileId* id) override {
    DosError error = MemoryFileSystem::Open(name, mode, id);
    if (error == kDosOk) names_[*id] = FoldedName(name);
    return error;
  }
  DosError Write(FileId id, const void* data, size_t size, size_t* count) override {
    DosError error = MemoryFileSystem::Write(id, data, size, count);
    if (*count > 0) unflushed_[names_[id]] = true;
    return error;
  }
  DosError Sync(FileId id) override {
    DosError error = MemoryFileSystem::Sync(id);
    if (error == kDosOk) unflushed_[names_[id]] = false;
    return error;
  }
  DosError Rename(std::string_view from, std::string_view to) override {
    uint8_t attributes = 0;
    bool replaces = GetAttributes(to, &attributes) == kDosOk;
    std::string source = FoldedName(from);
    if (replaces && unflushed_[source]) {
      unflushed_replacements.push_back(std::string(from) + " over " + std::string(to));
    }
    if (replaces) {
      for (const auto& [name, unflushed] : unflushed_) {
        if (unflushed && name != source) unflushed_at_replacements.push_back(name);
      }
    }
    if (IsFdbFile(source) && first_fdb_move.empty()) {
      first_fdb_move = std::string(from);
      journal_at_first_fdb_move = GetAttributes(kJournal, &attributes) != kDosOk ? "absent"
                                  : unflushed_[FoldedName(kJournal)]             ? "not flushed"
                                                                                 : "on the disk";
    }
    DosError error = MemoryFileSystem::Rename(from, to);
    if (error == kDosOk) {
      unflushed_[FoldedName(to)] = unflushed_[source];
      unflushed_.erase(source);
    }
    return error;
  }

  std::vector<std::string> unflushed_replacements;
  // The other files that held writes not flushed yet when a file was replaced.
  std::vector<std::string> unflushed_at_replacements;
  // The first FDB file that was moved, and what the journal was at that moment.
  std::string first_fdb_move;
  std::string journal_at_first_fdb_move;

  static constexpr const char* kJournal = "C:\\RA\\FDB\\KELDRIX.JNL";

 private:
  static bool IsFdbFile(const std::string& folded) {
    std::string base = FoldedName("C:\\RA\\FDB\\");
    return folded.compare(0, base.size(), base) == 0 && folded != FoldedName(kJournal);
  }

  std::map<FileId, std::string> names_;
  std::map<std::string, bool> unflushed_;
};

struct Case {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class FlushBeforeReplace : public ::testing::TestWithParam<Case> {};

// A board of areas 1, 3 and 4 with their FDB files and their listing on the
// watching disk: RENUM moves the files of areas 3 and 4.
void AddBoard(const Board& board, FlushWatchingFileSystem& fs) {
  fs.AddFile("C:\\RA\\CONFIG.RA", board.File("C:\\RA\\CONFIG.RA"));
  for (const char* dir :
       {"C:\\RA\\FDB\\HDR", "C:\\RA\\FDB\\IDX", "C:\\RA\\FDB\\TXT", "C:\\FILES"}) {
    fs.AddDirectory(dir);
  }
  std::vector<AreaRecord> records = {Area(1, "Uploads"), Area(3, "Games"), Area(4, "Utilities")};
  fs.AddFile("C:\\RA\\FILES.RA", FilesRaBytes(records));
  fs.AddFile("C:\\RA\\FILES.RDX", std::string(8, '\x01'));
  std::vector<std::string> listing = {ListingHeaderLine()};
  for (const AreaRecord& record : records) {
    listing.push_back(BuildAreaLine(record, BoardConfig().archivers, false));
    for (std::string_view kind : {"HDR", "IDX", "TXT"}) {
      fs.AddFile("C:\\RA\\FDB\\" + std::string(kind) + "\\FDB" +
                     std::to_string(record.Word(area::kAreaNum)) + "." + std::string(kind),
                 "fdb");
    }
  }
  std::string text;
  for (const std::string& line : listing) text += line + "\r\n";
  fs.AddFile("KELDRIX.LST", text);
}

TEST_P(FlushBeforeReplace, EveryFileThatReplacesAnotherIsFlushedFirst) {
  Board board;
  FlushWatchingFileSystem fs;
  AddBoard(board, fs);
  ScreenConsole console;
  keldrix::Run run(console, fs, board.env, GetParam().args);
  ASSERT_EQ(RunProgram(run), 0) << console.RowTexts().back();
  EXPECT_EQ(fs.unflushed_replacements, std::vector<std::string>());
}

// The journal is what tells a run after a power loss which FDB files have
// moved: it is whole on the disk before the first of them moves.
TEST(FlushBeforeReplace, TheJournalIsOnTheDiskBeforeTheFirstFdbFileMoves) {
  Board board;
  FlushWatchingFileSystem fs;
  AddBoard(board, fs);
  ScreenConsole console;
  keldrix::Run run(console, fs, board.env, {"RENUM"});
  ASSERT_EQ(RunProgram(run), 0) << console.RowTexts().back();
  EXPECT_EQ(fs.first_fdb_move, "C:\\RA\\FDB\\HDR\\FDB3.HDR");
  EXPECT_EQ(fs.journal_at_first_fdb_move, "on the disk");
}

// The copy of the listing that MAKE replaces is the sysop's only copy of
// edits not imported yet: it is on the disk before the new listing takes the
// old one's place, also where it is a new file.
TEST(FlushBeforeReplace, TheKeptListingIsOnTheDiskBeforeTheListingIsReplaced) {
  Board board;
  FlushWatchingFileSystem fs;
  fs.AddFile("C:\\RA\\CONFIG.RA", board.File("C:\\RA\\CONFIG.RA"));
  fs.AddFile("C:\\RA\\FILES.RA", FilesRaBytes({Area(1, "Uploads")}));
  fs.AddFile("KELDRIX.LST", "edits not imported yet\r\n");

  ScreenConsole console;
  keldrix::Run run(console, fs, board.env, {"MAKE"});
  ASSERT_EQ(RunProgram(run), 0) << console.RowTexts().back();
  EXPECT_EQ(fs.Content("KELDRIX.BAK"), "edits not imported yet\r\n");
  EXPECT_EQ(fs.unflushed_replacements, std::vector<std::string>());
  EXPECT_EQ(fs.unflushed_at_replacements, std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Commands, FlushBeforeReplace,
                         ::testing::Values(Case{"MakeOverAnOldListing", {"MAKE"}},
                                           Case{"Use", {"USE"}},
                                           Case{"UseWithBackup", {"USE", "/B"}},
                                           Case{"Renum", {"RENUM"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldrix::testing
