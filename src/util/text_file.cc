#include "util/text_file.h"

#include <utility>

#include "util/text.h"

namespace keldrix {
namespace {

constexpr size_t kBufferSize = 65536;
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

std::string TextReader::ReadLine() {
  std::string line;
  for (;;) {
    int c = Peek();
    if (c == -1 || c == kCtrlZ) return line;
    ++next_;
    if (c == '\n') return line;
    if (c == '\r') {
      if (Peek() == '\n') ++next_;
      return line;
    }
    if (line.size() < kMaxStringLength) line += static_cast<char>(c);
  }
}

TextWriter::TextWriter(File file) : file_(std::move(file)) {}

void TextWriter::WriteLine(std::string_view line) {
  buffer_ += line;
  buffer_ += "\r\n";
  if (buffer_.size() >= kBufferSize) Flush();
}

void TextWriter::Flush() {
  file_.WriteExactly(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void TextWriter::Close() {
  Flush();
  file_.Close();
}

}  // namespace keldrix
