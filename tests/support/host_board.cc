/*
 * Starts the real program in a child process with its own environment and working directory, and
 * turns its wait status into one number. Each pid from StartOnHostBoard should go to WaitForRun
 * once, which also clears away the ended child.
 */
#include "support/host_board.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace keldrix::testing {

pid_t StartOnHostBoard(const std::filesystem::path& root, const std::vector<std::string>& args,
                       const int* gate) {
  // Built before the fork: the child does not allocate before the exec.
  std::vector<std::string> env = {"RA=C:\\RA", "KELDRIX_DRIVE_C=" + (root / "c").string()};
  std::vector<char*> argv = {const_cast<char*>(KELDRIX_BINARY)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (gate != nullptr) {
      // The child holds a copy of the write end too; left open, it would keep the read below from
      // ever reaching the end of the pipe.
      close(gate[1]);
      char byte;
      while (read(gate[0], &byte, 1) > 0) {
      }
    }
    if (chdir(root.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execve(KELDRIX_BINARY, argv.data(), envp.data());
    // Reached only if execve fails; _exit leaves the parent's copied stream buffers unflushed.
    _exit(127);
  }
  return pid;
}

int WaitForRun(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace keldrix::testing
