// The helper of bench/run: writes RemoteAccess boards of any size for the
// benchmarks, undoes what a RENUM did to one, and runs a command with its
// output to a pipe or to a pseudo-terminal while measuring its wall time and
// peak resident memory.
//
//   make_bench_board board <dir> <areas> <exact|missing|lower> [--shift] [--txt-bytes N]
//       Writes <dir>/c/... (the tree KELDRIX_DRIVE_C points at, RA=C:\RA),
//       the listing <dir>/KELDRIX.LST, one line per area, as MAKE writes it,
//       and the same listing in UTF-8 as <dir>/UTF8.LST, as MAKE /U writes it,
//       and <dir>/CHANGED.LST, the listing with the name and the DLsec of
//       every area edited, so that USE changes every area.
//       Area n has the directory C:\FILES\An\ and, unless "missing", the FDB
//       files C:\RA\FDB\HDR\FDBn.HDR, ...\IDX\FDBn.IDX and ...\TXT\FDBn.TXT,
//       named in upper case ("exact") or in lower case ("lower": fdbn.hdr).
//       --shift: FILES.RA starts with an unused area 1 and the used areas are
//       numbered 2 to <areas>+1, so every line of the listing carries a number
//       one higher than its position. --txt-bytes: the size of every TXT file.
//
//   make_bench_board unshift <dir> <areas>
//       Renames FDBn.* to FDB(n+1).* for n from <areas> down to 1: puts back
//       the FDB files of a --shift board after RENUM moved them down by one.
//
//   make_bench_board measure [--pty] [--cwd DIR] -- <program> [args...]
//       Runs the program with standard output and standard error on a pipe
//       (default) or on a pseudo-terminal of 80x25, reads everything it
//       writes, and prints "<seconds> <peak RSS in KiB> <exit code>".
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "formats/area_line.h"
#include "formats/area_record.h"
#include "formats/config_record.h"
#include "formats/listing_encoding.h"
#include "formats/listing_layout.h"

namespace {

using keldrix::Archivers;
using keldrix::AreaRecord;
using keldrix::ConfigRecord;
namespace area = keldrix::area;

constexpr std::string_view kFileBasePath = "C:\\RA\\FDB\\";
const Archivers kArchivers = {"ZIP", "ARJ", "LZH", "RAR", "ARC", "PAK", "ZOO", "SQZ", "HA", ""};
constexpr const char* kKinds[3] = {"HDR", "IDX", "TXT"};

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "make_bench_board: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) Die("mkdir " + path);
}

void WriteWhole(const std::string& path, std::string_view data) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Die("create " + path);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Die("write " + path);
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) Die("close " + path);
}

void PutString(ConfigRecord& config, size_t offset, std::string_view text) {
  config.bytes[offset] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    config.bytes[offset + 1 + i] = static_cast<uint8_t>(text[i]);
}

ConfigRecord MakeConfig() {
  ConfigRecord config;
  PutString(config, ConfigRecord::kSysopName, "Bench Sysop");
  PutString(config, ConfigRecord::kFileBasePath, kFileBasePath);
  for (size_t i = 1; i <= kArchivers.size(); ++i)
    PutString(config, ConfigRecord::kArchivers + ConfigRecord::kArchiverStride * i,
              kArchivers[i - 1]);
  return config;
}

// A used area whose every field fits its listing column, varied by number so
// that the lines differ as on a real board; its name holds letters and a box
// character of code page 437, as names on a board do. Its uploads go to
// `upload_area`, an area of the board.
AreaRecord MakeArea(uint16_t number, uint16_t upload_area) {
  AreaRecord r;
  r.SetWord(area::kAreaNum, number);
  r.SetString(area::kAreaName, "Benchmark \xA0rea " + std::to_string(number) + " \xC4 M\x81sik");
  r.SetString(area::kFilePath, "C:\\FILES\\A" + std::to_string(number) + "\\");
  r.SetByte(area::kAttrib, static_cast<uint8_t>(area::kNewFileScan | area::kDupeScan |
                                                ((number & 1) ? area::kLongDescriptions : 0)));
  r.SetWord(area::kKeepDaysDL, static_cast<uint16_t>(number % 400));
  r.SetWord(area::kKeepDaysFD, static_cast<uint16_t>(number % 700));
  r.SetByte(area::kArcType, static_cast<uint8_t>(1 + number % 4));
  r.SetWord(area::kGroup, static_cast<uint16_t>(1 + number % 9));
  r.SetWord(area::kAltGroup, static_cast<uint16_t>(number % 5));
  r.SetWord(area::kDefaultCost, static_cast<uint16_t>(number % 10));
  r.SetWord(area::kUploadArea, upload_area);
  for (size_t security : {area::kUploadSec, area::kDownloadSec, area::kListSec}) {
    r.SetWord(security + area::kLevel, static_cast<uint16_t>(10 + number % 50));
    r.SetByte(security + area::kFlags, static_cast<uint8_t>(number & 0x0F));
  }
  return r;
}

