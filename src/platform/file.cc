#include "platform/file.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace korvane {

namespace {
// Large enough that a table of hundreds of thousands of lines goes out in few writes.
constexpr size_t kWriteBuffer = 1 << 16;
constexpr size_t kReadChunk = 1 << 16;
}  // namespace

File::~File() { discard(); }

size_t File::read(void* data, size_t size) {
  if (file_ == nullptr) return 0;
  return std::fread(data, 1, size, file_);
}

bool File::readLine(std::string& line) {
  line.clear();
  if (file_ == nullptr) return false;
  for (;;) {
    if (readPos_ == readBuffer_.size()) {
      readBuffer_.resize(kReadChunk);
      const size_t n = std::fread(&readBuffer_[0], 1, kReadChunk, file_);
      readBuffer_.resize(n);
      readPos_ = 0;
      if (n == 0) return !line.empty();
    }
    const char* start = readBuffer_.data() + readPos_;
    const size_t available = readBuffer_.size() - readPos_;
    const void* lf = std::memchr(start, '\n', available);
    const size_t take = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) + 1 : available;
    line.append(start, take);
    readPos_ += take;
    if (lf) return true;
  }
}

bool File::readFailed() const { return file_ != nullptr && std::ferror(file_) != 0; }

void File::write(const void* data, size_t size) {
  if (file_ == nullptr) {
    writeFailed_ = true;
    return;
  }
  if (buffer_.capacity() < kWriteBuffer) buffer_.reserve(kWriteBuffer);
  if (buffer_.size() + size > buffer_.capacity()) flushBuffer();
  if (size >= buffer_.capacity()) {
    if (std::fwrite(data, 1, size, file_) != size) writeFailed_ = true;
    return;
  }
  buffer_.append(static_cast<const char*>(data), size);
}

void File::flushBuffer() {
  if (buffer_.capacity() < kWriteBuffer) buffer_.reserve(kWriteBuffer);
  if (buffer_.empty() || file_ == nullptr) return;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    writeFailed_ = true;
  }
  buffer_.clear();
}

bool File::close() {
  if (file_ == nullptr) return false;
  flushBuffer();
  bool ok = !writeFailed_ && std::fflush(file_) == 0 && std::ferror(file_) == 0;
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  writeFailed_ = false;
  readBuffer_.clear();
  readPos_ = 0;
  return ok;
}

void File::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  buffer_.clear();
  writeFailed_ = false;
  readBuffer_.clear();
  readPos_ = 0;
}

FileBytes::~FileBytes() { reset(); }

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this == &other) return *this;
  reset();
  data_ = other.data_;
  size_ = other.size_;
  mapped_ = other.mapped_;
  owned_ = std::move(other.owned_);
  other.data_ = nullptr;
  other.size_ = 0;
  other.mapped_ = false;
  return *this;
}

void FileBytes::reset() {
  if (mapped_) unmap();
  mapped_ = false;
  owned_.reset();
  data_ = nullptr;
  size_ = 0;
}

bool FileBytes::copy(const uint8_t* data, uint64_t size) {
  reset();
  if (size > SIZE_MAX) return false;
  owned_.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : static_cast<size_t>(size)]);
  if (!owned_) return false;
  if (size != 0) std::memcpy(owned_.get(), data, static_cast<size_t>(size));
  data_ = owned_.get();
  size_ = size;
  return true;
}

bool FileBytes::load(File& file, uint64_t size) {
  reset();
  if (size > SIZE_MAX || !file.isOpen()) return false;
  if (size != 0 && map(file, size)) {
    mapped_ = true;
    size_ = size;
    return true;
  }
  owned_.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : static_cast<size_t>(size)]);
  if (!owned_) return false;
  if (file.read(owned_.get(), static_cast<size_t>(size)) != size || file.readFailed()) {
    owned_.reset();
    return false;
  }
  data_ = owned_.get();
  size_ = size;
  return true;
}

}  // namespace korvane
