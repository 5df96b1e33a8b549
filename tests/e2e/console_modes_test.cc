// The real program in its three console modes: a plain transcript on a pipe,
// ANSI output on a terminal, and ANSI without colours under NO_COLOR.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "shell/run.h"
#include "support/memory_file_system.h"
#include "support/run_binary.h"
#include "support/screen_console.h"

namespace keldrix {
namespace {

using test_support::RunOptions;
using test_support::RunResult;

constexpr const char* kBinary = KELDRIX_BINARY;
const std::string kBannerStart = "■ KELDRIX v" KELDRIX_PROJECT_VERSION " ";
const std::string kStamp = "Compiled: 17-03-98 / 14:30u";

// The number of characters (not bytes) of UTF-8 text.
size_t CharacterCount(std::string_view utf8) {
  size_t count = 0;
  for (char c : utf8) count += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return count;
}

// The length of the SGR sequence (ESC [ digits and semicolons m) at `at`, or 0.
size_t SgrLength(const std::string& text, size_t at) {
  if (text.compare(at, 2, "\x1b[") != 0) return 0;
  size_t end = at + 2;
  while (end < text.size() &&
         (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == ';')) {
    ++end;
  }
  return end < text.size() && text[end] == 'm' ? end + 1 - at : 0;
}

bool HasSgr(const std::string& text) {
  for (size_t at = text.find('\x1b'); at != std::string::npos; at = text.find('\x1b', at + 1)) {
    if (SgrLength(text, at) != 0) return true;
  }
  return false;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A terminal much wider than the DOS screen that understands what the ANSI
// console writes; anything else it meets is recorded as a fault. Each cell
// keeps its glyph and the SGR parameters it was written with.
class WideTerminal {
 public:
  static constexpr size_t kWidth = 132;

  struct Cell {
    std::string glyph = " ";
    std::string sgr;
  };

  explicit WideTerminal(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) i = Step(bytes, i);
  }

  // The rows as text without trailing blanks, up to the last that is not empty.
  std::vector<std::string> RowTexts() const {
    std::vector<std::string> texts;
    for (const auto& row : rows_) {
      std::string text;
      for (const Cell& cell : row) text += cell.glyph;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      texts.push_back(text);
    }
    while (!texts.empty() && texts.back().empty()) texts.pop_back();
    return texts;
  }
  // Row and column count from 1.
  const Cell& At(size_t row, size_t column) const { return rows_.at(row - 1).at(column - 1); }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  std::vector<Cell>& CurrentRow() {
    while (rows_.size() <= row_) rows_.emplace_back(kWidth);
    return rows_[row_];
  }

  size_t Step(const std::string& bytes, size_t i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\x1b') return Escape(bytes, i);
    if (c == '\r') {
      column_ = 0;
      return i + 1;
    }
    if (c == '\n') {
      ++row_;
      return i + 1;
    }
    if (c < 0x20 || c == 0x7F) {
      faults_.push_back("control byte " + std::to_string(c));
      return i + 1;
    }
    size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (column_ >= kWidth) {
      faults_.push_back("text beyond the right edge");
    } else {
      CurrentRow()[column_] = Cell{bytes.substr(i, length), sgr_};
    }
    ++column_;
    return i + length;
  }

  size_t Escape(const std::string& bytes, size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      faults_.push_back("escape without [");
      return i + 1;
    }
    size_t end = i + 2;
    while (end < bytes.size() &&
           (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) {
      ++end;
    }
    if (end >= bytes.size()) {
      faults_.push_back("sequence cut short");
      return end;
    }
    std::string params = bytes.substr(i + 2, end - i - 2);
    int n = params.empty() ? 0 : std::atoi(params.c_str());
    switch (bytes[end]) {
      case 'm':
        sgr_ = params == "0" ? "" : params;
        break;
      case 'G':
        column_ = n > 0 ? static_cast<size_t>(n - 1) : 0;
        break;
      case 'K': {
        std::vector<Cell>& row = CurrentRow();
        for (size_t c = column_; c < kWidth; ++c) row[c] = Cell{" ", sgr_};
        break;
      }
      case 'J':
        if (n == 2) {
          rows_.clear();
        } else {
          faults_.push_back("CSI " + params + " J");
        }
        break;
      case 'H':
        if (!params.empty()) faults_.push_back("CSI " + params + " H");
        row_ = 0;
        column_ = 0;
        break;
      default:
        faults_.push_back(std::string("CSI final ") + bytes[end]);
    }
    return end + 1;
  }

  std::vector<std::vector<Cell>> rows_;
  size_t row_ = 0;
  size_t column_ = 0;
  std::string sgr_;
  std::vector<std::string> faults_;
};

class ConsoleModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "keldrix-console-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // No arguments: the program shows its help screen. RA is not set.
  RunOptions HelpRun(std::vector<std::string> extra_env = {}) const {
    RunOptions options;
    options.env = {"PATH=/usr/bin:/bin", "HOME=" + dir_};
    for (std::string& entry : extra_env) options.env.push_back(std::move(entry));
    options.cwd = dir_;
    return options;
  }

