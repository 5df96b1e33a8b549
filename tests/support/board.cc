/*
 * Sets up a whole board in a memory file system, runs the program on it and reads the results
 * back. The free functions turn configurations and area records into file bytes and back, and
 * Board writes these bytes to `fs`, where the runs find them. The disk and `env` last as long as
 * the Board, so one run sees what the run before it left; the console is made anew for each run.
 * GapOf and PatternArea supply the records to expect and the records to start from.
 */
#include "support/board.h"

#include <algorithm>

#include "formats/config_record.h"
#include "formats/listing_layout.h"

namespace keldrix::testing {
namespace {

// Writes a length byte and then the characters, leaving the bytes behind them alone. The text must
// be at most 255 characters, as the length has one byte, and must end inside `bytes`, or the
// replace would make the string longer.
void PutString(std::string& bytes, size_t offset, std::string_view text) {
  bytes[offset] = static_cast<char>(text.size());
  bytes.replace(offset + 1, text.size(), text);
}

}  // namespace

std::string ConfigRaBytes(const BoardConfig& config) {
  std::string bytes(ConfigRecord::kSize, '\0');
  // Byte i is (i * 7 + 3) modulo 256: 3, 10, 17 and so on, 255 at byte 36 and 6 at byte 37.
  // Neighbours always differ, so a shifted or overwritten stretch shows up in a comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  PutString(bytes, ConfigRecord::kSysopName, config.sysop_name);
  PutString(bytes, ConfigRecord::kFileBasePath, config.file_base_path);
  // Archivers count from 1, so the first name lies one stride behind kArchivers, not at it. An
  // empty name still writes its zero length over the pattern.
  for (size_t i = 1; i <= config.archivers.size(); ++i) {
    PutString(bytes, ConfigRecord::kArchivers + ConfigRecord::kArchiverStride * i,
              config.archivers[i - 1]);
  }
  return bytes;
}

std::string FilesRaBytes(const std::vector<AreaRecord>& records) {
  std::string bytes;
  for (const AreaRecord& r : records) bytes.append(r.bytes.begin(), r.bytes.end());
  return bytes;
}

std::vector<AreaRecord> ParseFilesRa(const std::string& bytes) {
  std::vector<AreaRecord> records;
  // Bytes at the end that do not fill a whole record are left out, so a file cut short gives fewer
  // records and no read past the end.
  for (size_t at = 0; at + AreaRecord::kSize <= bytes.size(); at += AreaRecord::kSize) {
    AreaRecord r;
    std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at), AreaRecord::kSize, r.bytes.begin());
    records.push_back(r);
  }
  return records;
}

AreaRecord Area(uint16_t number, std::string_view name, std::string_view path) {
  AreaRecord r;
  r.SetWord(area::kAreaNum, number);
  r.SetString(area::kAreaName, name);
  r.SetString(area::kFilePath, path);
  r.SetByte(area::kArcType, 1);
  return r;
}

AreaRecord UnusedArea(uint16_t number) {
  AreaRecord r;
  r.SetWord(area::kAreaNum, number);
  return r;
}

AreaRecord GapOf(const AreaRecord& under, uint16_t number, bool de_flag) {
  AreaRecord r = under;
  r.SetWord(area::kAreaNum, number);
  if (under.IsUnused()) return r;
  // Only the length bytes of the name and the path become zero; their old characters stay in the
  // record, and a comparison of whole records sees them.
  r.SetByte(area::kAreaName, 0);
  r.SetByte(area::kAttrib, 0);
  r.SetByte(area::kFilePath, 0);
  // KeepDaysFD is a word, so the range ends two bytes after its offset.
  for (size_t i = area::kKeepDaysDL; i < area::kKeepDaysFD + 2; ++i) r.SetByte(i, 0);
  // Offsets 107 to 154 are listing fields, but for the flag half the listing does not carry.
  size_t kept = de_flag ? area::kFlags : area::kNotFlags;
  for (size_t i = area::kMoveArea; i <= area::kDevice; ++i) {
    bool in_security = i >= area::kUploadSec && i < area::kListSec + 10;
    // The place inside a security block of 10 bytes: kUploadSec + 13 gives 3, in the second block.
    // Below kUploadSec the unsigned subtraction wraps, which does no harm because `in_security` is
    // tested first.
    size_t within = (i - area::kUploadSec) % 10;
    if (in_security && within >= kept && within < kept + 4) continue;
    r.SetByte(i, 0);
  }
  return r;
}

