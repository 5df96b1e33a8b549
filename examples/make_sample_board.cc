// Writes the sample RemoteAccess board under examples/board: a DOS drive C:
// with the RemoteAccess system directory (CONFIG.RA, FILES.RA, FILES.RDX),
// the file database below C:\RA\FDB\ and the area directories below C:\FILES\.
//
//   make_sample_board <directory>
//
// writes <directory>/c/..., the tree that KELDRIX_DRIVE_C points at. Existing
// files of the same names are overwritten; nothing else is removed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "formats/area_record.h"
#include "formats/config_record.h"

namespace {

namespace fs = std::filesystem;
using keldrix::AreaRecord;
using keldrix::ConfigRecord;
namespace area = keldrix::area;

constexpr std::string_view kSysopName = "Marta Kessler";
// Used twice: MakeConfig stores it in CONFIG.RA and main maps it through HostPath to find where
// the FDB files go, so the configured path and the tree on disk agree.
constexpr std::string_view kFileBasePath = "C:\\RA\\FDB\\";
// Archivers 1 to 10 of CONFIG.RA; the last entry is left without a name.
constexpr std::string_view kArcNames[10] = {"ZIP", "ARJ", "LZH", "RAR", "ARC",
                                            "PAK", "ZOO", "SQZ", "HA",  ""};
// Archiver numbers as an area record stores them. They count from 1, so kArj = 2 means
// kArcNames[1], "ARJ". A change in the order of kArcNames needs the same change here.
enum ArcType : uint8_t { kNone = 0, kZip = 1, kArj = 2, kLzh = 3, kRar = 4 };

// One access requirement of an area; SetSecurity copies it into a record. The sample areas fill it
// by position as {level, flags, not_flags}, so the order of the members matters.
struct Security {
  uint16_t level = 0;
  uint8_t flags[4] = {0, 0, 0, 0};
  uint8_t not_flags[4] = {0, 0, 0, 0};
};

// A placeholder file in an area directory, with the description that the
// area's file database carries for it.
struct SampleFile {
  const char* name;
  const char* description;
};

// The editable form of one area, which MakeRecord turns into a record. The defaults describe an
// unused area: an empty name and zeros everywhere. The strings are plain pointers to literals and
// must not be null, because main reads name[0] and measures both name and file_path.
struct SampleArea {
  const char* name = "";  // empty: an unused area
  uint8_t attrib = 0;
  const char* file_path = "";
  uint16_t keep_days_dl = 0;
  uint16_t keep_days_fd = 0;
  // An area number counted from 1, not an index into the vector; upload_area below works the same
  // way. The value 9 means areas[8].
  uint16_t move_area = 0;
  uint8_t min_age = 0;
  uint8_t arc_type = kNone;
  uint16_t group = 0;
  uint8_t all_groups = 0;
  uint16_t default_cost = 0;
  uint16_t upload_area = 0;
  Security upload;
  Security download;
  Security list;
  uint16_t alt_group[3] = {0, 0, 0};
  // Any value but 0 makes WriteAreaDirectory leave out the area's directory on the host; the FDB
  // files are written all the same.
  uint8_t device = 0;
  // Not part of the area record. The list feeds the text of the FDB files and the placeholder
  // files in the area's directory.
  std::vector<SampleFile> files;
};

// Bits of the attribute byte, joined with | in SampleAreas. The result has to stay within the
// uint8_t that MakeRecord stores with SetByte.
constexpr uint8_t kNewFileScan = area::kNewFileScan;
constexpr uint8_t kDupeScan = area::kDupeScan;
constexpr uint8_t kLongDescriptions = area::kLongDescriptions;
constexpr uint8_t kCdRomArea = area::kCdRomArea;
constexpr uint8_t kFreeFiles = area::kFreeFiles;
constexpr uint8_t kDirectDownload = area::kDirectDownload;
constexpr uint8_t kPasswordUpload = area::kPasswordUpload;
constexpr uint8_t kScanUploads = area::kScanUploads;

// The areas of FILES.RA; record k holds area k.
std::vector<SampleArea> SampleAreas() {
  // The vector gets its full size at once, so the references taken below stay valid; a push_back
  // later on could move the elements and leave them dangling. Area k is areas[k - 1], and an
  // element that is not filled in remains an unused area.
  std::vector<SampleArea> areas(12);

  // Area 1, which every other used area except the sysop's names as its upload_area. If it moves
  // to another position, those numbers must follow.
  SampleArea& uploads = areas[0];
  uploads.name = "Uploads - Awaiting Sysop Approval";
  uploads.attrib = kDupeScan | kLongDescriptions | kScanUploads;
  uploads.file_path = "C:\\FILES\\UPLOADS\\";
  uploads.arc_type = kZip;
  uploads.group = 1;
  uploads.all_groups = 1;
  uploads.upload = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  uploads.download = {100, {0x01, 0, 0, 0}, {0, 0, 0, 0}};
  uploads.list = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  uploads.files = {{"NEWUPLD.TXT", "Fresh upload, not yet checked by the sysop"},
                   {"UPLOAD.LOG", "Log of the upload processor"}};

  SampleArea& dos = areas[1];
  dos.name = "MS-DOS Utilities";
  dos.attrib = kNewFileScan | kDupeScan | kLongDescriptions | kScanUploads;
  dos.file_path = "C:\\FILES\\DOSUTIL\\";
  dos.keep_days_dl = 365;
  dos.keep_days_fd = 730;
  // Area 9 is areas[8], the sysop's private area.
  dos.move_area = 9;
  dos.arc_type = kZip;
  dos.group = 1;
  dos.upload_area = 1;
  dos.upload = {20, {0, 0, 0, 0}, {0, 0, 0, 0}};
  dos.download = {20, {0, 0, 0, 0}, {0, 0, 0, 0}};
  dos.list = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  dos.files = {{"DIRSORT.TXT", "Sorts directories by name, date or size"},
               {"LISTFIX.TXT", "Repairs damaged FILES.BBS lists"}};

  SampleArea& comm = areas[2];
  comm.name = "Communication & Terminal Programs";
  comm.attrib = kNewFileScan | kDupeScan | kScanUploads;
  comm.file_path = "C:\\FILES\\COMM\\";
  comm.arc_type = kArj;
  comm.group = 1;
  comm.alt_group[0] = 2;
  comm.upload_area = 1;
  comm.upload = {20, {0, 0, 0, 0}, {0, 0, 0, 0}};
  comm.download = {20, {0, 0, 0, 0}, {0, 0, 0, 0}};
  comm.list = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  comm.files = {{"TERMINAL.TXT", "A small ANSI terminal with Zmodem"},
                {"FOSSIL.TXT", "FOSSIL driver notes for fast modems"}};

  SampleArea& bbs = areas[3];
  bbs.name = "BBS Software & Door Games";
  bbs.attrib = kNewFileScan | kDupeScan | kLongDescriptions | kScanUploads;
  bbs.file_path = "C:\\FILES\\BBS\\";
  bbs.keep_days_dl = 180;
  bbs.arc_type = kZip;
  bbs.group = 2;
  bbs.alt_group[0] = 1;
  bbs.alt_group[1] = 3;
  bbs.upload_area = 1;
  bbs.upload = {50, {0, 0, 0, 0}, {0, 0, 0, 0x02}};
  // The 0x04 stands in the second flag byte, so SetSecurity writes it at kFlags + 1 of the
  // download block.
  bbs.download = {50, {0, 0x04, 0, 0}, {0, 0, 0, 0}};
  bbs.list = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  bbs.files = {{"DOORKIT.TXT", "Toolkit for writing door games"},
               {"TRADEWAR.TXT", "Space trading door game, shareware"}};

  // areas[4]: area 5 is unused and empty.

  SampleArea& prog = areas[5];
  prog.name = "Programming: Pascal, C and Assembler";
  prog.attrib = kNewFileScan | kDupeScan | kLongDescriptions | kScanUploads;
  prog.file_path = "C:\\FILES\\PROGRAM\\";
  prog.arc_type = kLzh;
  prog.group = 3;
  prog.default_cost = 5;
  prog.upload_area = 1;
  prog.upload = {20, {0, 0, 0, 0}, {0, 0, 0, 0}};
  prog.download = {30, {0, 0, 0, 0}, {0, 0, 0, 0}};
  prog.list = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  prog.files = {{"TPUNITS.TXT", "Turbo Pascal units for serial I/O"},
                {"ASMTUT.TXT", "Assembler tutorial, chapters 1 to 12"}};

  SampleArea& games = areas[6];
  // AddHistory writes this name into the record once more, after a longer one. A new name given
  // only here would reach the FDB files and placeholders, while FILES.RA would keep the one from
  // AddHistory.
  games.name = "Shareware Games";
  games.attrib = kNewFileScan | kDupeScan | kDirectDownload | kScanUploads;
  games.file_path = "C:\\FILES\\GAMES\\";
  games.keep_days_dl = 90;
  games.keep_days_fd = 365;
  games.arc_type = kArj;
  games.group = 2;
  games.default_cost = 10;
  games.upload_area = 1;
  games.upload = {20, {0, 0, 0, 0}, {0, 0, 0, 0}};
  games.download = {25, {0x02, 0, 0, 0}, {0, 0, 0, 0}};
  games.list = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  games.files = {{"ASTEROID.TXT", "Asteroid shooter with VGA graphics"},
                 {"CHESS.TXT", "Chess against the computer, 12 levels"}};

  SampleArea& cdrom = areas[7];
  cdrom.name = "CD-ROM: Shareware Library Disc 1";
  cdrom.attrib = kNewFileScan | kCdRomArea | kFreeFiles;
  // Not on drive C:, so HostPath answers an empty path and no host directory is made for this
  // area.
  cdrom.file_path = "D:\\SHARE\\";
  cdrom.arc_type = kZip;
  cdrom.group = 4;
  cdrom.alt_group[0] = 1;
  cdrom.upload_area = 1;
  // 64000 is more than a signed 16-bit number can hold, so the level has to be handled as unsigned
  // all the way through.
  cdrom.upload = {64000, {0, 0, 0, 0}, {0, 0, 0, 0}};
  cdrom.download = {30, {0, 0, 0, 0}, {0, 0, 0, 0}};
  cdrom.list = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  cdrom.device = 1;
  cdrom.files = {{"PKZ204G.TXT", "Archiver, as found on the disc"},
                 {"DISKINFO.TXT", "Contents of the disc by directory"}};

  SampleArea& sysop = areas[8];
  sysop.name = "Sysop Only - Private Files";
  sysop.attrib = kPasswordUpload;
  sysop.file_path = "C:\\FILES\\SYSOP\\";
  sysop.arc_type = kRar;
  sysop.group = 5;
  sysop.upload = {64000, {0, 0, 0, 0}, {0, 0, 0, 0}};
  sysop.download = {64000, {0xFF, 0, 0, 0}, {0, 0, 0, 0x80}};
  sysop.list = {64000, {0, 0, 0, 0}, {0, 0, 0, 0x80}};
  sysop.files = {{"BACKUP.TXT", "Notes on the nightly backup"},
                 {"USERS.TXT", "Sysop's notes on user accounts"}};

  // areas[9]: area 10 is unused; it still holds the bytes of a deleted area.

  SampleArea& nodes = areas[10];
  nodes.name = "Fidonet Nodelists & Policy Files";
  nodes.attrib = kNewFileScan | kDupeScan | kFreeFiles | kScanUploads;
  nodes.file_path = "C:\\FILES\\NODELIST\\";
  nodes.keep_days_fd = 60;
  nodes.arc_type = kArj;
  nodes.group = 3;
  nodes.all_groups = 1;
  nodes.upload_area = 1;
  nodes.upload = {50, {0, 0, 0, 0}, {0, 0, 0, 0}};
  nodes.download = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  nodes.list = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  nodes.files = {{"NODEDIFF.TXT", "Weekly nodelist difference file"},
                 {"POLICY4.TXT", "Fidonet policy document, version 4"}};

  SampleArea& gfx = areas[11];
  gfx.name = "Graphics & Pictures (GIF, PCX)";
  gfx.attrib = kNewFileScan | kDupeScan | kDirectDownload | kScanUploads;
  gfx.file_path = "C:\\FILES\\GRAPHICS\\";
  gfx.min_age = 18;
  gfx.arc_type = kLzh;
  gfx.group = 3;
  // The one area that fills all three alternate groups; MakeRecord stores them as three
  // consecutive words.
  gfx.alt_group[0] = 2;
  gfx.alt_group[1] = 4;
  gfx.alt_group[2] = 5;
  gfx.default_cost = 2;
  gfx.upload_area = 1;
  gfx.upload = {20, {0, 0, 0, 0}, {0, 0, 0, 0}};
  gfx.download = {40, {0, 0, 0x10, 0}, {0, 0, 0, 0}};
  gfx.list = {20, {0, 0, 0x10, 0}, {0, 0x01, 0, 0}};
  gfx.files = {{"SUNSET.TXT", "Sunset over the harbour, 640x480"},
               {"VIEWER.TXT", "GIF and PCX viewer for VGA cards"}};

  return areas;
}

// Writes one security block. `offset` is the start of the block within the record (kUploadSec,
// kDownloadSec or kListSec), and the level and flag offsets are relative to it, which lets the
// three blocks share this code.
void SetSecurity(AreaRecord& record, size_t offset, const Security& security) {
  record.SetWord(offset + area::kLevel, security.level);
  for (size_t i = 0; i < 4; ++i) {
    record.SetByte(offset + area::kFlags + i, security.flags[i]);
    record.SetByte(offset + area::kNotFlags + i, security.not_flags[i]);
  }
}

// Builds the record of one area from its sample. An unused sample gives a record with its number,
// an empty name and zeros in the other fields set here. The name and path must already fit their
// fields; main checks that for the sample areas before it calls this.
AreaRecord MakeRecord(uint16_t number, const SampleArea& sample) {
  AreaRecord record;
  record.SetWord(area::kAreaNum, number);
  record.SetString(area::kAreaName, sample.name);
  record.SetByte(area::kAttrib, sample.attrib);
  record.SetString(area::kFilePath, sample.file_path);
  record.SetWord(area::kKeepDaysDL, sample.keep_days_dl);
  record.SetWord(area::kKeepDaysFD, sample.keep_days_fd);
  record.SetWord(area::kMoveArea, sample.move_area);
  record.SetByte(area::kMinAge, sample.min_age);
  record.SetByte(area::kArcType, sample.arc_type);
  record.SetWord(area::kGroup, sample.group);
  record.SetByte(area::kAllGroups, sample.all_groups);
  record.SetWord(area::kDefaultCost, sample.default_cost);
  record.SetWord(area::kUploadArea, sample.upload_area);
  SetSecurity(record, area::kUploadSec, sample.upload);
  SetSecurity(record, area::kDownloadSec, sample.download);
  SetSecurity(record, area::kListSec, sample.list);
  // Each alternate group is a word, hence the step of 2 bytes: the third one goes to kAltGroup +
  // 4.
  for (size_t i = 0; i < 3; ++i) record.SetWord(area::kAltGroup + 2 * i, sample.alt_group[i]);
  record.SetByte(area::kDevice, sample.device);
  return record;
}

// Records as a board that has been in use for a while holds them: a renamed
// area keeps the tail of its old name behind the length byte, a deleted area
// keeps all its bytes behind an empty name, and a few records hold values in
// the bytes that KELDRIX does not interpret.
void AddHistory(std::vector<AreaRecord>& records) {
  // Area 7 was "Shareware Games & Entertainment" before it was renamed.
  AreaRecord& games = records[6];
  // The order of the two calls matters: the longer name goes in first, then the shorter one over
  // it. The names have 31 and 15 characters, so the length byte ends as 15 and the 16 characters
  // of " & Entertainment" stay behind the visible name.
  games.SetString(area::kAreaName, "Shareware Games & Entertainment");
  games.SetString(area::kAreaName, "Shareware Games");

  // Area 10 was deleted: its name has length 0, everything else remains.
  SampleArea old;
  old.name = "Old Nodelists Archive";
  old.attrib = kNewFileScan | kFreeFiles;
  old.file_path = "C:\\FILES\\OLDNODE\\";
  old.arc_type = kArj;
  old.group = 3;
  old.upload = {50, {0, 0, 0, 0}, {0, 0, 0, 0}};
  old.download = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  old.list = {10, {0, 0, 0, 0}, {0, 0, 0, 0}};
  // Replaces the blank record that main built for area 10. The sample in SampleAreas keeps its
  // empty name, so main writes neither FDB files nor a directory for this area. The strings of
  // `old` do not pass main's length check and have to be kept short enough by hand.
  records[9] = MakeRecord(10, old);
  // The first byte of the name field is its length. Setting it to 0 empties the name and leaves
  // its characters in place.
  records[9].SetByte(area::kAreaName, 0);

  // Bytes 2 and 3, 91 to 106 and 155 to 167 belong to RemoteAccess alone.
  records[1].SetWord(2, 0x1234);
  // Fills the 16 bytes with 0xA0 to 0xAF and, in the next loop, 13 bytes with 0x30 to 0x3C. As
  // every byte of a run differs from its neighbours, a lost or shifted byte can be seen in the
  // record.
  for (size_t i = 91; i <= 106; ++i) records[6].SetByte(i, static_cast<uint8_t>(0xA0 + i - 91));
  for (size_t i = 155; i <= 167; ++i) records[6].SetByte(i, static_cast<uint8_t>(0x30 + i - 155));
  records[10].SetByte(160, 0x7F);
}

// Stores a length byte followed by the characters, with no terminating zero: "HA" becomes 2, 'H',
// 'A'. Bytes behind the text are left as they were. The length is not checked here, so the caller
// must pass a text that fits its field and has at most 255 characters.
void SetConfigString(ConfigRecord& config, size_t offset, std::string_view text) {
  config.bytes[offset] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    config.bytes[offset + 1 + i] = static_cast<uint8_t>(text[i]);
}

ConfigRecord MakeConfig() {
  ConfigRecord config;
  SetConfigString(config, ConfigRecord::kSysopName, kSysopName);
  SetConfigString(config, ConfigRecord::kFileBasePath, kFileBasePath);
  // The slots are counted from 1: archiver 1 lies one stride behind kArchivers, and its name is
  // kArcNames[0]. The empty tenth name becomes a slot with length 0.
  for (size_t i = 1; i <= 10; ++i) {
    SetConfigString(config, ConfigRecord::kArchivers + ConfigRecord::kArchiverStride * i,
                    kArcNames[i - 1]);
  }
  return config;
}

// Creates the missing parent directories, then replaces the file. It reports a failure on standard
// error itself, so callers only pass the false on. Directories that exist already are no error.
bool WriteFile(const fs::path& path, const void* data, size_t size) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) {
    std::fprintf(stderr, "make_sample_board: cannot create %s: %s\n",
                 path.parent_path().string().c_str(), error.message().c_str());
    return false;
  }
  // Binary mode keeps the record bytes and the CR LF pairs exactly as given on every host.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing comes before the check because buffered bytes may reach the disk only now. A failed
  // open, write or close each leaves the stream in a failed state, so the one test below covers
  // all three.
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_sample_board: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