  std::string dir_;
};

// The help screen as the in-memory console shows it, as UTF-8 lines.
std::vector<std::string> HelpScreenRows() {
  MemoryFileSystem fs;
  ScreenConsole screen;
  Run run(screen, fs, {}, {});
  EXPECT_EQ(RunProgram(run), 0);
  std::vector<std::string> rows;
  for (const std::string& row : screen.RowTexts()) rows.push_back(Cp437ToUtf8(row));
  // The cursor's row, still empty, is never written.
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

TEST_F(ConsoleModesTest, TheVersionAloneOnAPipe) {
  for (const char* word : {"--version", "-V"}) {
    RunOptions options = HelpRun();
    options.args = {word};
    RunResult result = test_support::RunOnPipe(kBinary, options);
    EXPECT_EQ(result.exit_code, 0) << word;
    EXPECT_EQ(result.output, "keldrix " KELDRIX_PROJECT_VERSION "\n") << word;
    EXPECT_EQ(result.errors, "") << word;
  }
}

TEST_F(ConsoleModesTest, OnAPipeTheHelpScreenIsAPlainTranscript) {
  RunResult result = test_support::RunOnPipe(kBinary, HelpRun());
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << "no escape sequence on a pipe";
  EXPECT_EQ(result.output.find('\r'), std::string::npos) << "rows are plain text lines";
  ASSERT_FALSE(result.output.empty());
  EXPECT_EQ(result.output.back(), '\n');

  std::vector<std::string> lines = SplitLines(result.output);
  ASSERT_EQ(lines.size(), 22u);
  const std::string& first = lines[0];
  EXPECT_EQ(first.rfind(kBannerStart, 0), 0u) << first;
  size_t stamp = first.find(kStamp);
  ASSERT_NE(stamp, std::string::npos) << first;
  EXPECT_EQ(CharacterCount(first.substr(0, stamp)) + 1, 54u) << "the stamp's character column";
  EXPECT_EQ(CharacterCount(first), 80u);
  EXPECT_EQ(lines[1], "■ Usage#1: Keldrix.Exe MAKE  (TargetFile) (/DeFlag) (/Small)");
  EXPECT_EQ(lines[4].find(" list format explanation "), 27u * std::string("─").size());
  EXPECT_EQ(lines[12], "") << "the black blank in column 14 is a blank";
  EXPECT_EQ(lines, HelpScreenRows()) << "each row as the screen finally shows it";
}

// The help screen asked for with "/?" after a command word, as on Windows,
// is the help screen of no arguments; a mistyped command word shows it too,
// names the word below it and fails, so that a script does not go on.
TEST_F(ConsoleModesTest, AMistypedCommandWordFailsWhereTheHelpAskedForDoesNot) {
  const std::string help = test_support::RunOnPipe(kBinary, HelpRun()).output;
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string last_line;
  };
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"USE", "/?"}, 0, ""},
      {{"USR"}, 1, "■ Error: USR is no command word of KELDRIX!"},
      {{"MAKEE", "/S"}, 1, "■ Error: MAKEE is no command word of KELDRIX!"},
      {{"--bogus"}, 1, "■ Error: --bogus is no command word of KELDRIX!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    RunOptions options = HelpRun();
    options.args = c.args;
    RunResult result = test_support::RunOnPipe(kBinary, options);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, c.last_line.empty() ? help : help + c.last_line + "\n");
  }
}

// A message longer than a row is one line on a pipe, as grep wants it, and
// two rows of at most 80 columns on a terminal.
TEST_F(ConsoleModesTest, ALongMessageIsOneLineOnAPipeAndWrapsOnATerminal) {
  const std::string word = "/" + std::string(69, 'X') + " " + std::string(30, 'Y');
  const std::string message = "■ Error: " + word + " is no option of KELDRIX!";
  RunOptions options = HelpRun();
  options.args = {"MAKE", word};

  RunResult piped = test_support::RunOnPipe(kBinary, options);
  EXPECT_EQ(piped.exit_code, 1);
  EXPECT_EQ(piped.output, message + "\n");

  RunResult shown = test_support::RunOnPty(kBinary, options);
  EXPECT_EQ(shown.exit_code, 1);
  WideTerminal terminal(shown.output);
  EXPECT_EQ(terminal.faults(), std::vector<std::string>{});
  const std::vector<std::string> rows = terminal.RowTexts();
  ASSERT_EQ(rows.size(), 2u) << shown.output;
  // The blank between the words stands in column 80, the Y from column 1 on.
  EXPECT_EQ(CharacterCount(rows[0]), 79u);
  EXPECT_EQ(terminal.At(2, 1).glyph, "Y");
  EXPECT_EQ(rows[0] + " " + rows[1], message);
}

