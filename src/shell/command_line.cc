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
    {"/PREVIEW", &Options::preview, true},
};

const Option* FindOption(std::string_view word) {
  std::string upper = UpperCase(word);
  for (const Option& option : kOptions) {
    if (option.word == upper) return &option;
  }
  return nullptr;
}

// "--version" and "-V", as other command-line tools take them, in exactly
// these letters; the command words in any letter case; "--help", "-h" and
// any other word ask for the help screen.
Command CommandOf(const std::vector<std::string>& args) {
  if (args.empty()) return Command::kHelp;
  if (args[0] == "--version" || args[0] == "-V") return Command::kVersion;
  std::string word = UpperCase(args[0]);
  if (word == "MAKE") return Command::kMake;
  if (word == "USE") return Command::kUse;
  if (word == "RENUM") return Command::kRenum;
  return Command::kHelp;
}

}  // namespace

bool IsNativePath(std::string_view word) {
  return !word.empty() && word[0] == '/' && word.find('/', 1) != std::string_view::npos;
}

Options ReadCommandLine(const std::vector<std::string>& args) {
  Options options;
  options.command = CommandOf(args);
  if (options.command == Command::kHelp || options.command == Command::kVersion) return options;
  std::string listing_name;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word.empty() || word[0] != '/' || IsNativePath(word)) {
      listing_name = word;
      continue;
    }
    const Option* option = FindOption(word);
    // A mistyped option would otherwise leave its flag unset without a word.
    if (option == nullptr) FatalError(word + " is no option of KELDRIX!");
    options.*(option->flag) = option->value;
  }
  if (!listing_name.empty()) options.listing_name = listing_name;
  return options;
}

}  // namespace keldrix
