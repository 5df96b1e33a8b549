// Runs a program as a child process with an environment, arguments and a
// working directory of the test's making, on a pipe or on a pseudo-terminal,
// and captures what it writes and how it ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace keldrix::test_support {

struct RunOptions {
  // The words after the program's name.
  std::vector<std::string> args;
  // "NAME=value" entries: the child's whole environment, nothing is inherited.
  std::vector<std::string> env;
  // The child's working directory; empty keeps the test's own.
  std::string cwd;
  // A child still running after this long is killed (RunResult::timed_out).
  std::chrono::milliseconds timeout{30000};
};

struct RunResult {
  // Standard output on a pipe; everything the terminal received on a pty.
  std::string output;
  // Standard error on a pipe; on a pty it is part of `output`.
  std::string errors;
  // The exit code, or -1 when the child did not exit by itself.
  int exit_code = -1;
  // The signal that ended the child, 0 when it exited.
  int signal = 0;
  bool timed_out = false;
};

// The output with its line breaks and blanks taken out, so that a message
// the screen wrapped at column 80 is found whole.
std::string Squeezed(std::string text);

// The rows of a run's output, each without its line end; a last row
// without a line end is left out.
std::vector<std::string> OutputRows(const std::string& output);

// Standard input is /dev/null, standard output and error are pipes.
RunResult RunOnPipe(const std::string& binary, const RunOptions& options);

// Standard input, output and error are the pseudo-terminal, which is the
// child's controlling terminal, 80 by 25, with output post-processing off so
// that `output` holds exactly the bytes the child wrote.
RunResult RunOnPty(const std::string& binary, const RunOptions& options);

// A run on a pseudo-terminal whose output is stopped (as by Ctrl-S) from the
// start: the child blocks at its first write until Release, so a test can act
// on a child that is certain to be still running.
class HeldPtyRun {
 public:
  HeldPtyRun(const std::string& binary, const RunOptions& options);
  ~HeldPtyRun();
  HeldPtyRun(const HeldPtyRun&) = delete;
  HeldPtyRun& operator=(const HeldPtyRun&) = delete;

  // The child's process id; -1 when it could not be started.
  pid_t pid() const { return pid_; }
  // Lets the output flow and reads it until the child ends.
  RunResult Release();

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  std::chrono::milliseconds timeout_;
};

// Waits until the process has set the signal to be ignored (as its
// /proc/<pid>/status shows); false when that does not happen within the time.
bool WaitUntilSignalIgnored(pid_t pid, int signal, std::chrono::milliseconds timeout);

}  // namespace keldrix::test_support
