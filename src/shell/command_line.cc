#include "shell/command_line.h"

#include <string>

#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

// An option: its word as typed in capitals (no abbreviations), the flag of
// the options it sets and the value it sets it to. Every option is taken with
// every command word; one the command does not read has no effect.
struct Option {
  std::string_view word;
  bool Options::*flag;
  bool value;
};

constexpr Option kOptions[] = {
    {"/B", &Options::make_backups, true},      {"/D", &Options::de_flag, true},
    {"/DEFLAG", &Options::de_flag, true},      {"/S", &Options::full_listing, false},
    {"/SMALL", &Options::full_listing, false}, {"/U", &Options::utf8_listing, true},
    {"/UTF8", &Options::utf8_listing, true},   {"/P", &Options::preview, true},
    {"/PREVIEW", &Options::preview, true},     {"/F", &Options::fix, true},
};

const Option* FindOption(std::string_view word) {
  std::string upper = UpperCase(word);
  for (const Option& option : kOptions) {
    if (option.word == upper) return &option;
  }
  return nullptr;
}

// The command words, matched in any letter case. A new command is a line here.
struct CommandWord {
  std::string_view word;
  Command command;
};

constexpr CommandWord kCommandWords[] = {
    {"MAKE", Command::kMake},
    {"USE", Command::kUse},
    {"RENUM", Command::kRenum},
    {"CHECK", Command::kCheck},
};

// The words that ask for the help screen in the first place, in exactly
// these letters, as other command-line tools take them; "/?", as Windows
// programs take it, anywhere on the command line.
constexpr std::string_view kHelpWords[] = {"--help", "-h"};
constexpr std::string_view kWindowsHelpWord = "/?";

bool AsksForHelp(const std::vector<std::string>& args) {
  if (args.empty()) return true;
  for (std::string_view help : kHelpWords) {
    if (args[0] == help) return true;
  }
  for (const std::string& word : args) {
    if (word == kWindowsHelpWord) return true;
  }
  return false;
}

// "--version" and "-V", as other command-line tools take them, in exactly
// these letters and in the first place.
Command CommandOf(const std::vector<std::string>& args) {
  if (!args.empty() && (args[0] == "--version" || args[0] == "-V")) return Command::kVersion;
  if (AsksForHelp(args)) return Command::kHelp;
  std::string word = UpperCase(args[0]);
  for (const CommandWord& command : kCommandWords) {
    if (command.word == word) return command.command;
  }
  return Command::kUnknown;
}

}  // namespace

bool IsNativePath(std::string_view word) {
  return !word.empty() && word[0] == '/' && word.find('/', 1) != std::string_view::npos;
}

Options ReadCommandLine(const std::vector<std::string>& args) {
  Options options;
  options.command = CommandOf(args);
  if (options.command == Command::kHelp || options.command == Command::kUnknown ||
      options.command == Command::kVersion) {
    return options;
  }
  std::string listing_name;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    // An empty word names no file (a script's "$OPTION" left empty): the
    // listing named before it stays the listing.
    if (word.empty()) continue;
    if (word[0] != '/' || IsNativePath(word)) {
      listing_name = word;
      continue;
    }
    const Option* option = FindOption(word);
    // A mistyped option would otherwise leave its flag unset without a word.
    if (option == nullptr) FatalError(word + " is no option of KELDRIX!");
    options.*(option->flag) = option->value;
  }
  // CHECK reads the board alone; a word meant for it would be passed over.
  if (options.command == Command::kCheck && !listing_name.empty()) {
    FatalError("CHECK takes no listing, " + listing_name + " is not read!");
  }
  // Asked to write nothing, CHECK /F would mend the board all the same.
  if (options.command == Command::kCheck && options.fix && options.preview) {
    FatalError("CHECK /F has no preview, CHECK alone writes nothing!");
  }
  if (!listing_name.empty()) options.listing_name = listing_name;
  return options;
}

}  // namespace keldrix
