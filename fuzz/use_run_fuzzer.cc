// A whole USE /B run on a board whose FILES.RA and listing come from the
// fuzzer: it must end with exit code 0 and the new files, or with a message
// or an I/O error line and FILES.RA and FILES.RDX as they were.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/config_record.h"
#include "shell/run.h"
#include "support/memory_file_system.h"
#include "support/screen_console.h"

namespace {

std::string ConfigRecordBytes() {
  std::string bytes(keldrix::ConfigRecord::kSize, '\0');
  auto put = [&bytes](size_t offset, std::string_view text) {
    bytes[offset] = static_cast<char>(text.size());
    bytes.replace(offset + 1, text.size(), text);
  };
  put(keldrix::ConfigRecord::kFileBasePath, "C:\\RA\\FDB\\");
  const char* names[] = {"ZIP", "ARJ", "LZH", "RAR", "", "PAK", "ZOO", "SQZ", "HA", "ARC"};
  for (size_t i = 1; i <= 10; ++i) {
    put(keldrix::ConfigRecord::kArchivers + keldrix::ConfigRecord::kArchiverStride * i,
        names[i - 1]);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first two bytes give the length of FILES.RA; the rest is the listing.
  if (size < 2) return 0;
  size_t store_size = (data[0] | (data[1] << 8)) % 4096;
  if (store_size > size - 2) store_size = size - 2;
  std::string store(reinterpret_cast<const char*>(data + 2), store_size);
  std::string listing(reinterpret_cast<const char*>(data + 2 + store_size), size - 2 - store_size);

  keldrix::MemoryFileSystem fs;
  fs.AddDirectory("C:\\RA\\FDB\\HDR");
  fs.AddDirectory("C:\\RA\\FDB\\IDX");
  fs.AddDirectory("C:\\RA\\FDB\\TXT");
  fs.AddFile("C:\\RA\\CONFIG.RA", ConfigRecordBytes());
  fs.AddFile("C:\\RA\\FILES.RA", store);
  fs.AddFile("C:\\RA\\FILES.RDX", "\x01");
  fs.AddFile("C:\\LIST.TXT", listing);
  int exit_code = 0;
  {
    keldrix::ScreenConsole console;
    keldrix::Run run(console, fs, {{"RA", "C:\\RA"}}, {"USE", "C:\\LIST.TXT", "/B"});
    exit_code = keldrix::RunProgram(run);
  }
  // Every file the run opened is closed once the run is over.
  if (fs.OpenFileCount() != 0) __builtin_trap();
  if (exit_code == 0) {
    std::string rdx = fs.Content("C:\\RA\\FILES.RDX").value_or("");
    std::string ra = fs.Content("C:\\RA\\FILES.RA").value_or("");
    if (rdx.size() * 84 != ra.size()) __builtin_trap();
  } else {
    if (fs.Content("C:\\RA\\FILES.RA") != store) __builtin_trap();
    if (fs.Content("C:\\RA\\FILES.RDX") != "\x01") __builtin_trap();
  }
  return 0;
}
