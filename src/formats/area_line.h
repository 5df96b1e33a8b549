// One area of the listing as a line of text: building the area line and the
// UNUSED line from the record buffer, and checking and decoding a line back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/area_record.h"
#include "formats/listing_layout.h"

namespace keldrix {

// The ArcName of archivers 1 to 10 of CONFIG.RA, index 0 holding archiver 1.
using Archivers = std::array<std::string, 10>;

// The area line of a record; with `de_flag` the flag columns carry NotFlags.
std::string BuildAreaLine(const AreaRecord& record, const Archivers& archivers, bool de_flag);
// The same built in `line`, whose buffer holds it until the next line.
std::string_view BuildAreaLine(const AreaRecord& record, const Archivers& archivers, bool de_flag,
                               LineBuilder& line);
// The line of an unused area, numbered `number`, with RaPath in its FilePath columns.
std::string BuildUnusedLine(uint16_t number, std::string_view ra_path);

// Whether columns 6 to 45 hold the UNUSED text.
bool IsUnusedLine(std::string_view line);

// The A# column of an area line.
constexpr NumberColumn kAreaNumColumn = {kAreaNumCol.label, kAreaNumCol.first, kAreaNumCol.width(),
                                         kMaxWord};

// The A# column as the sysop typed it, without the blanks around it.
std::string_view TypedAreaNumber(std::string_view line);

// Whether the line is the line of an area: a number typed in its A# column,
// and the UNUSED text or the layout an area line must have. A header line,
// edited or not, is none.
bool IsAreaOrUnusedLine(std::string_view line);

// "5 is not above 7, the number of the line before": why a line's number
// cannot follow the line before it.
std::string NotAscendingText(uint16_t number, uint16_t previous);

// What in the area line of a record the import would refuse, column by
// column: a value too wide for its columns, or a byte that breaks the line
// (CR, LF, Ctrl-Z, tab, NUL; in a UTF-8 listing, which writes the first four as
// glyphs, only NUL). The flags are bytes and always fit. The A# column is
// the export's, which knows the number it writes; empty when the line imports.
std::vector<LineFault> AreaLineFaults(const AreaRecord& record, const Archivers& archivers,
                                      bool utf8_listing = false);

// Why a listing line is refused, made only for a line at fault: the first
// row of the refusal, and for its detail row the line, the columns and
// what was found there.
struct AreaLineFault {
  std::string message;
  // 0 when not known.
  size_t line_number = 0;
  // The label of the field at fault and its columns; without a label,
  // `column` alone (a separator, a NUL byte), or 0 when the fault belongs
  // to no one column.
  std::string_view label;
  size_t column = 0;
  size_t width = 0;
  std::string what;
  // A line whose A# is blank: USE names the number it could take.
  bool blank_area_number = false;

  // "line 7, G# (columns 48-49): 'x ' is no number".
  std::string Detail() const;
  // Ends the run through FatalError with the message and the detail row.
  [[noreturn]] void Stop() const;
};

// Every separator column must hold a blank, no byte may be NUL, and column
// 226 must not exist; otherwise the fault names the area, and says where and
// what, on line `line_number` when known, of the line as `cut` tells it.
std::optional<AreaLineFault> AreaLineLayoutFault(std::string_view line,
                                                 std::string_view area_num_text,
                                                 size_t line_number = 0, CutLine cut = {});
// The same, ending the run through FatalError.
void CheckAreaLineLayout(std::string_view line, std::string_view area_num_text,
                         size_t line_number = 0, CutLine cut = {});

struct DecodeOptions {
  bool de_flag = false;
  // Names are upper-cased with A, I and O turned into 0x92, i and 0.
  bool conversion_mode = false;
  const Archivers* archivers = nullptr;
  // The line's number in the listing, for the detail row of a refusal; 0 when not known.
  size_t line_number = 0;
  // The column of the line's first tab as the listing file holds it
  // (ListingReader::TabColumn), 0 for none.
  size_t tab_column = 0;
  // The line as the listing file holds it, where it was cut (ListingReader::Cut).
  CutLine cut;
  // The number on the line before, 0 before the first line.
  uint16_t previous_area = 0;
};

// A line of blanks alone, which an editor shows as an empty line: refused
// as one by USE, and by RENUM, which would take it for a new area numbered
// by its place. Nothing for any other line.
std::optional<AreaLineFault> BlankLineFault(std::string_view line, size_t line_number);

// An area line as its check decoded it, kept for the import.
struct DecodedAreaLine {
  // The number in its A# column.
  uint16_t area = 0;
  bool unused = false;
  // The listing's fields over zero bytes; FilePath stays empty here.
  AreaRecord fields;

  // The FilePath text, upper-cased, without trailing blanks and one trailing "\".
  std::string_view path() const { return std::string_view(path_text.data(), path_size); }
  std::array<char, area::kStringCapacity> path_text{};
  uint8_t path_size = 0;
};

// Decodes every field but A# of a line whose layout has passed, in column
// order, into `decoded`: a field that is no number or does not fit its
// field, an unknown archiver, then a tab at `options.tab_column`, is
// answered as the fault of area `area_num_text`.
std::optional<AreaLineFault> DecodeAreaFields(std::string_view line, const DecodeOptions& options,
                                              std::string_view area_num_text,
                                              DecodedAreaLine* decoded);

// A line of USE's listing, decoded, or the first fault in the order the
// import refuses them: a blank A#, an A# that is no number or no area of
// 1-52999, the number of the line before, the layout (not of an UNUSED
// line), a number below the line before, then the fields. Reads nothing
// but `line` and `options`, changes neither and throws nothing.
struct ParsedAreaLine {
  DecodedAreaLine line;
  std::optional<AreaLineFault> fault;
};
ParsedAreaLine ParseAreaLine(std::string_view line, const DecodeOptions& options);
// A line of RENUM's listing, which numbers its lines by their place: its A#
// read already as `number` (0 when blank), the layout (not of an UNUSED
// line), then the fields, with no test against the line before. Reads
// nothing but its arguments and throws nothing.
ParsedAreaLine ParseRenumberedLine(std::string_view line, const DecodeOptions& options,
                                   uint16_t number);

// Decodes every field but FilePath into the record, in column order; the
// bytes no column carries keep what the record held, and so do bits 1 to 7
// of AllGroups. Returns the FilePath text, upper-cased, without trailing
// blanks and one trailing "\". A field that is no number or does not fit its
// field, or an unknown archiver, ends the run through FatalError.
std::string DecodeAreaLine(std::string_view line, AreaRecord& record, const DecodeOptions& options,
                           std::string_view area_num_text);

// Lays the listing's fields of `fields`, a record a line was decoded into,
// over `record`: every byte and bit no column carries keeps what `record`
// held, as if the line had been decoded over it.
void LayListingFields(const AreaRecord& fields, AreaRecord& record, bool de_flag);

// Stores the FilePath of a decoded line: the path with a "\" appended when it fits.
void StoreFilePath(AreaRecord& record, std::string_view path);

}  // namespace keldrix
