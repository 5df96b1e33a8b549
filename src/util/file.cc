#include "util/file.h"

#include <utility>

#include "util/stop.h"

namespace keldrix {

File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fs_ != nullptr) fs_->Close(id_);
    fs_ = std::exchange(other.fs_, nullptr);
    id_ = std::exchange(other.id_, -1);
    name_ = std::move(other.name_);
    position_ = other.position_;
  }
  return *this;
}

File::~File() {
  if (fs_ != nullptr) fs_->Close(id_);
}

File File::Open(FileSystem& fs, std::string_view name, OpenMode mode) {
  File file;
  int error = TryOpen(fs, name, mode, &file);
  if (error != kDosOk)
    StopOnIoError(error,
                  mode == OpenMode::kReadWrite || mode == OpenMode::kReadOnly ? "open" : "create",
                  name);
  return file;
}

int File::TryOpen(FileSystem& fs, std::string_view name, OpenMode mode, File* file) {
  FileId id = -1;
  int error = fs.Open(name, mode, &id);
  if (error != kDosOk) return error;
  File opened;
  opened.fs_ = &fs;
  opened.id_ = id;
  opened.name_ = std::string(name);
  *file = std::move(opened);
  return kDosOk;
}

void File::Stop(int code, std::string_view operation) const {
  StopOnIoError(code, operation, name_);
}

size_t File::ReadSome(void* data, size_t size) {
  if (fs_ == nullptr) StopOnIoError(kDosFileNotOpen, "read", name_);
  size_t count = 0;
  int error = fs_->Read(id_, data, size, &count);
  if (error != kDosOk) Stop(error, "read");
  position_ += count;
  return count;
}

void File::ReadExactly(void* data, size_t size) {
  if (ReadSome(data, size) != size) Stop(kDosDiskReadError, "read");
}

size_t File::WriteSome(const void* data, size_t size) {
  if (fs_ == nullptr) StopOnIoError(kDosFileNotOpen, "write", name_);
  if (size == 0) return 0;
  size_t count = 0;
  int error = fs_->Write(id_, data, size, &count);
  if (error != kDosOk) Stop(error, "write");
  position_ += count;
  return count;
}

void File::WriteExactly(const void* data, size_t size) {
  if (WriteSome(data, size) != size) Stop(kDosDiskWriteError, "write");
}

bool File::AtEnd() {
  if (fs_ == nullptr) StopOnIoError(kDosFileNotOpen, "eof", name_);
  uint64_t size = 0;
  int error = fs_->Size(id_, &size);
  if (error != kDosOk) Stop(error, "eof");
  return position_ >= size;
}

void File::Sync() {
  if (fs_ == nullptr) StopOnIoError(kDosFileNotOpen, "flush", name_);
  int error = fs_->Sync(id_);
  if (error != kDosOk) Stop(error, "flush");
}

void File::Close() {
  if (fs_ == nullptr) StopOnIoError(kDosFileNotOpen, "close", name_);
  FileSystem* fs = std::exchange(fs_, nullptr);
  int error = fs->Close(std::exchange(id_, -1));
  if (error != kDosOk) StopOnIoError(error, "close", name_);
}

}  // namespace keldrix
