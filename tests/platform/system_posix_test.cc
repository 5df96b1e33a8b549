// What the program asks of a POSIX host before a run: standard streams that
// were left closed are taken by the null device, not by the board's files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/system.h"

namespace keldrix {
namespace {

// In a child with standard input, output and error closed: after
// KeepStandardStreamsOpen a file opened takes a number above them, and a
// write to standard output succeeds. Answers the child's exit code.
int RunWithClosedStreams(bool keep_open) {
  pid_t pid = fork();
  if (pid == 0) {
    for (int fd = 0; fd <= 2; ++fd) close(fd);
    if (keep_open) KeepStandardStreamsOpen();
    int file = open("/proc/self/exe", O_RDONLY);
    if (file < 0) _exit(10);
    if (file <= 2) _exit(11);
    if (write(STDOUT_FILENO, "x", 1) != 1) _exit(12);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KeepStandardStreamsOpen, ClosedStreamsAreTakenByTheNullDevice) {
  EXPECT_EQ(RunWithClosedStreams(true), 0);
  // Without it the first file takes the number of standard input.
  EXPECT_EQ(RunWithClosedStreams(false), 11);
}

}  // namespace
}  // namespace keldrix
