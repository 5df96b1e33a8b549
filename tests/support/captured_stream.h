// A C stream standing in for standard output, on every system: a temporary
// file whose flushed bytes can be read back at any time by name.
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace keldrix::testing {

class CapturedStream {
 public:
  CapturedStream() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("keldrix-stream-" + std::to_string(random()) + "-" + std::to_string(++counter));
    file_ = std::fopen(path_.string().c_str(), "wb");
    // A buffer larger than any test writes: the bytes reach the file only
    // when the code under test flushes them (or the stream is closed).
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  }
  ~CapturedStream() {
    if (file_ != nullptr) std::fclose(file_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  std::FILE* file() { return file_; }
  // What has been flushed so far.
  std::string Flushed() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Everything written, flushed or not.
  std::string Closed() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    return Flushed();
  }

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

}  // namespace keldrix::testing
