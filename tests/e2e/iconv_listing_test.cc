// The real program on a board on disk with a listing that iconv converted
// from code page 437 to UTF-8, with and without a byte-order mark, and to
// UTF-16 of either byte order with its mark: USE builds the same FILES.RA
// as from the original, and RENUM writes the same lines as from the
// original, in the listing's encoding and with its mark.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "formats/area_line.h"
#include "support/board.h"
#include "support/host_files.h"
#include "support/run_binary.h"

namespace keldrix::testing {
namespace {

namespace fs = std::filesystem;
using test_support::RunOptions;
using test_support::RunResult;

const std::string kBom = "\xEF\xBB\xBF";

// An encoding iconv converts to, and the mark put before what it writes.
struct Converted {
  const char* name;
  const char* to;
  std::string mark;
};
const Converted kConversions[] = {
    {"utf8", "UTF-8", ""},
    {"bom", "UTF-8", kBom},
    // iconv puts the mark of its own byte order before UTF-16.
    {"utf16", "UTF-16", ""},
    {"utf16be", "UTF-16BE", "\xFE\xFF"},
};

std::string IconvPath() {
  for (const char* path : {"/usr/bin/iconv", "/bin/iconv"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

// Areas whose names hold every byte from 0x20 to 0xFF and whose paths hold
// every one of them but the small letters; none of them ends a line of a
// listing of code page 437.
std::vector<AreaRecord> HighByteStore() {
  std::vector<std::string> names(1), paths(1);
  for (int b = 0xFF; b >= 0x21; --b) {
    char c = static_cast<char>(b);
    if (names.back().size() == 40) names.emplace_back();
    names.back() += c;
    if (b >= 'a' && b <= 'z') continue;
    if (paths.back().size() == 39) paths.emplace_back();
    paths.back() += c;
  }
  std::vector<AreaRecord> records;
  for (size_t i = 0; i < names.size(); ++i) {
    uint16_t k = static_cast<uint16_t>(i + 1);
    AreaRecord r = PatternArea(k, static_cast<uint8_t>(17 * k));
    r.SetString(area::kAreaName, names[i]);
    r.SetString(area::kFilePath, paths[i % paths.size()] + "\\");
    r.SetByte(area::kArcType, 1);
    r.SetByte(area::kAllGroups, 0);
    r.SetByte(area::kDevice, 1);
    // No Upld or Move that RENUM would rewrite or refuse.
    r.SetWord(area::kUploadArea, 0);
    r.SetWord(area::kMoveArea, 0);
    records.push_back(r);
  }
  return records;
}

class IconvListing : public ::testing::Test {
 protected:
  void SetUp() override {
    iconv_ = IconvPath();
    if (iconv_.empty()) GTEST_SKIP() << "iconv is not installed";
    char pattern[] = "/tmp/keldrix-iconv-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    if (!root_.empty()) fs::remove_all(root_);
  }

  // A board of its own in root/<name>/, with the listing KELDRIX.LST.
  fs::path LayOut(const std::string& name, const std::string& listing) {
    fs::path dir = root_ / name;
    WriteHostFile(dir / "c" / "RA" / "CONFIG.RA", ConfigRaBytes(BoardConfig()));
    WriteHostFile(dir / "c" / "RA" / "FILES.RA", FilesRaBytes(HighByteStore()));
    for (const char* kind : {"HDR", "IDX", "TXT"}) {
      fs::create_directories(dir / "c" / "RA" / "FDB" / kind);
    }
    WriteHostFile(dir / "KELDRIX.LST", listing);
    return dir;
  }

  RunResult Keldrix(const fs::path& dir, std::vector<std::string> args) {
    RunOptions options;
    options.args = std::move(args);
    options.env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (dir / "c").string()};
    options.cwd = dir.string();
    return test_support::RunOnPipe(KELDRIX_BINARY, options);
  }

  std::string Iconv(const std::string& cp437, const Converted& to = kConversions[0]) {
    fs::path source = root_ / "iconv-source";
    WriteHostFile(source, cp437);
    RunOptions options;
    options.args = {"-f", "CP437", "-t", to.to, source.string()};
    RunResult result = test_support::RunOnPipe(iconv_, options);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    return to.mark + result.output;
  }

  // The listing that MAKE writes of the board, in code page 437.
  std::string MadeListing() {
    fs::path dir = LayOut("make", "");
    EXPECT_EQ(Keldrix(dir, {"MAKE"}).exit_code, 0);
    return ReadHostFile(dir / "KELDRIX.LST");
  }

  std::string iconv_;
  fs::path root_;
};

std::string FilesRa(const fs::path& dir) { return ReadHostFile(dir / "c" / "RA" / "FILES.RA"); }

TEST_F(IconvListing, UseOfTheConvertedListingBuildsTheSameFilesRa) {
  std::string original = MadeListing();
  std::string utf8 = Iconv(original);
  ASSERT_NE(utf8, original);
  ASSERT_EQ(utf8.find("\xDA"), std::string::npos);

  fs::path cp437_board = LayOut("cp437", original);
  ASSERT_EQ(Keldrix(cp437_board, {"USE"}).exit_code, 0);
  std::string expected = FilesRa(cp437_board);
  // USE merged the lines into records that carried the same fields.
  ASSERT_EQ(expected, FilesRaBytes(HighByteStore()));

  for (const Converted& to : kConversions) {
    fs::path dir = LayOut(to.name, Iconv(original, to));
    RunResult run = Keldrix(dir, {"USE"});
    ASSERT_EQ(run.exit_code, 0) << to.name << "\n" << run.output;
    EXPECT_EQ(FilesRa(dir), expected) << to.name;
  }
}

// Every area line numbered one higher than its position.
std::string Shifted(const std::string& listing) {
  std::istringstream in(listing);
  std::string out, line;
  for (int position = 0; std::getline(in, line); ++position) {
    if (position > 0) line.replace(0, 4, std::to_string(position + 1) + "   ");
    out += line + "\n";
  }
  return out;
}

TEST_F(IconvListing, RenumOfTheConvertedListingWritesTheSameLinesInItsEncoding) {
  std::string shifted = Shifted(MadeListing());
  fs::path cp437_board = LayOut("cp437", shifted);
  ASSERT_EQ(Keldrix(cp437_board, {"RENUM"}).exit_code, 0);
  std::string renumbered = ReadHostFile(cp437_board / "KELDRIX.LST");
  ASSERT_NE(renumbered, shifted);

  for (const Converted& to : kConversions) {
    fs::path dir = LayOut(to.name, Iconv(shifted, to));
    RunResult run = Keldrix(dir, {"RENUM"});
    ASSERT_EQ(run.exit_code, 0) << to.name << "\n" << run.output;
    EXPECT_EQ(ReadHostFile(dir / "KELDRIX.LST"), Iconv(renumbered, to)) << to.name;
    EXPECT_EQ(FilesRa(dir), FilesRa(cp437_board)) << to.name;
  }
}

}  // namespace
}  // namespace keldrix::testing
