#include <fcntl.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/ansi_console.h"
#include "platform/drive_map.h"
#include "platform/posix_file_system.h"
#include "platform/system.h"
#include "platform/transcript_console.h"

extern char** environ;

namespace keldrix {
namespace {

bool IsSetAndNotEmpty(const std::map<std::string, std::string>& env, const char* name) {
  auto it = env.find(name);
  return it != env.end() && !it->second.empty();
}

}  // namespace

std::map<std::string, std::string> ReadEnvironment() {
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    size_t equals = text.find('=');
    if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return env;
}

std::vector<std::string> ReadArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

std::vector<LackingCharacter> LackingCharacters() { return {}; }

void KeepStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower numbers are open: the null device takes this one.
    int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

void IgnoreBreakKey() { std::signal(SIGINT, SIG_IGN); }

// A write to a pipe without a reader, or to a terminal that hung up, then
// fails, and the console passes it by.
void IgnoreLostOutput() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);
}

void KeepFreedMemory() {
#ifdef __GLIBC__
  // Blocks up to 64 MiB (a listing or the stores of 52999 areas) come from
  // the heap, which is trimmed only when 128 MiB lie free at its top.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  // The threads that read directories take their memory from the one heap
  // too, so that what they free serves the rest of the run.
  mallopt(M_ARENA_MAX, 1);
#endif
}

std::unique_ptr<Console> MakeConsole(const std::map<std::string, std::string>& env) {
  auto force = env.find("CLICOLOR_FORCE");
  bool ansi = isatty(STDOUT_FILENO) || (force != env.end() && force->second != "0");
  if (!ansi) return std::make_unique<TranscriptConsole>(stdout);
  return std::make_unique<AnsiConsole>(stdout, !IsSetAndNotEmpty(env, "NO_COLOR"));
}

std::unique_ptr<FileSystem> MakeFileSystem(const std::map<std::string, std::string>& env) {
  return std::make_unique<PosixFileSystem>(DriveMapFromEnvironment(env));
}

}  // namespace keldrix
