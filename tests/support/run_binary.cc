/*
 * Starts a program as a child process with its output on pipes or on a pseudo-terminal, and
 * collects what it writes and how it ends. The argument arrays are built and the child forked; the
 * parent then closes its copies of the child's ends, reads until each source has ended and reaps
 * the child, all under one deadline. HeldPtyRun splits this in two: its constructor starts the
 * child with terminal output stopped, and Release lets the output flow and does the rest.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <thread>
#include <utility>

namespace keldrix::test_support {
namespace {

using Clock = std::chrono::steady_clock;

// argv and envp for execve, built before the fork: the child must not
// allocate between fork and exec.
class ExecArgs {
 public:
  // The pointers lead into this object's own strings, so it must not be copied once they are
  // taken. Both arrays end in the null pointer that execve needs.
  ExecArgs(const std::string& binary, const RunOptions& options)
      : binary_(binary), args_(options.args), env_(options.env) {
    argv_.push_back(binary_.data());
    for (std::string& arg : args_) argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    for (std::string& entry : env_) envp_.push_back(entry.data());
    envp_.push_back(nullptr);
  }

  const char* path() const { return binary_.c_str(); }
  char* const* argv() { return argv_.data(); }
  char* const* envp() { return envp_.data(); }

 private:
  std::string binary_;
  std::vector<std::string> args_;
  std::vector<std::string> env_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// In the child, after its descriptors are in place: default signal handling
// and no blocked signals, whatever the test runner had, then the program.
[[noreturn]] void ExecChild(ExecArgs& exec, const std::string& cwd) {
  // Ignored signals and the signal mask would otherwise outlast execve and reach the program.
  for (int sig = 1; sig < NSIG; ++sig) std::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // _exit skips the runner's exit handlers and buffers, of which the child has a copy. 127 stands
  // for a failed chdir as well as a failed execve.
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
  execve(exec.path(), exec.argv(), exec.envp());
  _exit(127);
}

// Reads every descriptor until it reports its end (end of file, or EIO from
// a pseudo-terminal whose other side is closed); false when the deadline came first.
bool ReadUntilEnd(std::vector<std::pair<int, std::string*>> sources, Clock::time_point deadline) {
  while (!sources.empty()) {
    // Worked out anew each round, so a program that keeps writing cannot stretch the time.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    std::vector<pollfd> fds;
    for (const auto& source : sources) fds.push_back(pollfd{source.first, POLLIN, 0});
    int ready = poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // Backwards, because erasing source i shifts only those behind it: `fds` and `sources` still
    // match for the indexes to come.
    for (size_t i = fds.size(); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        sources[i].second->append(buffer, static_cast<size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  return true;
}

// Waits for the child to end; kills it when the deadline passes first.
void WaitForChild(pid_t pid, Clock::time_point deadline, RunResult* result) {
  int status = 0;
  for (;;) {
    // Asked before the deadline is checked, so a child that has ended already is reaped rather
    // than killed, even with no time left.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return;
    if (Clock::now() >= deadline) {
      result->timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(status)) result->exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result->signal = WTERMSIG(status);
}

void SetCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// Opens a pseudo-terminal pair of 80 by 25 that passes output bytes unchanged.
bool OpenRawOutputPty(int* master, int* slave) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(master, slave, nullptr, nullptr, &size) != 0) return false;
  SetCloseOnExec(*master);
  SetCloseOnExec(*slave);
  termios modes{};
  if (tcgetattr(*slave, &modes) == 0) {
    // With OPOST the terminal could turn each LF into CR LF.
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(*slave, TCSANOW, &modes);
  }
  return true;
}

// Forks a child on the pseudo-terminal's slave side, as its controlling terminal.
pid_t StartOnPty(const std::string& binary, const RunOptions& options, int master, int slave) {
  ExecArgs exec(binary, options);
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    // Only the leader of a session without a terminal can take one, so setsid comes before
    // TIOCSCTTY.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
    ExecChild(exec, options.cwd);
  }
  return pid;
}

}  // namespace

std::string Squeezed(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }),
             text.end());
  return text;
}

std::vector<std::string> OutputRows(const std::string& output) {
  std::vector<std::string> rows;
  size_t start = 0;
  // Text behind the last LF is dropped: "a\nb\nc" gives "a" and "b".
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(output.substr(start, end - start));
  }
  return rows;
}

RunResult RunOnPipe(const std::string& binary, const RunOptions& options) {
  RunResult result;
  Clock::time_point deadline = Clock::now() + options.timeout;
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ExecArgs exec(binary, options);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(null_input, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    ExecChild(exec, options.cwd);
  }
  close(null_input);
  // The parent's copies of the write ends must go, or the pipes would never report their end.
  close(out[1]);
  close(err[1]);
  if (pid > 0) {
    // Both pipes are read together; read in turn, a child blocked on the full one would never
    // close the other.
    if (!ReadUntilEnd({{out[0], &result.output}, {err[0], &result.errors}}, deadline)) {
      result.timed_out = true;
      // No time is left, so WaitForChild kills the child unless it has already ended.
      deadline = Clock::now();
    }
    WaitForChild(pid, deadline, &result);
  }
  close(out[0]);
  close(err[0]);
  return result;
}

RunResult RunOnPty(const std::string& binary, const RunOptions& options) {
  RunResult result;
  Clock::time_point deadline = Clock::now() + options.timeout;
  int master = -1;
  int slave = -1;
  if (!OpenRawOutputPty(&master, &slave)) return result;
  pid_t pid = StartOnPty(binary, options, master, slave);
  close(slave);
  if (pid > 0) {
    if (!ReadUntilEnd({{master, &result.output}}, deadline)) {
      result.timed_out = true;
      deadline = Clock::now();
    }
    WaitForChild(pid, deadline, &result);
  }
  close(master);
  return result;
}

HeldPtyRun::HeldPtyRun(const std::string& binary, const RunOptions& options)
    : timeout_(options.timeout) {
  if (!OpenRawOutputPty(&master_, &slave_)) return;
  // The test keeps the slave side open to switch output on again later.
  if (tcflow(slave_, TCOOFF) != 0) return;
  pid_ = StartOnPty(binary, options, master_, slave_);
}

HeldPtyRun::~HeldPtyRun() {
  // For a run that was not released; Release sets pid_ to -1, so that a pid the system may have
  // given out again is not killed.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

RunResult HeldPtyRun::Release() {
  RunResult result;
  if (pid_ <= 0) return result;
  // Time counts from the release, not from the start.
  Clock::time_point deadline = Clock::now() + timeout_;
  tcflow(slave_, TCOON);
  // Closed only after output is on again; while it is open the master would not report its end.
  close(slave_);
  slave_ = -1;
  if (!ReadUntilEnd({{master_, &result.output}}, deadline)) {
    result.timed_out = true;
    deadline = Clock::now();
  }
  WaitForChild(pid_, deadline, &result);
  pid_ = -1;
  return result;
}

bool WaitUntilSignalIgnored(pid_t pid, int signal, std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  // Signal 1 is bit 0, so signal 2 is mask 0x2.
  const unsigned long long bit = 1ULL << (signal - 1);
  for (;;) {
    // Opened anew each round for fresh state. When the process is gone no line matches, and the
    // answer is false at the deadline.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigIgn:", 0) != 0) continue;
      unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      if (mask & bit) return true;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace keldrix::test_support