std::string FdbName(uint32_t number, const char* kind, bool lower) {
  std::string name = "FDB" + std::to_string(number) + "." + kind;
  if (lower) {
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

// Placeholder content; the program never reads FDB files.
std::string FdbContent(uint32_t number, const char* kind, size_t size) {
  std::string line = std::string("benchmark ") + kind + " of area " + std::to_string(number);
  line.resize(62, '.');
  line += "\r\n";
  std::string text;
  text.reserve(size);
  while (text.size() < size) text += line;
  text.resize(size);
  return text;
}

int Board(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: make_bench_board board <dir> <areas> <exact|missing|lower> "
                 "[--shift] [--txt-bytes N]\n");
    return 2;
  }
  const std::string dir = argv[2];
  const long areas = std::strtol(argv[3], nullptr, 10);
  const std::string mode = argv[4];
  bool shift = false;
  size_t txt_bytes = 256;
  for (int i = 5; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--shift") {
      shift = true;
    } else if (arg == "--txt-bytes" && i + 1 < argc) {
      txt_bytes = std::strtoul(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "make_bench_board: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  const long max_areas = shift ? 9998 : 9999;
  if (areas < 1 || areas > max_areas || (mode != "exact" && mode != "missing" && mode != "lower")) {
    std::fprintf(stderr, "make_bench_board: areas must be 1 to %ld, mode exact, missing or lower\n",
                 max_areas);
    return 2;
  }
  const bool lower = mode == "lower";
  const bool with_fdb = mode != "missing";

  const std::string c = dir + "/c";
  const std::string ra = c + "/RA";
  const std::string fdb = ra + "/FDB";
  const std::string files = c + "/FILES";
  for (const std::string& d : {dir, c, ra, fdb, files}) MakeDir(d);
  for (const char* kind : kKinds) MakeDir(fdb + "/" + kind);

  ConfigRecord config = MakeConfig();
  WriteWhole(ra + "/CONFIG.RA", std::string_view(reinterpret_cast<const char*>(config.bytes.data()),
                                                 config.bytes.size()));

  const uint32_t first = shift ? 2 : 1;
  const uint32_t last = first + static_cast<uint32_t>(areas) - 1;
  std::string files_ra;
  std::string files_rdx;
  std::string listing = keldrix::ListingHeaderLine() + "\r\n";
  std::string changed_listing = listing;
  // Code page 437 lines in UTF-8, each with its line end.
  std::string utf8_listing;
  auto add_utf8_line = [&utf8_listing](std::string_view line) {
    keldrix::AppendUtf8Line(line, &utf8_listing);
    utf8_listing += "\r\n";
  };
  add_utf8_line(keldrix::ListingHeaderLine());
  for (uint32_t n = 1; n <= last; ++n) {
    AreaRecord r;
    if (n < first) {
      r.SetWord(area::kAreaNum, static_cast<uint16_t>(n));  // unused
    } else {
      r = MakeArea(static_cast<uint16_t>(n), static_cast<uint16_t>(first));
      std::string line = keldrix::BuildAreaLine(r, kArchivers, false);
      listing += line + "\r\n";
      add_utf8_line(line);
      AreaRecord edited = r;
      edited.SetString(area::kAreaName, r.String(area::kAreaName) + " (edited)");
      edited.SetWord(area::kDownloadSec + area::kLevel,
                     static_cast<uint16_t>(r.Word(area::kDownloadSec + area::kLevel) + 1));
      changed_listing += keldrix::BuildAreaLine(edited, kArchivers, false) + "\r\n";
      MakeDir(files + "/A" + std::to_string(n));
      if (with_fdb) {
        for (const char* kind : kKinds) {
          size_t size = std::string_view(kind) == "TXT" ? txt_bytes : 96;
          WriteWhole(fdb + "/" + kind + "/" + FdbName(n, kind, lower), FdbContent(n, kind, size));
        }
      }
    }
    files_ra.append(reinterpret_cast<const char*>(r.bytes.data()), AreaRecord::kSize);
    files_rdx += static_cast<char>(n & 0xFF);
    files_rdx += static_cast<char>(n >> 8);
  }
  WriteWhole(ra + "/FILES.RA", files_ra);
  WriteWhole(ra + "/FILES.RDX", files_rdx);
  WriteWhole(dir + "/KELDRIX.LST", listing);
  WriteWhole(dir + "/UTF8.LST", utf8_listing);
  WriteWhole(dir + "/CHANGED.LST", changed_listing);
  return 0;
}

int Unshift(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_bench_board unshift <dir> <areas>\n");
    return 2;
  }
  const std::string fdb = std::string(argv[2]) + "/c/RA/FDB";
  const long areas = std::strtol(argv[3], nullptr, 10);
  for (long n = areas; n >= 1; --n) {
    for (const char* kind : kKinds) {
      std::string from = fdb + "/" + kind + "/" + FdbName(static_cast<uint32_t>(n), kind, false);
      std::string to = fdb + "/" + kind + "/" + FdbName(static_cast<uint32_t>(n + 1), kind, false);
      if (rename(from.c_str(), to.c_str()) != 0) Die("rename " + from);
    }
  }
  return 0;
}

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Reads and drops everything until the writing side is gone (EOF, or EIO
// on a pseudo-terminal whose slave is closed).
void Drain(int fd) {
  char buffer[16384];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

int Measure(int argc, char** argv) {
  bool pty = false;
  const char* cwd = nullptr;
  int i = 2;
  for (; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--pty") {
      pty = true;
    } else if (arg == "--cwd" && i + 1 < argc) {
      cwd = argv[++i];
    } else if (arg == "--") {
      ++i;
      break;
    } else {
      std::fprintf(stderr, "make_bench_board: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: make_bench_board measure [--pty] [--cwd DIR] -- program...\n");
    return 2;
  }
  char** program = argv + i;

  int reader = -1;
  int writer = -1;
  std::string slave_name;
  if (pty) {
    reader = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (reader < 0 || grantpt(reader) != 0 || unlockpt(reader) != 0) Die("posix_openpt");
    const char* name = ptsname(reader);
    if (name == nullptr) Die("ptsname");
    slave_name = name;
    writer = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (writer < 0) Die("open " + slave_name);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(writer, TIOCSWINSZ, &size);
  } else {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) Die("pipe");
    reader = fds[0];
    writer = fds[1];
  }

  double start = Now();
  pid_t pid = fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    if (cwd != nullptr && chdir(cwd) != 0) _exit(126);
    if (pty) {
      setsid();
      ioctl(writer, TIOCSCTTY, 0);
      dup2(writer, STDIN_FILENO);
    } else {
      int null = open("/dev/null", O_RDONLY);
      if (null >= 0) dup2(null, STDIN_FILENO);
    }
    dup2(writer, STDOUT_FILENO);
    dup2(writer, STDERR_FILENO);
    execvp(program[0], program);
    _exit(127);
  }
  close(writer);
  Drain(reader);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) Die("wait4");
  }
  double elapsed = Now() - start;
  close(reader);
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f %ld %d\n", elapsed, usage.ru_maxrss, code);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "board") return Board(argc, argv);
  if (command == "unshift") return Unshift(argc, argv);
  if (command == "measure") return Measure(argc, argv);
  std::fprintf(stderr,
               "usage: make_bench_board board <dir> <areas> <exact|missing|lower> [--shift] "
               "[--txt-bytes N]\n"
               "       make_bench_board unshift <dir> <areas>\n"
               "       make_bench_board measure [--pty] [--cwd DIR] -- program [args...]\n");
  return 2;
}
