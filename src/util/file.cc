/*
 * Gives one handle of the file system buffered reads and writes, and turns failures into an I/O
 * error stop. Each opening ends in Adopt, which puts a fresh state in the object. From then on
 * position_ counts the bytes the caller has read or written, while the disk may be ahead of it
 * (read ahead) or behind it (write behind). Seek, Sync and Close therefore send the collected
 * bytes out before they do their own work.
 */
#include "util/file.h"

#include <algorithm>
#include <utility>

#include "util/stop.h"

namespace keldrix {
namespace {

constexpr size_t kBlockSize = 16384;

}  // namespace

// Starts from the member defaults, so fs_ is null and the assignment has no handle to close.
File::File(File&& other) noexcept { *this = std::move(other); }

// The handle held before is closed untested, and `other` is left with a null fs_, so that its
// destructor closes nothing and each handle has one owner.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (fs_ != nullptr) fs_->Close(id_);
    fs_ = std::exchange(other.fs_, nullptr);
    id_ = std::exchange(other.id_, -1);
    name_ = std::move(other.name_);
    position_ = other.position_;
    read_ahead_ = other.read_ahead_;
    read_buffer_ = std::move(other.read_buffer_);
    read_next_ = other.read_next_;
    read_filled_ = other.read_filled_;
    size_ = other.size_;
    write_behind_ = other.write_behind_;
    write_buffer_ = std::move(other.write_buffer_);
  }
  return *this;
}

File::~File() {
  if (fs_ != nullptr) fs_->Close(id_);
}

File File::Open(FileSystem& fs, std::string_view name, OpenMode mode) {
  File file;
  DosError error = TryOpen(fs, name, mode, &file);
  if (error != kDosOk)
    StopOnIoError(error,
                  mode == OpenMode::kReadWrite || mode == OpenMode::kReadOnly ? "open" : "create",
                  name);
  return file;
}

void StopOnTwoSpellings(FileSystem& fs, std::string_view name) {
  std::vector<std::string> names;
  fs.Spellings(name, &names);
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    // The last name is joined by " and ", the ones before it by ", ": three names give "A, B and
    // C".
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  std::string count = names.size() == 2 ? "two" : std::to_string(names.size());
  FatalError(std::string(name) + " names " + count + " files, " + list + ": remove one of them!");
}

DosError File::TryOpen(FileSystem& fs, std::string_view name, OpenMode mode, File* file) {
  FileId id = -1;
  DosError error = fs.Open(name, mode, &id);
  return TakeOpened(fs, name, error, id, file);
}

DosError File::TryOpenHeld(FileSystem& fs, std::string_view name, OpenMode mode, File* file) {
  FileId id = -1;
  DosError error = fs.OpenHeld(name, mode, &id);
  return TakeOpened(fs, name, error, id, file);
}

// An ambiguous name stops the run even in the openings that answer their errors. On any other
// error `*file` is left untouched.
DosError File::TakeOpened(FileSystem& fs, std::string_view name, DosError error, FileId id,
                          File* file) {
  if (error == kDosAmbiguousName) StopOnTwoSpellings(fs, name);
  if (error != kDosOk) return error;
  file->Adopt(fs, id, name);
  return kDosOk;
}

DosError File::TryOpenDirectory(FileSystem& fs, std::string_view name, File* file) {
  FileId id = -1;
  DosError error = fs.OpenDirectory(name, &id);
  if (error != kDosOk) return error;
  // Success without a handle is possible here, so a caller learns from is_open() whether there is
  // anything to lock.
  if (id >= 0) file->Adopt(fs, id, name);
  return kDosOk;
}

// Moving a fresh File in resets position, buffers and both buffering modes, so these have to be
// enabled again after each opening.
void File::Adopt(FileSystem& fs, FileId id, std::string_view name) {
  File opened;
  opened.fs_ = &fs;
  opened.id_ = id;
  opened.name_ = std::string(name);
  *this = std::move(opened);
}

DosError File::TryLock(LockMode mode) {
  if (fs_ == nullptr) return kDosFileNotOpen;
  return fs_->Lock(id_, mode);
}

void File::Stop(DosError code, std::string_view operation) const {
  StopOnIoError(code, operation, name_);
}

void File::EnableReadAhead() {
  read_ahead_ = true;
  // A file of up to kMostReadWhole bytes (FILES.RA of 52999 areas is 8.9 MB)
  // is read in one block, and every later seek and read within it answered
  // from memory: the import reads each record more than once.
  constexpr uint64_t kMostReadWhole = uint64_t{16} << 20;
  uint64_t length = LengthHint();
  // A file of 100000 bytes gets a buffer of 100001; one of 100 bytes, or of unknown length (hint
  // 0), gets 16384, as does one of 16 MiB or more.
  read_buffer_.resize(length < kMostReadWhole ? std::max<size_t>(length + 1, kBlockSize)
                                              : kBlockSize);
}

void File::EnableWriteBehind() {
  write_behind_ = true;
  write_buffer_.reserve(kBlockSize);
}

size_t File::ReadFromDisk(void* data, size_t size) {
  size_t count = 0;
  DosError error = fs_->Read(id_, data, size, &count);
  if (error != kDosOk) Stop(error, "read");
  return count;
}

