// The rows of the report of what a run changes in FILES.RA, as a transcript
// and a screen show them: the words and numbers of each row, the colours of
// its pieces, and the values that show alike but stand on other bytes.
#include "ops/change_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/transcript_console.h"
#include "support/board.h"
#include "support/captured_stream.h"
#include "support/screen_console.h"

namespace keldrix::testing {
namespace {

// The report of `old_records` becoming `new_records`, as a transcript writes it.
std::vector<std::string> ReportLines(const BoardChanges& changes) {
  CapturedStream stream;
  {
    TranscriptConsole console(stream.file());
    DescribeChanges(changes, [&](const ReportRow& row) { console.WriteLongLine(row); });
    console.Finish();
  }
  std::istringstream text(stream.Closed());
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::string Repeated(std::string_view text, size_t count) {
  std::string repeated;
  for (size_t i = 0; i < count; ++i) repeated += text;
  return repeated;
}

BoardChanges ChangesOf(const std::vector<AreaRecord>& old_records,
                       const std::vector<AreaRecord>& new_records) {
  BoardChanges changes;
  changes.old_files_ra = FilesRaBytes(old_records);
  changes.new_files_ra = FilesRaBytes(new_records);
  changes.file_base_path = "C:\\RA\\";
  changes.archivers = &kArchivers;
  return changes;
}

TEST(ChangeReport, TellsEachChangedFieldInARowOfItsOwn) {
  struct Case {
    const char* name;
    std::function<void(AreaRecord&)> edit;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"a number",
       [](AreaRecord& r) { r.SetWord(area::kDownloadSec, 65535); },
       {"area 1 One: DLsec 0 -> 65535"}},
      // Code page 437 above 0x7F and box characters are written in UTF-8.
      {"a name of code page 437 glyphs",
       [](AreaRecord& r) {
         r.SetString(area::kAreaName, "\xDA\xC4\xBF \x84\x94\x81 \xB0\xB1\xB2");
       },
       {"area 1 One: AreaName \"One\" -> \"┌─┐ äöü ░▒▓\""}},
      // A row longer than a screen row stays one line.
      {"a long row",
       [](AreaRecord& r) {
         r.SetString(area::kAreaName, std::string(40, '\xCD'));
         r.SetString(area::kFilePath, "C:\\" + std::string(37, 'X'));
       },
       {"area 1 One: AreaName \"One\" -> \"" + Repeated("═", 40) + "\"",
        "area 1: FilePath \"C:\\FILES\\\" -> \"C:\\" + std::string(37, 'X') + "\""}},
      {"flags",
       [](AreaRecord& r) { r.SetByte(area::kAttrib, area::kDupeScan); },
       {"area 1 One: attribute 1 Y -> N"}},
      // AllGroups 0 and 2 both show N: the rows name the bytes.
      {"values that show alike",
       [](AreaRecord& r) {
         r.SetByte(area::kAllGroups, 2);
         r.SetByte(area::kArcType, 200);
       },
       {"area 1 One: attribute 9 N (0) -> N (2)", "area 1: Arc \"\" (11) -> \"\" (200)"}},
      {"bytes no column shows",
       [](AreaRecord& r) {
         r.SetByte(2, 1);
         r.SetByte(3, 1);
         for (size_t i = 91; i <= 106; ++i) r.SetByte(i, 0xEE);
         r.SetByte(area::kDevice + 1, 7);
       },
       {"area 1 One: other bytes 2-3, 91-106, 155 change"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaRecord before = Area(1, "One");
    before.SetByte(area::kAttrib, area::kNewFileScan | area::kDupeScan);
    // An archiver of no name: "" as any other beyond the ten.
    before.SetByte(area::kArcType, 11);
    AreaRecord after = before;
    c.edit(after);
    std::vector<std::string> rows = c.rows;
    rows.push_back(
        "1 area changed, 0 new, 0 unused, 0 dropped; 0 directories and 0 FDB files to make");
    EXPECT_EQ(ReportLines(ChangesOf({before}, {after})), rows);
  }
}

TEST(ChangeReport, ShowsANewAreasValuesAlone) {
  AreaRecord made = Area(2, "Two");
  made.SetByte(area::kAllGroups, 2);
  made.SetWord(area::kListSec, 7);
  EXPECT_EQ(
      ReportLines(ChangesOf({Area(1, "One")}, {Area(1, "One"), made})),
      (std::vector<std::string>{
          "area 2 Two: new area", "area 2: AreaName \"Two\"", "area 2: LSsec 7",
          "area 2: attribute 9 N (2)", "area 2: Arc \"ZIP\"", "area 2: FilePath \"C:\\FILES\\\"",
          "0 areas changed, 1 new, 0 unused, 0 dropped; 0 directories and 0 FDB files to "
          "make"}));
}

TEST(ChangeReport, ColoursTheOldValueTheNewOneAndTheRest) {
  AreaRecord before = Area(1, "One");
  AreaRecord after = before;
  after.SetWord(area::kDownloadSec, 12);
  ScreenConsole screen;
  DescribeChanges(ChangesOf({before}, {after}),
                  [&](const ReportRow& row) { screen.WriteLongLine(row); });
  std::vector<std::string> rows = screen.RowTexts();
  ASSERT_GE(rows.size(), 2u);
  ASSERT_EQ(rows[0], "area 1 One: DLsec 0 -> 12");
  // "area 1 One: DLsec " cyan, "0" light red, " -> " cyan, "12" light green.
  std::string colors;
  for (int column = 1; column <= static_cast<int>(rows[0].size()); ++column) {
    colors += static_cast<char>('a' + (screen.Cell(1, column).attribute & 0x0F));
  }
  auto in = [](int color, size_t count) {
    return std::string(count, static_cast<char>('a' + color));
  };
  EXPECT_EQ(colors,
            in(kReportPlain, 18) + in(kReportOld, 1) + in(kReportPlain, 4) + in(kReportNew, 2));
  // The summary in light cyan, and the screen left in it.
  EXPECT_EQ(screen.Cell(2, 1).attribute & 0x0F, kReportSummary);
  EXPECT_EQ(screen.Attribute() & 0x0F, kReportSummary);
}

}  // namespace
}  // namespace keldrix::testing
