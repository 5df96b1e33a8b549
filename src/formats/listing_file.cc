#include "formats/listing_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "formats/area_record.h"
#include "formats/listing_layout.h"
#include "util/stop.h"
#include "util/text.h"
#include "util/utf8.h"

namespace keldrix {
namespace {

constexpr size_t kReadBlockSize = 128 * 1024;
// The most room taken at once for a listing as long as its file says: a
// longer one (lines of up to 4096 bytes) grows as it is read.
constexpr uint64_t kMaxListingRoom = uint64_t{64} << 20;
constexpr char32_t kCtrlZ = 0x1A;
// An area line holds at least the columns before FilePath.
constexpr size_t kShortestAreaLine = kFilePathColumn - 1;

[[noreturn]] void RefuseLongLine(size_t line_number) {
  FatalError("the supplied file is incorrect and unusable!",
             FaultDetail(line_number,
                         {{},
                          "more than " + LongToStr(static_cast<int32_t>(kMaxListingLineBytes)) +
                              " bytes without a line end, no listing line is so long"}));
}

// The header line and one line for each of the areas 1 to 52999: a file of
// more lines is no listing (a pipe that hands over lines without end).
constexpr size_t kMaxListingLines = kMaxAreaNumber + 1;

[[noreturn]] void RefuseManyLines(size_t line_number) {
  FatalError(
      "the supplied file is incorrect and unusable!",
      FaultDetail(line_number,
                  {{},
                   "a listing holds at most " + LongToStr(static_cast<int32_t>(kMaxListingLines)) +
                       " lines, its header and one for each of the areas 1 to " +
                       LongToStr(static_cast<int32_t>(kMaxAreaNumber))}));
}

// Reads a listing file up to its end or its first Ctrl-Z, and refuses it as
// soon as a line grows beyond kMaxListingLineBytes or a line starts beyond
// kMaxListingLines, so that its size is bounded. The units are bytes, or
// the two-byte units of a file that begins with a UTF-16 mark.
class BoundedRead {
 public:
  explicit BoundedRead(File& file) : file_(file) {
    // Room for the whole file and the read that finds its end, so that the
    // text is not copied as it grows.
    bytes_.reserve(static_cast<size_t>(std::min(file.LengthHint(), kMaxListingRoom)) + 1);
  }

  std::string Take() {
    for (;;) {
      // Into the room taken, a block at most; more room only once it is
      // full (a file that grew, or a pipe).
      size_t had = bytes_.size();
      size_t block = std::min(bytes_.capacity() - had, kReadBlockSize);
      if (block == 0) block = kReadBlockSize;
      bytes_.resize(had + block);
      size_t count = file_.ReadSome(bytes_.data() + had, block);
      bytes_.resize(had + count);
      if (unit_ == 0 && (bytes_.size() >= 2 || count == 0)) {
        order_ = Utf16OrderOf(bytes_);
        unit_ = order_ == Utf16Order::kNone ? 1 : 2;
      }
      if (unit_ != 0 && Scan()) break;
      if (count == 0) break;
    }
    if (cut_ != std::string::npos) {
      LookBehindCtrlZ();
      bytes_.resize(cut_);
    }
    return std::move(bytes_);
  }

  // The line of the Ctrl-Z that ends the text, and of the first area line
  // behind it; 0 when the text ends elsewhere or no area line follows.
  size_t ctrl_z_line() const { return ctrl_z_line_; }
  size_t area_line_behind() const { return area_line_behind_; }

 private:
  char32_t UnitAt(size_t at) const {
    auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(bytes_[i])); };
    if (unit_ == 1) return byte(at);
    return order_ == Utf16Order::kBigEndian ? byte(at) << 8 | byte(at + 1)
                                            : byte(at + 1) << 8 | byte(at);
  }

  // Scans the units read since the last scan; true at a Ctrl-Z, where the
  // text is cut.
  bool Scan() {
    if (unit_ == 1) return ScanBytes();
    for (; scanned_ + unit_ <= bytes_.size(); scanned_ += unit_) {
      char32_t c = UnitAt(scanned_);
      if (c == '\r' || c == '\n') {
        EndLine(c);
        continue;
      }
      if (c == kCtrlZ) {
        cut_ = scanned_;
        return true;
      }
      after_cr_ = false;
      if (run_ == 0) StartLine();
      run_ += unit_;
      if (run_ > kMaxListingLineBytes) RefuseLongLine(line_);
    }
    return false;
  }

