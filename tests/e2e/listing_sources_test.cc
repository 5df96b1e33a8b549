// The real program on a board on disk, with the listing as a sysop's
// editor, shell or script hands it over: a device that never ends a line,
// a named pipe, a device node, a symbolic link, and text in UTF-16. What is
// refused is refused by name, and leaves the board and the special files
// as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "formats/area_line.h"
#include "formats/listing_layout.h"
#include "support/board.h"
#include "support/host_files.h"
#include "support/run_binary.h"
#include "support/sample_board_copy.h"

namespace keldrix::testing {
namespace {

namespace fs = std::filesystem;
using test_support::RunOptions;
using test_support::RunResult;

// "■ " as the transcript writes it, in UTF-8.
const std::string kMark = "\xE2\x96\xA0 ";

class ListingSource : public ::testing::Test {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/keldrix-sources-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* kind : {"HDR", "IDX", "TXT"}) fs::create_directories(Ra() / "FDB" / kind);
    fs::create_directories(root_ / "c" / "FILES" / "UPLOADS");
    fs::create_directories(root_ / "c" / "FILES" / "TOOLS");
    WriteHostFile(Ra() / "CONFIG.RA", ConfigRaBytes(BoardConfig()));
    WriteHostFile(Ra() / "FILES.RA", FilesRaBytes(Records()));
    WriteHostFile(Ra() / "FILES.RDX", "old index of the board");
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::vector<AreaRecord> Records() {
    return {Area(1, "Uploads", "C:\\FILES\\UPLOADS\\"), Area(2, "Tools", "C:\\FILES\\TOOLS\\")};
  }
  static std::string Listing() {
    std::vector<std::string> lines = {ListingHeaderLine()};
    for (const AreaRecord& r : Records()) {
      lines.push_back(BuildAreaLine(r, BoardConfig().archivers, false));
    }
    return CrlfText(lines);
  }

  fs::path Ra() const { return root_ / "c" / "RA"; }

