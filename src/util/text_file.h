// Text files as the listing uses them: lines end at CR, CR LF or LF, a
// Ctrl-Z ends the file, a line is cut to 255 bytes unless the reader takes
// more; lines are written with CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/file.h"
#include "util/text.h"

namespace keldrix {

class TextReader {
 public:
  explicit TextReader(File file);

  // True at the physical end of the file or at a Ctrl-Z.
  bool AtEnd();
  // The next line without its line end, cut to `max_length` bytes; the
  // rest of a longer line is skipped.
  std::string ReadLine(size_t max_length = kMaxStringLength);
  void Close() { file_.Close(); }

 private:
  // The next byte without taking it; -1 at the physical end.
  int Peek();

  File file_;
  std::vector<uint8_t> buffer_;
  size_t next_ = 0;
  size_t filled_ = 0;
};

class TextWriter {
 public:
  explicit TextWriter(File file);

  void WriteLine(std::string_view line);
  // Writes bytes as they are, line ends included.
  void Write(std::string_view bytes);
  // Writes what is buffered and makes the file durable.
  void Sync();
  // Writes what is buffered and closes the file.
  void Close();

 private:
  void Flush();

  File file_;
  std::string buffer_;
};

}  // namespace keldrix