AreaRecord PatternArea(uint16_t number, uint8_t seed) {
  AreaRecord r;
  // The pattern has to come first, since the number, the strings and the reduced words below are
  // laid over it. With seed 0 the bytes run 0, 13, 26, and byte 20 is 260 modulo 256, which is 4.
  for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<uint8_t>(seed + i * 13);
  r.SetWord(area::kAreaNum, number);
  // Names and paths that survive the listing: no trailing blanks, a path in
  // capitals ending in a backslash; the bytes behind their lengths keep the pattern.
  r.SetString(area::kAreaName, "Area " + std::to_string(number) + " of the pattern");
  r.SetString(area::kFilePath, "C:\\FILES\\A" + std::to_string(number) + "\\");
  // Numbers that fit their columns.
  for (size_t offset : {area::kGroup, area::kAltGroup, area::kAltGroup + 2, area::kAltGroup + 4}) {
    // The remainders leave two, three and four digits, the widths Text gives these columns: 12345
    // becomes 45 here. The security levels need no such cut, as a word has at most five digits and
    // their columns are five wide.
    r.SetWord(offset, r.Word(offset) % 100);
  }
  for (size_t offset : {area::kDefaultCost, area::kKeepDaysDL, area::kKeepDaysFD}) {
    r.SetWord(offset, r.Word(offset) % 1000);
  }
  for (size_t offset : {area::kUploadArea, area::kMoveArea}) {
    r.SetWord(offset, r.Word(offset) % 10000);
  }
  return r;
}

const Archivers kArchivers = {"ZIP", "ARJ", "LZH", "RAR", "ARC", "PAK", "ZOO", "SQZ", "HA", ""};

// FdbFile("HDR", 3) is C:\RA\FDB\HDR\FDB3.HDR; with the extension QVR it is FDB3.QVR in the same
// directory.
std::string FdbFile(std::string_view kind, int n, std::string_view extension) {
  return "C:\\RA\\FDB\\" + std::string(kind) + "\\FDB" + std::to_string(n) + "." +
         std::string(extension.empty() ? kind : extension);
}

std::string FdbText(std::string_view kind, int n) {
  return "area " + std::to_string(n) + " " + std::string(kind);
}

// The blank after \xFE also ends the escape: an "E" right behind it would be read as one more hex
// digit.
std::string ErrorRow(const std::string& message) { return "\xFE Error: " + message; }

std::map<std::string, std::optional<std::string>> DiskState(const MemoryFileSystem& fs) {
  std::map<std::string, std::optional<std::string>> state;
  // A name without content still gets its key, with an empty optional, so that its coming or going
  // changes the map.
  for (const std::string& name : fs.List()) state[name] = fs.Content(name);
  return state;
}

Board::Board() {
  fs.AddDirectory("C:\\RA\\FDB\\HDR");
  fs.AddDirectory("C:\\RA\\FDB\\IDX");
  fs.AddDirectory("C:\\RA\\FDB\\TXT");
  fs.AddDirectory("C:\\FILES");
  WriteConfig(BoardConfig());
  WriteAreas({});
  // The lock file that the first run on a board makes, so that what a run
  // writes is all that a test sees change.
  fs.AddFile("C:\\RA\\keldrix.lck", "");
}

void Board::WriteConfig(const BoardConfig& config) {
  fs.AddFile("C:\\RA\\CONFIG.RA", ConfigRaBytes(config));
}

void Board::WriteAreas(const std::vector<AreaRecord>& records) {
  fs.AddFile("C:\\RA\\FILES.RA", FilesRaBytes(records));
}

void Board::WriteListing(const std::vector<std::string>& lines, std::string_view name) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  fs.AddFile(name, text);
}

void Board::AddFdbFiles(int n) {
  for (std::string_view kind : {"HDR", "IDX", "TXT"})
    fs.AddFile(FdbFile(kind, n), FdbText(kind, n));
}

int Board::Run(std::vector<std::string> args) { return Run(fs, std::move(args)); }

int Board::Run(FileSystem& through, std::vector<std::string> args) {
  console = std::make_unique<ScreenConsole>();
  // The qualified name is needed, as Run alone would mean the member function here.
  keldrix::Run run(*console, through, env, std::move(args));
  return RunProgram(run);
}

// A missing file reads as empty, the same as a file of no bytes; Exists tells the two apart.
std::string Board::File(std::string_view name) const { return fs.Content(name).value_or(""); }

std::vector<std::string> Board::ListingLines(std::string_view name) const {
  std::vector<std::string> lines;
  std::string text = File(name);
  size_t start = 0;
  // A CR LF at the very end adds no empty line: "a\r\nb\r\n" and "a\r\nb" both give "a" and "b".
  // An empty line in the middle is kept.
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string Board::Screen() const {
  std::string screen;
  for (const std::string& row : ScreenRows()) screen += row + "\n";
  return screen;
}

std::string Board::UnwrappedScreen() const {
  std::string text;
  for (const std::string& row : ScreenRows()) text += row + (row.size() == 80 ? "" : "\n");
  return text;
}

Board BoardSwappingTwoAreas() {
  Board board;
  board.WriteAreas({Area(1, "One"), Area(2, "Two"), Area(3, "Three")});
  // The length 6 is needed because the words, low byte first, contain zeros: without it the string
  // would end after the first \x01.
  board.fs.AddFile("C:\\RA\\FILES.RDX", std::string("\x01\x00\x02\x00\x03\x00", 6));
  for (int n = 1; n <= 3; ++n) board.AddFdbFiles(n);
  std::vector<std::string> lines = {ListingHeaderLine()};
  for (uint16_t n : {1, 3, 2}) {
    lines.push_back(BuildAreaLine(Area(n, n == 2 ? "Two" : "Three"), kArchivers, false));
  }
  board.WriteListing(lines);
  return board;
}

}  // namespace keldrix::testing