  RunResult Run(const std::vector<std::string>& args) const {
    RunOptions options;
    options.args = args;
    options.env = {"PATH=/usr/bin:/bin", "RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root_ / "c").string()};
    options.cwd = root_.string();
    options.timeout = std::chrono::milliseconds(10000);
    return test_support::RunOnPipe(KELDRIX_BINARY, options);
  }
  // The board's files and directories, the lock a run leaves left out.
  std::map<std::string, std::string> Board() const {
    std::map<std::string, std::string> tree = HostTree(root_ / "c");
    tree.erase("RA/keldrix.lck");
    return tree;
  }

  fs::path root_;
};

// The type bits of what stands at the path, the link itself not followed.
mode_t TypeOf(const fs::path& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// The error row and the detail row below it.
std::vector<std::string> ErrorRows(const RunResult& run) {
  std::vector<std::string> rows = test_support::OutputRows(run.output);
  if (rows.size() < 2) return rows;
  std::string error = rows[rows.size() - 2];
  size_t mark = error.find(kMark);
  if (mark != std::string::npos) error = error.substr(mark);
  return {error, rows.back()};
}

TEST_F(ListingSource, ADeviceThatNeverEndsALineIsRefusedAtOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "a device node is made by root only";
  fs::path zero = root_ / "ZERO";
  // The character device of /dev/zero, made afresh in the test's directory.
  ASSERT_EQ(mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
  const auto board = Board();

  auto start = std::chrono::steady_clock::now();
  RunResult run = Run({"USE", "ZERO"});
  auto took = std::chrono::steady_clock::now() - start;

  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(ErrorRows(run),
            (std::vector<std::string>{
                kMark + "Error: the supplied file is incorrect and unusable!",
                "  line 1: more than 4096 bytes without a line end, no listing line is so long"}))
      << run.output;
  EXPECT_TRUE(Board() == board);
  EXPECT_EQ(TypeOf(zero), S_IFCHR);
}

TEST_F(ListingSource, MakeWritesIntoANamedPipeForItsReader) {
  fs::path fifo = root_ / "PIPE.LST";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string received;
  std::thread reader([&] {
    int fd = open(fifo.c_str(), O_RDONLY);
    char block[4096];
    for (ssize_t n; fd >= 0 && (n = read(fd, block, sizeof block)) > 0;) received.append(block, n);
    if (fd >= 0) close(fd);
  });

  RunResult make = Run({"MAKE", "PIPE.LST"});
  reader.join();

  EXPECT_EQ(make.exit_code, 0) << make.output;
  EXPECT_EQ(received, Listing());
  EXPECT_EQ(TypeOf(fifo), S_IFIFO);
  EXPECT_FALSE(fs::exists(root_ / "PIPE.BAK"));
  EXPECT_NE(make.output.find("PIPE.LST has been written.. 2 areas processed.."), std::string::npos)
      << make.output;
}

TEST_F(ListingSource, MakeWritesIntoACharacterDeviceAndStopsWhereItTakesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "a device node is made by root only";
  // The devices of /dev/null and /dev/full, made afresh in the test's directory.
  fs::path null = root_ / "NULL.LST";
  fs::path full = root_ / "FULL.LST";
  ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);

  RunResult to_null = Run({"MAKE", "NULL.LST"});
  RunResult to_full = Run({"MAKE", "FULL.LST"});

  EXPECT_EQ(to_null.exit_code, 0) << to_null.output;
  EXPECT_NE(to_null.output.find("NULL.LST has been written.."), std::string::npos);
  // A device that takes nothing is a disk write error, not a listing made.
  EXPECT_EQ(to_full.exit_code, 101) << to_full.output;
  EXPECT_EQ(to_full.output.find("has been"), std::string::npos) << to_full.output;
  for (const fs::path& node : {null, full}) {
    EXPECT_EQ(TypeOf(node), S_IFCHR) << node;
    EXPECT_FALSE(fs::exists(root_ / (node.stem().string() + ".BAK"))) << node;
  }
  for (const auto& entry : fs::directory_iterator(root_)) {
    EXPECT_EQ(entry.path().string().find(".kx~"), std::string::npos) << entry.path();
  }
}

TEST_F(ListingSource, MakeReplacesTheListingALinkLeadsToAndKeepsTheLink) {
  fs::path real = root_ / "lists" / "BOARD.LST";
  WriteHostFile(real, "the sysop's old listing\r\n");
  fs::create_symlink(real, root_ / "LINK.LST");

  RunResult make = Run({"MAKE", "LINK.LST"});

  EXPECT_EQ(make.exit_code, 0) << make.output;
  EXPECT_TRUE(fs::is_symlink(root_ / "LINK.LST"));
  EXPECT_EQ(fs::read_symlink(root_ / "LINK.LST"), real);
  EXPECT_EQ(ReadHostFile(real), Listing());
  // The old listing is kept beside the file it was, not beside the link.
  EXPECT_EQ(ReadHostFile(root_ / "lists" / "BOARD.BAK"), "the sysop's old listing\r\n");
  EXPECT_FALSE(fs::exists(root_ / "LINK.BAK"));
}

// A listing name that stands for something no listing may replace.
struct Unwritable {
  const char* name;
  std::vector<std::string> args;
  // Makes the node at `path`; false when the test cannot make it here.
  bool (*make)(const fs::path& path);
  mode_t type;
  std::string error;
};

bool MakeSocket(const fs::path& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  bool made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return made;
}
bool MakeBlockDevice(const fs::path& path) {
  return geteuid() == 0 && mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0;
}
bool MakeCharacterDevice(const fs::path& path) {
  return geteuid() == 0 && mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}
bool MakeNamedPipe(const fs::path& path) { return mkfifo(path.c_str(), 0644) == 0; }

void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.name; }

class UnwritableListing : public ListingSource, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableListing, IsRefusedByNameBeforeAnythingIsWritten) {
  const Unwritable& c = GetParam();
  fs::path node = root_ / "L.LST";
  if (!c.make(node)) GTEST_SKIP() << "cannot make " << c.name << " here";
  const auto board = Board();