  // Scan for a file of bytes, which most listings are: the bytes between
  // two line ends are passed as one run.
  bool ScanBytes() {
    const char* bytes = bytes_.data();
    // The text ends at its first Ctrl-Z.
    const char* cut = FindByte(bytes + scanned_, bytes + bytes_.size(), '\x1A');
    size_t end = cut != nullptr ? static_cast<size_t>(cut - bytes) : bytes_.size();
    while (scanned_ < end) {
      size_t line_end = LineEnd(bytes, scanned_, end);
      if (line_end > scanned_) {
        after_cr_ = false;
        if (run_ == 0) StartLine();
        run_ += line_end - scanned_;
        if (run_ > kMaxListingLineBytes) RefuseLongLine(line_);
        scanned_ = line_end;
      }
      if (scanned_ < end) EndLine(bytes[scanned_++]);
    }
    if (cut == nullptr) return false;
    cut_ = scanned_;
    return true;
  }

  // Looks on behind the Ctrl-Z for a line laid out as an area line: an area
  // the sysop meant (listings joined with COPY A+B), which the import would
  // drop. What is looked at is let go block by block, and no more than
  // kMaxListingRoom of it, so a pipe that goes on for ever is let go too.
  void LookBehindCtrlZ() {
    ctrl_z_line_ = line_;
    size_t line = line_;
    std::string start;  // the first columns of the line looked at
    bool after_cr = false;
    uint64_t looked = 0;
    size_t at = cut_ + unit_;
    for (;;) {
      for (; at + unit_ <= bytes_.size(); at += unit_) {
        char32_t c = UnitAt(at);
        if (c != '\r' && c != '\n') {
          after_cr = false;
          if (start.size() < kShortestAreaLine) start += static_cast<char>(c);
          continue;
        }
        if (IsAreaLine(start)) {
          area_line_behind_ = line;
          return;
        }
        if (c == '\r' || !after_cr) ++line;
        after_cr = c == '\r';
        start.clear();
      }
      looked += at - cut_ - unit_;
      bytes_.erase(cut_ + unit_, at - cut_ - unit_);
      at = cut_ + unit_;
      if (looked > kMaxListingRoom) return;
      size_t had = bytes_.size();
      bytes_.resize(had + kReadBlockSize);
      size_t count = file_.ReadSome(bytes_.data() + had, kReadBlockSize);
      bytes_.resize(had + count);
      if (count == 0) break;
    }
    if (IsAreaLine(start)) area_line_behind_ = line;
  }

  // A line that reaches the FilePath column, with a number or blanks in A#,
  // a blank after it and more than blanks.
  static bool IsAreaLine(std::string_view start) {
    if (start.size() < kShortestAreaLine) return false;
    size_t after_number = kAreaNumCol.last;
    return start[after_number] == ' ' && start.find_first_not_of(' ') != std::string_view::npos &&
           FieldNumber(start, kAreaNumCol.first, kAreaNumCol.width()).has_value();
  }

  static const char* FindByte(const char* from, const char* to, char c) {
    return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(to - from)));
  }

  // Where the first CR or LF from `from` on stands, `end` for none.
  static size_t LineEnd(const char* bytes, size_t from, size_t end) {
    const char* lf = FindByte(bytes + from, bytes + end, '\n');
    const char* stop = lf != nullptr ? lf : bytes + end;
    const char* cr = FindByte(bytes + from, stop, '\r');
    return static_cast<size_t>((cr != nullptr ? cr : stop) - bytes);
  }

  // A CR, an LF, or the LF of a CR LF pair, which ends no second line.
  void EndLine(char32_t c) {
    if (c == '\r' || !after_cr_) {
      if (run_ == 0) StartLine();
      ++line_;
    }
    after_cr_ = c == '\r';
    run_ = 0;
  }

  // The first unit of a line, its end included for an empty line.
  void StartLine() const {
    if (line_ > kMaxListingLines) RefuseManyLines(line_);
  }

  File& file_;
  std::string bytes_;
  size_t unit_ = 0;
  Utf16Order order_ = Utf16Order::kNone;
  size_t scanned_ = 0;
  size_t run_ = 0;
  size_t line_ = 1;
  bool after_cr_ = false;
  // Where the Ctrl-Z stands that ends the text, npos for none.
  size_t cut_ = std::string::npos;
  size_t ctrl_z_line_ = 0;
  size_t area_line_behind_ = 0;
};

// The column of the end of the text: one past the characters of its last line.
size_t EndColumn(std::string_view text, bool utf8) {
  size_t last_end = text.find_last_of("\r\n");
  std::string_view last = last_end == std::string_view::npos ? text : text.substr(last_end + 1);
  return (utf8 ? Utf8Length(last) : last.size()) + 1;
}

}  // namespace

