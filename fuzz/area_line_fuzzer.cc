// Decodes arbitrary text as a listing line over a record full of a pattern:
// the decoder must never crash, read outside the line or change a byte no
// column carries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/area_line.h"
#include "formats/area_record.h"
#include "formats/listing_layout.h"
#include "util/stop.h"
#include "util/text.h"

namespace {

const keldrix::Archivers kArchivers = {"ZIP", "ARJ", "LZH", "RAR", "ARC",
                                       "PAK", "ZOO", "SQZ", "HA",  ""};

bool IsCarried(size_t offset, bool de_flag) {
  using namespace keldrix;
  if ((offset >= 2 && offset <= 3) || (offset >= 91 && offset <= 106) || offset >= 155) return true;
  for (size_t security : {area::kUploadSec, area::kDownloadSec, area::kListSec}) {
    size_t other = security + (de_flag ? area::kFlags : area::kNotFlags);
    if (offset >= other && offset < other + 4) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool de_flag = data[0] & 1;
  std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  if (line.size() > keldrix::kMaxStringLength) line.resize(keldrix::kMaxStringLength);
  keldrix::AreaRecord record;
  for (size_t i = 0; i < record.bytes.size(); ++i) record.bytes[i] = static_cast<uint8_t>(i * 7);
  keldrix::AreaRecord before = record;
  keldrix::DecodeOptions options;
  options.de_flag = de_flag;
  options.conversion_mode = data[0] & 2;
  options.archivers = &kArchivers;
  try {
    keldrix::CheckAreaLineLayout(line, "1");
    std::string path = keldrix::DecodeAreaLine(line, record, options, "1");
    keldrix::StoreFilePath(record, path);
  } catch (const keldrix::FatalStop&) {
  }
  for (size_t i = 0; i < record.bytes.size(); ++i) {
    if (IsCarried(i, de_flag) && record.bytes[i] != before.bytes[i]) __builtin_trap();
  }
  if (line.size() > keldrix::kMaxStringLength) __builtin_trap();
  // The parse of USE throws nothing; a line it takes has a path of one
  // String[40] and an area of 1-52999.
  options.previous_area = static_cast<uint16_t>(size);
  keldrix::ParsedAreaLine parsed = keldrix::ParseAreaLine(line, options);
  if (!parsed.fault && (parsed.line.path().size() > keldrix::area::kStringCapacity ||
                        !keldrix::IsAreaNumber(parsed.line.area))) {
    __builtin_trap();
  }
  return 0;
}
