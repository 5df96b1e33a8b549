// What the program takes from the operating system it runs on: the
// environment, the console on standard output, the file system, and the
// break key; one implementation per system.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"

namespace keldrix {

// Every variable of the process environment.
std::map<std::string, std::string> ReadEnvironment();

// The words of the command line after the program's name, in the program's
// character set: on POSIX the bytes of argv; on Windows the Unicode command
// line converted to code page 437, as the environment is.
std::vector<std::string> ReadArguments(int argc, char** argv);

// Ctrl-C (and Ctrl-Break) can no longer end the run.
void IgnoreBreakKey();

// The console on standard output: ANSI output on a terminal (or when
// CLICOLOR_FORCE is set and not "0"), a plain transcript otherwise;
// NO_COLOR set and not empty leaves out the colours.
std::unique_ptr<Console> MakeConsole(const std::map<std::string, std::string>& env);

// The DOS file system on the host, with the KELDRIX_DRIVE_<letter> mappings.
std::unique_ptr<FileSystem> MakeFileSystem(const std::map<std::string, std::string>& env);

}  // namespace keldrix