// With read-ahead it goes on until `size` bytes are there or the disk gives none; without, it is a
// single disk read, whose count is answered as it is.
size_t File::ReadSome(void* data, size_t size) {
  if (fs_ == nullptr) StopOnIoError(kDosFileNotOpen, "read", name_);
  size_t count = 0;
  if (!read_ahead_) {
    count = ReadFromDisk(data, size);
  } else {
    uint8_t* out = static_cast<uint8_t*>(data);
    while (count < size) {
      if (read_next_ == read_filled_) {
        read_filled_ = ReadFromDisk(read_buffer_.data(), read_buffer_.size());
        read_next_ = 0;
        if (read_filled_ == 0) break;
      }
      size_t take = std::min(size - count, read_filled_ - read_next_);
      std::copy_n(read_buffer_.begin() + static_cast<ptrdiff_t>(read_next_), take, out + count);
      read_next_ += take;
      count += take;
    }
  }
  position_ += count;
  return count;
}

void File::ReadExactly(void* data, size_t size) {
  if (ReadSome(data, size) != size) Stop(kDosDiskReadError, "read");
}

void File::WriteOut() {
  if (write_buffer_.empty()) return;
  size_t count = 0;
  DosError error = fs_->Write(id_, write_buffer_.data(), write_buffer_.size(), &count);
  if (error != kDosOk) Stop(error, "write");
  if (count != write_buffer_.size()) Stop(kDosDiskWriteError, "write");
  write_buffer_.clear();
}

// With write-behind the answer may count bytes that are only collected; a disk that refuses them
// stops the run at a later write, Seek, Sync or Close.
size_t File::WriteSome(const void* data, size_t size) {
  if (fs_ == nullptr) StopOnIoError(kDosFileNotOpen, "write", name_);
  if (size == 0) return 0;
  if (write_behind_) {
    // The buffer never grows past its block: what does not fit goes out first.
    if (write_buffer_.size() + size > kBlockSize) WriteOut();
    // With 16000 bytes collected, 500 more would make 16500, so the 16000 go out and the 500 are
    // kept. A write of a whole block or more goes straight to the disk; the buffer is empty by
    // then, so the order of the bytes holds.
    if (size < kBlockSize) {
      const uint8_t* in = static_cast<const uint8_t*>(data);
      write_buffer_.insert(write_buffer_.end(), in, in + size);
      position_ += size;
      return size;
    }
  }
  size_t count = 0;
  DosError error = fs_->Write(id_, data, size, &count);
  if (error != kDosOk) Stop(error, "write");
  position_ += count;
  return count;
}

void File::WriteExactly(const void* data, size_t size) {
  if (WriteSome(data, size) != size) Stop(kDosDiskWriteError, "write");
}

void File::Seek(uint64_t position) {
  if (fs_ == nullptr) StopOnIoError(kDosFileNotOpen, "seek", name_);
  WriteOut();
  // The block read ahead starts at position_ - read_next_.
  uint64_t block_start = position_ - read_next_;
  // With a block starting at 16384, a seek to 17000 sets read_next_ to 616. The block's end is
  // allowed too: the next read then finds the block used up and fetches the one after it, where
  // the disk already stands.
  if (read_ahead_ && position >= block_start && position <= block_start + read_filled_) {
    read_next_ = static_cast<size_t>(position - block_start);
    position_ = position;
    return;
  }
  DosError error = fs_->Seek(id_, position);
  if (error != kDosOk) Stop(error, "seek");
  position_ = position;
  read_next_ = 0;
  read_filled_ = 0;
}

bool File::AtEnd() {
  if (fs_ == nullptr) StopOnIoError(kDosFileNotOpen, "eof", name_);
  // With read-ahead the length from the first call is kept, so growth after that is not noticed;
  // otherwise the disk is asked at each call.
  if (size_ && read_ahead_) return position_ >= *size_;
  uint64_t size = 0;
  DosError error = fs_->Size(id_, &size);
  if (error != kDosOk) Stop(error, "eof");
  if (read_ahead_) size_ = size;
  return position_ >= size;
}

uint64_t File::LengthHint() {
  uint64_t size = 0;
  if (fs_ == nullptr || fs_->Size(id_, &size) != kDosOk) return 0;
  return size;
}

void File::Sync() {
  if (fs_ == nullptr) StopOnIoError(kDosFileNotOpen, "flush", name_);
  WriteOut();
  DosError error = fs_->Sync(id_);
  if (error != kDosOk) Stop(error, "flush");
}

void File::Close() {
  if (fs_ == nullptr) StopOnIoError(kDosFileNotOpen, "close", name_);
  WriteOut();
  // The blocks go with the file: FILES.RA's is the whole store.
  std::vector<uint8_t>().swap(read_buffer_);
  std::vector<uint8_t>().swap(write_buffer_);
  read_next_ = 0;
  read_filled_ = 0;
  // Both members are cleared before the result is tested, so that a stop here does not make the
  // destructor close the handle again.
  FileSystem* fs = std::exchange(fs_, nullptr);
  DosError error = fs->Close(std::exchange(id_, -1));
  if (error != kDosOk) StopOnIoError(error, "close", name_);
}

}  // namespace keldrix
