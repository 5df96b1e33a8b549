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

// A word of the command line, or the value of a variable of the
// environment, that held a character code page 437 lacks (on Windows, which
// hands both over in Unicode; POSIX hands over bytes as they are).
struct LackingCharacter {
  std::string variable;  // the variable's name; empty for a word of the command line
  std::string text;      // as the program has it: "Preis-<U+20AC>.lst"
  char32_t code_point;   // the first such character
};

// Every variable of the process environment.
std::map<std::string, std::string> ReadEnvironment();

// The words of the command line after the program's name, in the program's
// character set: on POSIX the bytes of argv; on Windows the Unicode command
// line converted to code page 437, as the environment is.
std::vector<std::string> ReadArguments(int argc, char** argv);

// The words and variables that ReadArguments and ReadEnvironment met with
// a character code page 437 lacks.
std::vector<LackingCharacter> LackingCharacters();

// Standard input, output and error that whoever started the run left
// closed are opened on the null device: a file the run opens would take
// their numbers otherwise, and what the console writes would land in it.
void KeepStandardStreamsOpen();

// Ctrl-C (and Ctrl-Break) can no longer end the run.
void IgnoreBreakKey();

// A reader of the output that goes away (a pager quit, `| head`), or a
// terminal that hangs up (a dropped remote session), can no longer end the
// run: what is written after is lost, the run goes on.
void IgnoreLostOutput();

// Memory the run frees is kept for what it takes next instead of being
// handed back to the host at once: a run lasts a moment, and memory handed
// back and taken again costs a page fault for each of its pages.
void KeepFreedMemory();

// The console on standard output: ANSI output on a terminal (or when
// CLICOLOR_FORCE is set and not "0"), a plain transcript otherwise;
// NO_COLOR set and not empty leaves out the colours.
std::unique_ptr<Console> MakeConsole(const std::map<std::string, std::string>& env);

// The DOS file system on the host, with the KELDRIX_DRIVE_<letter> mappings.
std::unique_ptr<FileSystem> MakeFileSystem(const std::map<std::string, std::string>& env);

}  // namespace keldrix