ListingReader::ListingReader(File file) {
  BoundedRead read(file);
  text_ = read.Take();
  file.Close();
  encoding_ = DetectListingEncoding(text_);
  if (encoding_.utf16 != Utf16Order::kNone) {
    std::string utf8;
    DecodeUtf16(std::string_view(text_).substr(2), encoding_.utf16, &utf8);
    text_ = std::move(utf8);
  } else if (encoding_.byte_order_mark) {
    text_.erase(0, kByteOrderMark.size());
  }
  if (read.area_line_behind() != 0) {
    ctrl_z_line_ = read.ctrl_z_line();
    ctrl_z_column_ = EndColumn(text_, encoding_.utf8);
    area_line_behind_ = read.area_line_behind();
  }
  if (!encoding_.utf8) {
    RefuseUtf16WithoutMark(text_);
    RefuseTextOfAnotherCodePage(text_);
    header_ = NextLine(kMaxStringLength);
    return;
  }
  if (encoding_.byte_order_mark && encoding_.utf16 == Utf16Order::kNone) {
    RefuseCp437BehindUtf8Mark(text_);
  }
  RefuseMisreadCp437(text_);
  std::string_view header = NextLine(kMaxUtf8LineBytes);
  header_ = header.substr(0, Utf8PrefixLength(header, kMaxStringLength));
}

std::string_view ListingReader::NextLine(size_t max_length) {
  std::string_view rest = std::string_view(text_).substr(next_);
  // The first CR or LF: an LF is searched first, then a CR before it.
  size_t end = rest.find('\n');
  size_t cr = rest.substr(0, end).find('\r');
  if (cr != std::string_view::npos) end = cr;
  if (end == std::string_view::npos) end = rest.size();
  std::string_view line = rest.substr(0, end);
  next_ += end;
  previous_end_ = line_end_;
  line_end_ = LineEnd::kNone;
  if (next_ < text_.size()) {
    line_end_ = text_[next_++] == '\r' ? LineEnd::kCr : LineEnd::kLf;
    if (line_end_ == LineEnd::kCr && next_ < text_.size() && text_[next_] == '\n') {
      ++next_;
      line_end_ = LineEnd::kCrLf;
    }
  }
  return line.substr(0, max_length);
}

void ListingReader::RefuseTurnedLineEnd() const {
  std::string_view ends;
  if (previous_end_ == LineEnd::kLf && line_end_ == LineEnd::kCr) {
    ends = "LF CR (0x0A 0x0D)";
  } else if (previous_end_ == LineEnd::kCr && line_end_ == LineEnd::kCrLf) {
    ends = "CR CR LF (0x0D 0x0D 0x0A)";
  } else {
    return;
  }
  std::string before = LongToStr(static_cast<int32_t>(line_number_ - 1));
  std::string what = "the line is empty, line " + before + " ends in " + std::string(ends) +
                     " instead of CR LF: save the listing with CR LF line ends";
  FatalError(std::string(kUnusableListingMessage), FaultDetail(line_number_, {{}, what}));
}

const std::string& ListingReader::ReadLine() {
  ++line_number_;
  cut_ = {};
  std::string_view whole = NextLine(kMaxListingLineBytes);
  if (!encoding_.utf8) {
    as_read_ = whole.substr(0, kMaxStringLength);
    if (as_read_.empty()) RefuseTurnedLineEnd();
    if (whole.size() > kMaxStringLength) cut_ = {whole.size(), whole.find_last_not_of(' ') + 1};
    return as_read_;
  }
  as_read_ = whole.substr(0, kMaxUtf8LineBytes);
  if (as_read_.empty()) RefuseTurnedLineEnd();
  DecodeUtf8Line(as_read_, line_number_, &line_);
  if (line_.size() == kMaxStringLength) {
    as_read_.resize(Utf8PrefixLength(as_read_, kMaxStringLength));
    size_t columns = Utf8Length(whole);
    if (columns > kMaxStringLength) {
      cut_ = {columns, Utf8Length(whole.substr(0, whole.find_last_not_of(' ') + 1))};
    }
  }
  return line_;
}

void ListingReader::RefuseAreaLineBehindCtrlZ() const {
  if (area_line_behind_ == 0) return;
  std::string column = LongToStr(static_cast<int32_t>(ctrl_z_column_));
  FatalError(std::string(kUnusableListingMessage),
             FaultDetail(ctrl_z_line_, {{},
                                        "a Ctrl-Z (0x1A) at column " + column +
                                            " ends the listing, area lines follow it"}));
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
  return Utf8Length(std::string_view(as_read_).substr(0, tab)) + 1;
}

ListingWriter::ListingWriter(File file, ListingEncoding encoding)
    : text_(std::move(file)), encoding_(encoding) {}

void ListingWriter::WriteBytes(std::string_view bytes) {
  if (encoding_.utf16 != Utf16Order::kNone) {
    // The mark and the line end are UTF-16 too.
    utf16_.clear();
    if (first_line_) AppendUtf16(kByteOrderMark, encoding_.utf16, &utf16_);
    AppendUtf16(bytes, encoding_.utf16, &utf16_);
    AppendUtf16("\r\n", encoding_.utf16, &utf16_);
    text_.Write(utf16_);
  } else if (first_line_ && encoding_.byte_order_mark) {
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
