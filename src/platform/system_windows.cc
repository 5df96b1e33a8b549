// The system layer on Windows: the environment and the command line in code
// page 437 (the program's character set), Ctrl-C and Ctrl-Break ignored, the
// console with virtual-terminal sequences when the Windows console takes
// them, and the Windows file system.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/ansi_console.h"
#include "platform/cp437.h"
#include "platform/drive_map.h"
#include "platform/system.h"
#include "platform/transcript_console.h"
#include "platform/windows_file_system.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#ifndef DISABLE_NEWLINE_AUTO_RETURN
#define DISABLE_NEWLINE_AUTO_RETURN 0x0008
#endif

namespace keldrix {
namespace {

bool IsSetAndNotEmpty(const std::map<std::string, std::string>& env, const char* name) {
  auto it = env.find(name);
  return it != env.end() && !it->second.empty();
}

std::vector<LackingCharacter> lacking_characters;

// Code page 437 text of an environment string or an argument; one that
// holds a character code page 437 lacks is noted for the run to refuse
// where it names a file (a listing name, RA, a drive mapping).
std::string EnvironmentText(std::wstring_view wide, std::string_view variable) {
  char32_t lacking = 0;
  std::string text = HostTextToCp437(wide, &lacking);
  if (lacking != 0) lacking_characters.push_back({std::string(variable), text, lacking});
  return text;
}

BOOL WINAPI IgnoreBreak(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// The console as it was before the program changed it, put back at exit so
// that the command prompt keeps its code page.
HANDLE console_output = INVALID_HANDLE_VALUE;
DWORD saved_mode = 0;
UINT saved_code_page = 0;

void RestoreConsole() {
  std::fflush(stdout);
  if (saved_code_page != 0) SetConsoleOutputCP(saved_code_page);
  SetConsoleMode(console_output, saved_mode);
}

}  // namespace

std::map<std::string, std::string> ReadEnvironment() {
  std::map<std::string, std::string> env;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return env;
  for (const wchar_t* entry = block; *entry != 0;) {
    std::wstring_view text(entry);
    entry += text.size() + 1;
    // "=C:=C:\RA" and the like, the current directories of the drives, have
    // no name before their first "=".
    size_t equals = text.find(L'=', 1);
    if (equals == std::wstring_view::npos) continue;
    // Windows ignores the letter case of variable names: "set ra=C:\RA" sets RA.
    char32_t lacking_in_name = 0;
    std::string name = HostTextToCp437(text.substr(0, equals), &lacking_in_name);
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    env[name] = EnvironmentText(text.substr(equals + 1), name);
  }
  FreeEnvironmentStringsW(block);
  return env;
}

// The arguments as Windows hands them over in Unicode: the char** of main
// holds them in the ANSI code page, in which "\xC4" is "Ä" and not the "─"
// of code page 437.
std::vector<std::string> ReadArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(EnvironmentText(words[i], ""));
  LocalFree(words);
  return args;
}

std::vector<LackingCharacter> LackingCharacters() { return lacking_characters; }

// A handle the run opens never takes the place of a standard stream.
void KeepStandardStreamsOpen() {}

void IgnoreBreakKey() { SetConsoleCtrlHandler(IgnoreBreak, TRUE); }

// A write to a pipe without a reader fails on Windows, and ends nothing.
void IgnoreLostOutput() {}

// The Windows heap keeps what is freed by itself.
void KeepFreedMemory() {}

std::unique_ptr<Console> MakeConsole(const std::map<std::string, std::string>& env) {
  // The consoles write "\r\n" themselves; the C library must not add a "\r".
  _setmode(_fileno(stdout), _O_BINARY);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  bool on_console = out != nullptr && out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode);
  bool terminal = false;
  if (on_console) {
    console_output = out;
    saved_mode = mode;
    saved_code_page = GetConsoleOutputCP();
    std::atexit(RestoreConsole);
    // Both consoles write UTF-8.
    SetConsoleOutputCP(CP_UTF8);
    // A character in column 80 leaves the cursor there until the next one,
    // as on a terminal, so that the CR LF after it makes no empty row.
    DWORD vt = mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    terminal = SetConsoleMode(out, vt | DISABLE_NEWLINE_AUTO_RETURN) || SetConsoleMode(out, vt);
  }
  auto force = env.find("CLICOLOR_FORCE");
  bool ansi = terminal || (force != env.end() && force->second != "0");
  if (!ansi) return std::make_unique<TranscriptConsole>(stdout);
  return std::make_unique<AnsiConsole>(stdout, !IsSetAndNotEmpty(env, "NO_COLOR"));
}

std::unique_ptr<FileSystem> MakeFileSystem(const std::map<std::string, std::string>& env) {
  return std::make_unique<WindowsFileSystem>(DriveMapFromEnvironment(env));
}

}  // namespace keldrix