  RunResult run = Run(c.args);

  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_EQ(ErrorRows(run).back(), kMark + "Error: " + c.error) << run.output;
  EXPECT_EQ(TypeOf(node), c.type);
  EXPECT_TRUE(Board() == board);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names.size(), 2u) << ::testing::PrintToString(names);  // c and L.LST
}

INSTANTIATE_TEST_SUITE_P(
    OnDisk, UnwritableListing,
    ::testing::Values(
        Unwritable{"MakeToASocket",
                   {"MAKE", "L.LST"},
                   MakeSocket,
                   S_IFSOCK,
                   "L.LST is a socket, MAKE writes the listing to a file, a device or a named "
                   "pipe!"},
        Unwritable{"MakeToABlockDevice",
                   {"MAKE", "L.LST"},
                   MakeBlockDevice,
                   S_IFBLK,
                   "L.LST is a block device, MAKE writes the listing to a file, a device or a "
                   "named pipe!"},
        Unwritable{"RenumOfANamedPipe",
                   {"RENUM", "L.LST"},
                   MakeNamedPipe,
                   S_IFIFO,
                   "L.LST is a named pipe, RENUM writes the listing back and needs a file!"},
        Unwritable{"RenumOfACharacterDevice",
                   {"RENUM", "L.LST"},
                   MakeCharacterDevice,
                   S_IFCHR,
                   "L.LST is a character device, RENUM writes the listing back and needs a "
                   "file!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListingSource, UseReadsTheListingFromANamedPipe) {
  fs::path fifo = root_ / "PIPE.LST";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  WriteHostFile(Ra() / "FILES.RA", FilesRaBytes({Area(1, "Old", "C:\\FILES\\UPLOADS\\")}));
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_WRONLY);
    std::string listing = Listing();
    if (fd >= 0 && write(fd, listing.data(), listing.size()) < 0) ADD_FAILURE() << "write";
    if (fd >= 0) close(fd);
  });

  RunResult use = Run({"USE", "PIPE.LST"});
  writer.join();

  EXPECT_EQ(use.exit_code, 0) << use.output;
  EXPECT_EQ(ReadHostFile(Ra() / "FILES.RA"), FilesRaBytes(Records()));
  EXPECT_EQ(TypeOf(fifo), S_IFIFO);
}

// Code page 437 bytes taken for Latin-1 by an editor, then saved as UTF-8 or
// as UTF-16 (little endian, with its mark): every byte the character of
// the same number.
std::string AsLatin1Utf8(const std::string& cp437) {
  std::string utf8;
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return utf8;
}
std::string AsLatin1Utf16(const std::string& cp437) {
  std::string utf16 = "\xFF\xFE";
  for (char c : cp437) utf16 += std::string{c, '\0'};
  return utf16;
}

// The same bytes as an editor that read them right saves them in
// Windows-1252 or Latin-1: the letter as that code page has it, the box
// characters, which it lacks, as '?'.
std::string AsWindows1252(const std::string& cp437) {
  std::string latin1;
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    if (b == 0x8E) {
      latin1 += '\xC4';
    } else if (b == 0xDA || b == 0xC4 || b == 0xBF) {
      latin1 += '?';
    } else {
      EXPECT_LT(b, 0x80) << "no Windows-1252 form for " << int(b);
      latin1 += c;
    }
  }
  return latin1;
}

// The same bytes as an editor that took them for UTF-8 saves them: each
// byte above 0x7F, which it could not read, as U+FFFD.
std::string AsUtf8WithoutItsLetters(const std::string& cp437) {
  std::string utf8;
  for (char c : cp437) utf8 += static_cast<uint8_t>(c) < 0x80 ? std::string(1, c) : "\uFFFD";
  return utf8;
}

// The same bytes behind the UTF-8 byte-order mark, as an editor that marks
// a file as UTF-8 without converting it saves them.
std::string MarkedAsUtf8(const std::string& cp437) { return "\xEF\xBB\xBF" + cp437; }

struct Misread {
  const char* name;
  std::string (*save)(const std::string&);
  bool plain_header;
  std::string detail;
};
void PrintTo(const Misread& c, std::ostream* os) { *os << c.name; }

class MisreadListing : public ListingSource, public ::testing::WithParamInterface<Misread> {};

