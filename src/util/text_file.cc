#include "util/text_file.h"

#include <algorithm>
#include <utility>

namespace keldrix {
namespace {

constexpr size_t kBufferSize = 16384;
constexpr char kCtrlZ = 0x1A;

}  // namespace

TextReader::TextReader(File file) : file_(std::move(file)), buffer_(kBufferSize) {}

int TextReader::Peek() {
  if (next_ == filled_) {
    filled_ = file_.ReadSome(buffer_.data(), buffer_.size());
    next_ = 0;
    if (filled_ == 0) return -1;
  }
  return buffer_[next_];
}

bool TextReader::AtEnd() {
  int c = Peek();
  return c == -1 || c == kCtrlZ;
}

std::string TextReader::ReadLine(size_t max_length) {
  std::string line;
  for (;;) {
    int first = Peek();
    if (first == -1) return line;
    // The run of line text up to the next line end or Ctrl-Z in the buffer
    // is taken whole; text beyond the longest line is dropped.
    const uint8_t* begin = buffer_.data() + next_;
    const uint8_t* end = buffer_.data() + filled_;
    const uint8_t* stop =
        std::find_if(begin, end, [](uint8_t c) { return c == '\n' || c == '\r' || c == kCtrlZ; });
    size_t run = static_cast<size_t>(stop - begin);
    size_t room = line.size() < max_length ? max_length - line.size() : 0;
    line.append(reinterpret_cast<const char*>(begin), std::min(run, room));
    next_ += run;
    if (stop == end) continue;
    if (*stop == kCtrlZ) return line;
    ++next_;
    if (*stop == '\r' && Peek() == '\n') ++next_;
    return line;
  }
}

TextWriter::TextWriter(File file) : file_(std::move(file)) { buffer_.reserve(kBufferSize); }

void TextWriter::WriteLine(std::string_view line) {
  // The buffer stays within its block: a line that does not fit sends what
  // is there first.
  if (buffer_.size() + line.size() + 2 > kBufferSize) Flush();
  buffer_ += line;
  buffer_ += "\r\n";
}

void TextWriter::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  buffer_ += bytes;
}

void TextWriter::Flush() {
  file_.WriteExactly(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void TextWriter::Sync() {
  Flush();
  file_.Sync();
}

void TextWriter::Close() {
  Flush();
  file_.Close();
}

}  // namespace keldrix
