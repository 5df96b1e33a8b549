// The listing file read whole and written line by line in its own encoding,
// while everything else sees its lines as code page 437 of at most 255
// characters; a line can also be copied as it stands, so that RENUM changes
// nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/listing_encoding.h"
#include "formats/listing_layout.h"
#include "util/file.h"
#include "util/text_file.h"

namespace keldrix {

// The longest line a listing file may hold, in bytes without its line end:
// far beyond the longest line of any listing.
constexpr size_t kMaxListingLineBytes = 4096;

class ListingReader {
 public:
  // Reads the listing up to its end or its Ctrl-Z and tells its encoding
  // from its content. A line longer than kMaxListingLineBytes ends the run
  // through FatalError at once, naming the line: a device or pipe that never
  // ends a line is not read on.
  explicit ListingReader(File file);

  ListingEncoding encoding() const { return encoding_; }
  // The header line as it stands in the file (in UTF-8 for a UTF-16
  // listing), without a byte-order mark, cut to 255 characters.
  const std::string& header() const { return header_; }

  // True at the physical end of the file or at a Ctrl-Z.
  bool AtEnd() const { return next_ >= text_.size(); }
  // The next line in code page 437, cut to 255 characters. A line of a UTF-8
  // listing that holds what code page 437 lacks, or bytes that are no UTF-8,
  // ends the run through FatalError; so does an empty line that stands
  // between the two halves of a line end an editor turned about (LF CR, CR
  // CR LF), naming what ends the line before it.
  const std::string& ReadLine();
  // The line last read as it stands in the file, cut to 255 characters, but
  // with `edited` (that line as ReadLine gave it, changed in some columns)
  // in every column where the two differ, in the listing's encoding: a
  // change to some columns leaves the bytes of all others as they were.
  std::string AsReadWith(std::string_view edited) const;
  // The column of the first tab byte of the line last read as it stands in
  // the file, 0 for none. The glyph of 0x09 in a UTF-8 listing reads as a
  // tab but is none.
  size_t TabColumn() const;
  // What the file holds of the line last read where ReadLine cut it to 255
  // characters (two lines joined); zero where it gave the whole line.
  CutLine Cut() const { return cut_; }
  // Ends the run through FatalError when a line laid out as an area line
  // stands behind the Ctrl-Z that ended the listing: an area the sysop
  // meant, which a run that writes would drop. Called once the lines before
  // the Ctrl-Z have passed their tests.
  void RefuseAreaLineBehindCtrlZ() const;
  // Lets go of the text read.
  void Close() { std::string().swap(text_); }

 private:
  // What ends a line of the text.
  enum class LineEnd : uint8_t { kNone, kCr, kLf, kCrLf };

  // The next line of the text, without its line end, cut to `max_length` bytes.
  std::string_view NextLine(size_t max_length);
  // Refuses the empty line last read where it stands between the halves of
  // a line end turned about: every line of such a listing has an empty one
  // behind it, which an editor does not show.
  void RefuseTurnedLineEnd() const;

  // The listing's text up to its Ctrl-Z, without a byte-order mark; the text
  // of a UTF-16 listing in UTF-8.
  std::string text_;
  size_t next_ = 0;
  ListingEncoding encoding_;
  std::string header_;
  size_t line_number_ = 1;
  // What ended the line last read, and the line before it.
  LineEnd line_end_ = LineEnd::kNone;
  LineEnd previous_end_ = LineEnd::kNone;
  // Where the Ctrl-Z stands and the first area line behind it, 0 for none.
  size_t ctrl_z_line_ = 0;
  size_t ctrl_z_column_ = 0;
  size_t area_line_behind_ = 0;
  std::string as_read_;
  CutLine cut_;
  // The line last read of a UTF-8 listing, decoded.
  std::string line_;
};

class ListingWriter {
 public:
  // A UTF-8 listing with a byte-order mark gets it before its first line.
  ListingWriter(File file, ListingEncoding encoding);

  // Writes a line of code page 437 in the listing's encoding.
  void WriteLine(std::string_view line);
  // Writes a line as it stands in a listing of the same encoding, as
  // ListingReader::header and AsReadWith give it.
  void WriteAsRead(std::string_view line);
  // Writes what is buffered and makes the file durable.
  void Sync() { text_.Sync(); }
  void Close() { text_.Close(); }

 private:
  // The bytes of the line with the byte-order mark before the first line.
  void WriteBytes(std::string_view bytes);

  TextWriter text_;
  ListingEncoding encoding_;
  bool first_line_ = true;
  std::string utf8_;
  std::string utf16_;
};

}  // namespace keldrix
