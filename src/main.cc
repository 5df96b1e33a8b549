// The keldrix program: the system's console and file system around one run.
#include <string>
#include <vector>

#include "platform/system.h"
#include "shell/run.h"

int main(int argc, char** argv) {
  keldrix::KeepStandardStreamsOpen();
  // The break key cannot end a run, as it could not on the board's machine.
  keldrix::IgnoreBreakKey();
  // Nor can a pager quit before the run's end, or a terminal that hangs up.
  keldrix::IgnoreLostOutput();
  keldrix::KeepFreedMemory();
  keldrix::Environment env = keldrix::ReadEnvironment();
  std::unique_ptr<keldrix::Console> console = keldrix::MakeConsole(env);
  std::unique_ptr<keldrix::FileSystem> fs = keldrix::MakeFileSystem(env);
  keldrix::Run run(*console, *fs, env, keldrix::ReadArguments(argc, argv));
  run.lacking_characters = keldrix::LackingCharacters();
  return keldrix::RunProgram(run);
}