struct ModeCase {
  const char* name;
  bool on_pty;
  std::vector<std::string> env;
  bool colors;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ConsoleModesAnsiTest : public ConsoleModesTest,
                             public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ConsoleModesAnsiTest, WritesAnsiThatShowsTheSameScreenAsTheTranscript) {
  const ModeCase& c = GetParam();
  RunResult result = c.on_pty ? test_support::RunOnPty(kBinary, HelpRun(c.env))
                              : test_support::RunOnPipe(kBinary, HelpRun(c.env));
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_code, 0);
  const std::string& out = result.output;

  EXPECT_EQ(out.substr(SgrLength(out, 0), 7), "\x1b[2J\x1b[H") << "the screen is cleared first";
  EXPECT_NE(out.find("\x1b[54G"), std::string::npos);
  EXPECT_NE(out.find("\x1b[3G"), std::string::npos);
  for (size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && out[at - 1] == '\r') << "a bare LF at byte " << at;
  }
  EXPECT_NE(out.find("\r\n"), std::string::npos);

  if (c.colors) {
    EXPECT_NE(out.find("\x1b[0;96;40m" + kBannerStart), std::string::npos) << "light cyan banner";
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out.substr(out.size() - 4), "\x1b[0m") << "the attribute is reset at the end";
  } else {
    EXPECT_FALSE(HasSgr(out)) << "no colour sequence";
  }

  // A terminal of 132 columns shows the same rows as the transcript.
  WideTerminal terminal(out);
  EXPECT_EQ(terminal.faults(), std::vector<std::string>{});
  RunResult plain = test_support::RunOnPipe(kBinary, HelpRun());
  EXPECT_EQ(terminal.RowTexts(), SplitLines(plain.output));
  if (c.colors) {
    EXPECT_EQ(terminal.At(1, 1).sgr, "0;96;40") << "banner in light cyan";
    EXPECT_EQ(terminal.At(1, 54).sgr, "0;37;40") << "stamp in light grey";
    EXPECT_EQ(terminal.At(2, 1).sgr, "0;35;40") << "usage square in magenta";
    EXPECT_EQ(terminal.At(4, 43).glyph, "<");
    EXPECT_EQ(terminal.At(4, 43).sgr, "0;31;40") << "the warning in red";
    EXPECT_EQ(terminal.At(13, 14).sgr, "0;30;40") << "the black-on-black blank";
  }
}

INSTANTIATE_TEST_SUITE_P(
    ConsoleModesAnsiOutput, ConsoleModesAnsiTest,
    ::testing::Values(ModeCase{"Terminal", true, {}, true},
                      ModeCase{"TerminalWithClicolorForce0", true, {"CLICOLOR_FORCE=0"}, true},
                      ModeCase{"TerminalWithEmptyNoColor", true, {"NO_COLOR="}, true},
                      ModeCase{"TerminalWithNoColor", true, {"NO_COLOR=1"}, false},
                      ModeCase{"PipeWithClicolorForce", false, {"CLICOLOR_FORCE=1"}, true},
                      // Set and not "0" forces, the empty value as well.
                      ModeCase{"PipeWithEmptyClicolorForce", false, {"CLICOLOR_FORCE="}, true},
                      ModeCase{"PipeWithClicolorForceAndNoColor",
                               false,
                               {"CLICOLOR_FORCE=1", "NO_COLOR=1"},
                               false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

struct PlainCase {
  const char* name;
  std::vector<std::string> env;
};

void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }

class ConsoleModesPlainTest : public ConsoleModesTest,
                              public ::testing::WithParamInterface<PlainCase> {};

TEST_P(ConsoleModesPlainTest, PipeStaysPlain) {
  RunResult result = test_support::RunOnPipe(kBinary, HelpRun(GetParam().env));
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(result.output, test_support::RunOnPipe(kBinary, HelpRun()).output);
}

INSTANTIATE_TEST_SUITE_P(ConsoleModesPlainOutput, ConsoleModesPlainTest,
                         ::testing::Values(PlainCase{"ClicolorForce0", {"CLICOLOR_FORCE=0"}},
                                           PlainCase{"NoColor", {"NO_COLOR=1"}}),
                         [](const ::testing::TestParamInfo<PlainCase>& info) {
                           return std::string(info.param.name);
                         });

// The terminal's output is stopped before the program starts, so the program
// is certain to be running (blocked at its first write) when SIGINT arrives.
TEST_F(ConsoleModesTest, SigintDoesNotEndTheRun) {
  test_support::HeldPtyRun held(kBinary, HelpRun());
  ASSERT_GT(held.pid(), 0);
  EXPECT_TRUE(test_support::WaitUntilSignalIgnored(held.pid(), SIGINT, std::chrono::seconds(5)));
  ASSERT_EQ(kill(held.pid(), SIGINT), 0);
  RunResult result = held.Release();
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.signal, 0) << "ended by signal " << result.signal;
  EXPECT_EQ(result.exit_code, 0);
  WideTerminal terminal(result.output);
  EXPECT_EQ(terminal.RowTexts(), SplitLines(test_support::RunOnPipe(kBinary, HelpRun()).output))
      << "the whole help screen was written";
}

}  // namespace
}  // namespace keldrix