TEST_P(MisreadListing, IsRefusedAsSuchAndMakesNoDirectory) {
  const Misread& c = GetParam();
  // The second area's path holds \x8E, the code page 437 letter \xC4.
  std::vector<std::string> lines = {
      c.plain_header ? std::string("A#   AreaName + - +   FilePath") : ListingHeaderLine(),
      BuildAreaLine(Records()[0], BoardConfig().archivers, false),
      BuildAreaLine(Area(2, "Tools", "C:\\FILES\\\x8ERGER\\"), BoardConfig().archivers, false)};
  WriteHostFile(root_ / "KELDRIX.LST", c.save(CrlfText(lines)));
  const auto board = Board();

  RunResult use = Run({"USE"});

  EXPECT_EQ(use.exit_code, 1) << use.output;
  EXPECT_EQ(ErrorRows(use),
            (std::vector<std::string>{kMark + "Error: the supplied file is incorrect and unusable!",
                                      "  " + c.detail}))
      << use.output;
  EXPECT_TRUE(Board() == board);
}

const char kMisreadAdvice[] =
    "the listing looks like code page 437 text that an editor re-saved as Latin-1; save it as "
    "code page 437 again, or run MAKE /U and edit that";

INSTANTIATE_TEST_SUITE_P(
    OnDisk, MisreadListing,
    ::testing::Values(Misread{"Utf8WithItsHeader", AsLatin1Utf8, false,
                              std::string("line 1, column 6: ") + kMisreadAdvice},
                      Misread{"Utf16WithItsHeader", AsLatin1Utf16, false,
                              std::string("line 1, column 6: ") + kMisreadAdvice},
                      // The header edited to plain text: the letter of the path is the sign.
                      Misread{"Utf8WithAPlainHeader", AsLatin1Utf8, true,
                              std::string("line 3, column 195: ") + kMisreadAdvice},
                      Misread{
                          "SavedAsWindows1252", AsWindows1252, false,
                          "line 3, column 195: the byte 0xC4 ('\xE2\x94\x80' in code page 437), in "
                          "a listing whose header holds '?' for its box characters: an "
                          "editor saved it as Windows-1252 or Latin-1, where the byte is "
                          "another letter; save it as code page 437 or UTF-8"},
                      Misread{"OpenedAsUtf8", AsUtf8WithoutItsLetters, false,
                              "line 1, column 6: U+FFFD, which an editor puts for a byte it "
                              "could not read: code page 437 was opened as UTF-8 and its "
                              "letters above 0x7F are lost; run MAKE /U for an editor of UTF-8 "
                              "and edit that"},
                      Misread{"MarkedAsUtf8", MarkedAsUtf8, false,
                              "line 3, column 195: the byte 0x8E ('\xC3\x84' in code page 437), "
                              "in a listing whose header is MAKE's in code page 437 behind the "
                              "UTF-8 byte-order mark (0xEF 0xBB 0xBF): an editor marked it as "
                              "UTF-8 and kept its bytes; take the mark away"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SampleBoardListing, MadeWithMakeDIsRefusedWithoutDAndTakenWithIt) {
  SampleBoardCopy board;
  fs::path files_ra = board.root() / "c" / "RA" / "FILES.RA";
  const std::string before = ReadHostFile(files_ra);
  ASSERT_EQ(board.Run({"MAKE", "/D"}).exit_code, 0);

  RunResult without = board.Run({"USE"});

  EXPECT_EQ(without.exit_code, 1) << without.output;
  EXPECT_NE(test_support::Squeezed(without.output)
                .find(test_support::Squeezed(
                    "the flag columns of KELDRIX.LST hold the NotFlags of FILES.RA: was it made "
                    "with MAKE /D? Give /D")),
            std::string::npos)
      << without.output;
  EXPECT_EQ(ReadHostFile(files_ra), before);
  RunResult with = board.Run({"USE", "/D"});
  EXPECT_EQ(with.exit_code, 0) << with.output;
  EXPECT_EQ(ReadHostFile(files_ra), before);
}

}  // namespace
}  // namespace keldrix::testing
