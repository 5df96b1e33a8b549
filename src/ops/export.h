// The export (MAKE): every record of FILES.RA written as one line of the
// listing, with a row for each line the import would refuse as it stands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/area_record.h"
#include "formats/listing_file.h"
#include "formats/listing_layout.h"
#include "ops/board.h"
#include "ops/options.h"

namespace keldrix {

class Export {
 public:
  Export(Board& board, const Options& options) : board_(board), options_(options) {}

  // Writes the listing of the options from FILES.RA, keeps the listing it
  // replaces as <name>.BAK, and shows what the import would refuse.
  void WriteListing();

 private:
  // The header line and the line of every record FILES.RA holds.
  void WriteLines(ListingWriter& listing);
  void WriteRecordLine(ListingWriter& listing);
  ListingEncoding Encoding() const;

  Board& board_;
  const Options& options_;
  // The record just read from FILES.RA.
  AreaRecord record_;
  // The records read, counted from 1.
  uint16_t position_ = 0;
  // The lines written, and the number of the last one.
  uint16_t area_count_ = 0;
  uint16_t previous_number_ = 0;
  std::vector<std::string> warnings_;
  // Each area line is built in this one buffer.
  LineBuilder line_;
};

}  // namespace keldrix
