#include "shell/command_line.h"

#include <string>

#include "util/stop.h"
#include "util/text.h"

namespace keldrix {
namespace {

// An option: its word as typed in capitals (no abbreviations), the flag of
// the run it sets and the value it sets it to. Every option is taken with
// every command word; one the command does not read has no effect.
struct Option {
  std::string_view word;
  bool Run::*flag;
  bool value;
};

constexpr Option kOptions[] = {
    {"/B", &Run::make_backups, true},      {"/D", &Run::de_flag, true},
    {"/DEFLAG", &Run::de_flag, true},      {"/S", &Run::full_listing, false},
    {"/SMALL", &Run::full_listing, false}, {"/U", &Run::utf8_listing, true},
    {"/UTF8", &Run::utf8_listing, true},   {"/P", &Run::preview, true},
    {"/PREVIEW", &Run::preview, true},
};

const Option* FindOption(std::string_view word) {
  std::string upper = UpperCase(word);
  for (const Option& option : kOptions) {
    if (option.word == upper) return &option;
  }
  return nullptr;
}

}  // namespace

bool IsNativePath(std::string_view word) {
  return !word.empty() && word[0] == '/' && word.find('/', 1) != std::string_view::npos;
}

void ReadCommandLine(Run& run) {
  run.full_listing = true;
  for (size_t i = 1; i < run.args.size(); ++i) {
    const std::string& word = run.args[i];
    if (word.empty() || word[0] != '/' || IsNativePath(word)) {
      run.listing_name = word;
      continue;
    }
    const Option* option = FindOption(word);
    // A mistyped option would otherwise leave its flag unset without a word.
    if (option == nullptr) FatalError(word + " is no option of KELDRIX!");
    run.*(option->flag) = option->value;
  }
  if (run.listing_name.empty()) run.listing_name = "KELDRIX.LST";
}

}  // namespace keldrix
