#include "formats/listing_file.h"

#include <utility>

#include "util/text.h"
#include "util/utf8.h"

namespace keldrix {

ListingReader::ListingReader(File file) : text_(std::move(file)) {
  constexpr size_t kMaxHeaderBytes = kByteOrderMark.size() + kMaxUtf8LineBytes;
  std::string first_line = text_.ReadLine(kMaxHeaderBytes);
  encoding_ = DetectListingEncoding(first_line, first_line.size() == kMaxHeaderBytes);
  if (!encoding_.utf8) {
    header_ = first_line.substr(0, kMaxStringLength);
    return;
  }
  std::string_view header = first_line;
  if (encoding_.byte_order_mark) header.remove_prefix(kByteOrderMark.size());
  header_ = header.substr(0, Utf8PrefixLength(header, kMaxStringLength));
}

const std::string& ListingReader::ReadLine() {
  ++line_number_;
  if (!encoding_.utf8) {
    as_read_ = text_.ReadLine();
    return as_read_;
  }
  as_read_ = text_.ReadLine(kMaxUtf8LineBytes);
  DecodeUtf8Line(as_read_, line_number_, &line_);
  if (line_.size() == kMaxStringLength) {
    as_read_.resize(Utf8PrefixLength(as_read_, kMaxStringLength));
  }
  return line_;
}

std::string ListingReader::AsReadWith(std::string_view edited) const {
  if (!encoding_.utf8) return std::string(edited);
  std::string line;
  size_t at = 0;  // where the character of column i + 1 starts in as_read_
  for (size_t i = 0; i < edited.size(); ++i) {
    size_t next = at;
    if (next < as_read_.size()) next += DecodeUtf8Char(as_read_, next).length;
    if (i < line_.size() && edited[i] == line_[i]) {
      line.append(as_read_, at, next - at);
    } else {
      AppendUtf8Line(edited.substr(i, 1), &line);
    }
    at = next;
  }
  return line;
}

size_t ListingReader::TabColumn() const {
  size_t tab = as_read_.find('\t');
  if (tab == std::string::npos) return 0;
  if (!encoding_.utf8) return tab + 1;
  size_t column = 1;
  for (size_t i = 0; i < tab; ++i) column += (static_cast<uint8_t>(as_read_[i]) & 0xC0) != 0x80;
  return column;
}

ListingWriter::ListingWriter(File file, ListingEncoding encoding)
    : text_(std::move(file)), encoding_(encoding) {}

void ListingWriter::WriteBytes(std::string_view bytes) {
  if (first_line_ && encoding_.byte_order_mark) {
    text_.WriteLine(std::string(kByteOrderMark) + std::string(bytes));
  } else {
    text_.WriteLine(bytes);
  }
  first_line_ = false;
}

void ListingWriter::WriteLine(std::string_view line) {
  if (!encoding_.utf8) return WriteBytes(line);
  utf8_.clear();
  AppendUtf8Line(line, &utf8_);
  WriteBytes(utf8_);
}

void ListingWriter::WriteAsRead(std::string_view line) { WriteBytes(line); }

}  // namespace keldrix
