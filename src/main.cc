// The keldrix program: the real console and file system around one run.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/ansi_console.h"
#include "platform/posix_file_system.h"
#include "platform/transcript_console.h"
#include "shell/run.h"

extern char** environ;

namespace {

keldrix::Environment ReadEnvironment() {
  keldrix::Environment env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    size_t equals = text.find('=');
    if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return env;
}

bool IsSet(const keldrix::Environment& env, const char* name) {
  auto it = env.find(name);
  return it != env.end() && !it->second.empty();
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl-C cannot end a run, as the Break key could not on the board's machine.
  std::signal(SIGINT, SIG_IGN);
  keldrix::Environment env = ReadEnvironment();
  auto force = env.find("CLICOLOR_FORCE");
  bool ansi = isatty(STDOUT_FILENO) || (force != env.end() && force->second != "0");
  keldrix::AnsiConsole ansi_console(stdout, !IsSet(env, "NO_COLOR"));
  keldrix::TranscriptConsole transcript_console(stdout);
  keldrix::Console& console =
      ansi ? static_cast<keldrix::Console&>(ansi_console) : transcript_console;
  keldrix::PosixFileSystem fs(keldrix::DriveMapFromEnvironment(env));
  keldrix::Run run(console, fs, env, std::vector<std::string>(argv + 1, argv + argc));
  return keldrix::RunProgram(run);
}