// Also used for FILES.RA and FILES.RDX: the view carries its length, so zero bytes in the data do
// not cut it short.
bool WriteText(const fs::path& path, std::string_view text) {
  return WriteFile(path, text.data(), text.size());
}

// The host directory of a DOS name on drive C:, or an empty path for a name
// on another drive.
fs::path HostPath(const fs::path& drive_c, std::string_view dos_name) {
  if (dos_name.size() < 3 || (dos_name.substr(0, 3) != "C:\\" && dos_name.substr(0, 3) != "c:\\")) {
    return {};
  }
  fs::path path = drive_c;
  std::string component;
  for (char c : dos_name.substr(3)) {
    if (c == '\\') {
      // Doubled backslashes give an empty component, which is skipped.
      if (!component.empty()) path /= component;
      component.clear();
    } else {
      component += c;
    }
  }
  // A name without a closing backslash still has its last component pending here; after a closing
  // one nothing is left to add.
  if (!component.empty()) path /= component;
  return path;
}

// Ends every line with CR LF, the last one included: the lines "a" and "b" give "a\r\nb\r\n".
std::string Crlf(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The three files of an area's file database. KELDRIX never reads them; their
// content only tells the areas apart, so that moved files can be recognised.
bool WriteFdbFiles(const fs::path& fdb, uint16_t number, const SampleArea& sample) {
  std::string n = std::to_string(number);
  std::string title = "area " + n + " (" + sample.name + ")";
  std::string hdr = "Sample file database header of " + title + "\r\n";
  std::string idx = "Sample file database index of " + title + "\r\n";
  std::string txt = "Sample file descriptions of " + title + "\r\n";
  for (const SampleFile& file : sample.files) {
    hdr += std::string(file.name) + "\r\n";
    idx += std::string(file.name) + "\r\n";
    txt += std::string(file.name) + "  " + file.description + "\r\n";
  }
  // The && stops at the first file that fails. The HDR, IDX and TXT directories need no step of
  // their own, as WriteFile creates them.
  return WriteText(fdb / "HDR" / ("FDB" + n + ".HDR"), hdr) &&
         WriteText(fdb / "IDX" / ("FDB" + n + ".IDX"), idx) &&
         WriteText(fdb / "TXT" / ("FDB" + n + ".TXT"), txt);
}

bool WriteAreaDirectory(const fs::path& drive_c, uint16_t number, const SampleArea& sample) {
  fs::path dir = HostPath(drive_c, sample.file_path);
  // Leaving an area out counts as success; a false here would make main stop and exit with 1.
  if (sample.device != 0 || dir.empty()) return true;  // fixed media, not on drive C:
  std::error_code error;
  // Done even though WriteText creates parent directories too, so that an area with an empty file
  // list still gets its directory.
  fs::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "make_sample_board: cannot create %s: %s\n", dir.string().c_str(),
                 error.message().c_str());
    return false;
  }
  for (const SampleFile& file : sample.files) {
    std::string text = Crlf({std::string("Placeholder for ") + file.name + " in area " +
                                 std::to_string(number) + " (" + sample.name + ").",
                             file.description + std::string(".")});
    if (!WriteText(dir / file.name, text)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_board <directory>\n");
    return 2;
  }
  const fs::path drive_c = fs::path(argv[1]) / "c";
  const fs::path ra = drive_c / "RA";

  std::vector<SampleArea> areas = SampleAreas();
  for (const SampleArea& sample : areas) {
    // Checked before any record is built or any file is written, so a name that is too long leaves
    // the disk untouched. Only the strings of SampleAreas pass through here, not those in
    // AddHistory.
    if (std::string_view(sample.name).size() > area::kStringCapacity ||
        std::string_view(sample.file_path).size() > area::kStringCapacity) {
      std::fprintf(stderr, "make_sample_board: name or path longer than %zu characters: %s\n",
                   area::kStringCapacity, sample.name);
      return 1;
    }
  }
  std::vector<AreaRecord> records;
  for (size_t i = 0; i < areas.size(); ++i) {
    records.push_back(MakeRecord(static_cast<uint16_t>(i + 1), areas[i]));
  }
  // Has to run after all records exist, since it changes them by index up to records[10], and
  // before they are joined into files_ra below, or the changes would not reach the disk.
  AddHistory(records);

  std::string files_ra;
  std::string files_rdx;
  for (size_t i = 0; i < records.size(); ++i) {
    files_ra.append(reinterpret_cast<const char*>(records[i].bytes.data()), AreaRecord::kSize);
    // The index holds one 16-bit area number per record, low byte first: area 12 gives 0x0C 0x00.
    // Number and position agree here because unused areas have records too.
    files_rdx += static_cast<char>((i + 1) & 0xFF);
    files_rdx += static_cast<char>((i + 1) >> 8);
  }
  ConfigRecord config = MakeConfig();

  bool ok = WriteFile(ra / "CONFIG.RA", config.bytes.data(), config.bytes.size()) &&
            WriteText(ra / "FILES.RA", files_ra) && WriteText(ra / "FILES.RDX", files_rdx);
  const fs::path fdb = HostPath(drive_c, kFileBasePath);
  // `ok` in the condition ends the loop at the first failure, and also skips it entirely if one of
  // the system files could not be written.
  for (size_t i = 0; ok && i < areas.size(); ++i) {
    uint16_t number = static_cast<uint16_t>(i + 1);
    // Looks at the sample, not at the record, whose name AddHistory may have changed.
    if (areas[i].name[0] == '\0') continue;  // unused area
    ok = WriteFdbFiles(fdb, number, areas[i]) && WriteAreaDirectory(drive_c, number, areas[i]);
  }
  // The reason has been printed where the write failed. Files written up to then stay on disk.
  if (!ok) return 1;
  // The count includes the unused areas 5 and 10, so it is 12.
  std::printf("make_sample_board: wrote %s (%zu areas)\n", drive_c.string().c_str(),
              records.size());
  return 0;
}
