// Runs of the real program as processes on a board on disk, whose drive C:
// is a host directory: started alone or several together.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace keldrix::testing {

// Starts the program in `root` with RA=C:\RA and drive C: at root/c, its
// output thrown away. With a `gate` (a pipe), the child waits until the
// pipe's last writer closes it, so that several runs begin together.
pid_t StartOnHostBoard(const std::filesystem::path& root, const std::vector<std::string>& args,
                       const int* gate = nullptr);
// Waits for a started run; its exit code, or minus the signal that ended it.
int WaitForRun(pid_t pid);

}  // namespace keldrix::testing
