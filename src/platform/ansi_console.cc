#include "platform/ansi_console.h"

#include <array>

#include "platform/cp437.h"
#include "util/text.h"

namespace keldrix {
namespace {

// The ANSI colour number of each of the eight DOS colours: DOS counts blue,
// green, red as bits 0, 1, 2, ANSI counts them as bits 2, 1, 0.
constexpr std::array<int, 8> kAnsiColor = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kResetColors = "\x1b[0m";
constexpr size_t kFlushBytes = 32768;
constexpr std::chrono::milliseconds kFlushInterval{40};

// Appends the sequence that makes the terminal show the attribute; SGR 0
// first, so that blinking is switched off again as well. Every colour code
// has two digits: 30 to 37 and 90 to 97 the foreground, 40 to 47 the background.
void AppendSgr(uint8_t attribute, std::string* out) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  int foreground_code =
      foreground < 8 ? 30 + kAnsiColor[foreground] : 90 + kAnsiColor[foreground - 8];
  char sgr[] = "\x1b[0;FF;4B;5m";
  sgr[4] = static_cast<char>('0' + foreground_code / 10);
  sgr[5] = static_cast<char>('0' + foreground_code % 10);
  sgr[8] = static_cast<char>('0' + kAnsiColor[background]);
  if (attribute & 0x80) {
    out->append(sgr, sizeof sgr - 1);
  } else {
    sgr[9] = 'm';
    out->append(sgr, 10);
  }
}

}  // namespace

AnsiConsole::AnsiConsole(std::FILE* out, bool colors) : out_(out), colors_(colors) {}

void AnsiConsole::SyncAttribute() {
  if (!colors_ || shown_attribute_ == attribute_) return;
  AppendSgr(attribute_, &pending_);
  shown_attribute_ = attribute_;
}

void AnsiConsole::Flush() {
  ForgetRewrites();
  if (!pending_.empty()) {
    std::fwrite(pending_.data(), 1, pending_.size(), out_);
    pending_.clear();
  }
  std::fflush(out_);
}

void AnsiConsole::FlushSoon() {
  // A terminal shows what a row says at most every few hundredths of a
  // second: rewriting a progress row thousands of times costs no more than
  // writing it to a pipe.
  auto now = std::chrono::steady_clock::now();
  if (pending_.size() < kFlushBytes && now - last_flush_ < kFlushInterval) return;
  Flush();
  last_flush_ = now;
}

void AnsiConsole::ClearScreen() {
  // A cleared DOS screen shows the current background, as the blanks of
  // ClearToEndOfRow do.
  SyncAttribute();
  pending_ += "\x1b[2J\x1b[H";
  ForgetRewrites();
  row_ = 1;
  column_ = 1;
}

void AnsiConsole::Put(uint8_t ch) {
  char c = static_cast<char>(ch);
  PutText(std::string_view(&c, 1));
}

void AnsiConsole::PutText(std::string_view text) {
  SyncAttribute();
  while (!text.empty()) {
    // What fits the row from the cursor on, each byte as its glyph.
    std::string_view row = text.substr(0, static_cast<size_t>(kScreenColumns - column_ + 1));
    size_t at = pending_.size();
    pending_.resize(at + Utf8RoomFor(row.size()));
    char* end = WriteCp437AsUtf8(row, pending_.data() + at);
    pending_.resize(static_cast<size_t>(end - pending_.data()));
    column_ += static_cast<int>(row.size());
    text.remove_prefix(row.size());
    // The terminal may be wider than the DOS screen: end the row ourselves.
    if (column_ > kScreenColumns) NewLine();
  }
}

void AnsiConsole::NewLine() {
  ForgetRewrites();
  pending_ += kLineEnd;
  ++row_;
  column_ = 1;
  FlushSoon();
}

void AnsiConsole::MoveToColumn(int column) {
  if (column < 1 || column > kScreenColumns) return;
  // A return to the start of the row is how a progress row is rewritten:
  // let the terminal show what the row says before it is overwritten.
  if (column == 1 && !pending_.empty()) FlushSoon();
  if (column == 1) {
    previous_rewrite_ = rewrite_;
    rewrite_ = Rewrite{pending_.size(), shown_attribute_};
  }
  char digits[kMaxDigitCount];
  size_t count = DigitCount(static_cast<unsigned>(column));
  WriteDigitsBefore(digits + count, static_cast<unsigned>(column));
  pending_ += "\x1b[";
  pending_.append(digits, count);
  pending_ += 'G';
  column_ = column;
}

void AnsiConsole::ClearToEndOfRow() {
  if (column_ == 1 && previous_rewrite_.start != std::string::npos) {
    // The row is cleared from column 1 before the terminal has seen what
    // was written to it since the previous return there: that output is
    // left out, and the terminal keeps the attribute it had before it. A
    // progress row rewritten thousands of times between two flushes costs
    // one rewrite.
    pending_.erase(previous_rewrite_.start, rewrite_.start - previous_rewrite_.start);
    shown_attribute_ = previous_rewrite_.attribute;
    rewrite_ = previous_rewrite_;
    previous_rewrite_ = Rewrite();
  }
  SyncAttribute();
  pending_ += "\x1b[K";
}

void AnsiConsole::WriteStdoutLine(std::string_view text) {
  if (column_ != 1) NewLine();
  if (colors_) {
    pending_ += kResetColors;
    shown_attribute_ = -1;
  }
  pending_ += text;
  pending_ += kLineEnd;
  ++row_;
  column_ = 1;
  Flush();
}

void AnsiConsole::Finish() {
  if (colors_ && shown_attribute_ != -1) {
    pending_ += kResetColors;
    shown_attribute_ = -1;
  }
  if (column_ != 1) {
    pending_ += kLineEnd;
    ++row_;
    column_ = 1;
  }
  Flush();
}

}  // namespace keldrix
