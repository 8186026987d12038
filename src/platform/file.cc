#include "platform/file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace korvane {

namespace {
constexpr size_t kReadChunk = 1 << 16;
}  // namespace

namespace {

// The files mapped by FileBytes, which an output must not be written over: the source
// tables are written side by side, so the list is shared under a lock.
std::mutex heldMutex;
std::vector<FileId> heldFiles;

thread_local int latestError = 0;

}  // namespace

int lastFileError() { return latestError; }
void clearLastFileError() { latestError = 0; }

void File::noteError() {
  // A stream that failed without saying why (a short write on a full disk sets errno, a
  // cut-off read may not) still fails for a reason: an input/output error.
  const int code = errno != 0 ? errno : EIO;
  if (error_ == 0) error_ = code;
  latestError = code;
}

bool isHeldFile(const FileId& id) {
  std::lock_guard<std::mutex> lock(heldMutex);
  for (const FileId& held : heldFiles) {
    if (held == id) return true;
  }
  return false;
}

File::~File() { discard(); }

bool File::startWriting() {
  FileId fileId;
  if (id(fileId) && isHeldFile(fileId)) {
    discard();
    return false;
  }
  cutAtClose_ = true;
  // File buffers every write itself; a second buffer in the stream would only split its
  // blocks.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  return true;
}

size_t File::read(void* data, size_t size) {
  if (file_ == nullptr) return 0;
  const size_t n = std::fread(data, 1, size, file_);
  if (n < size && std::ferror(file_) != 0) noteError();
  return n;
}

bool File::readLine(std::string& line) {
  line.clear();
  if (file_ == nullptr) return false;
  for (;;) {
    if (readPos_ == readBuffer_.size()) {
      readBuffer_.resize(kReadChunk);
      const size_t n = std::fread(&readBuffer_[0], 1, kReadChunk, file_);
      if (n < kReadChunk && std::ferror(file_) != 0) noteError();
      readBuffer_.resize(n);
      readPos_ = 0;
      if (n == 0) return !line.empty();
    }
    const char* start = readBuffer_.data() + readPos_;
    const size_t available = readBuffer_.size() - readPos_;
    const void* lf = std::memchr(start, '\n', available);
    const size_t take =
        lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) + 1 : available;
    line.append(start, take);
    readPos_ += take;
    if (lf) return true;
  }
}

bool File::readFailed() const { return file_ != nullptr && std::ferror(file_) != 0; }

void File::writeOverflow(const void* data, size_t size) {
  if (file_ == nullptr) {
    writeFailed_ = true;
    return;
  }
  flushBuffer();
  if (size >= kWriteBuffer) {
    if (std::fwrite(data, 1, size, file_) != size) {
      writeFailed_ = true;
      noteError();
    }
    return;
  }
  if (size != 0) std::memcpy(buffer_.get(), data, size);
  used_ = size;
}

void File::flushBuffer() {
  if (buffer_ == nullptr) buffer_.reset(new uint8_t[kWriteBuffer]);
  if (used_ == 0) return;
  if (file_ == nullptr || std::fwrite(buffer_.get(), 1, used_, file_) != used_) {
    writeFailed_ = true;
    noteError();
  }
  used_ = 0;
}

bool File::close() {
  if (file_ == nullptr) return false;
  if (buffer_ != nullptr) flushBuffer();
  bool ok = !writeFailed_ && std::fflush(file_) == 0 && std::ferror(file_) == 0;
  if (!ok && !writeFailed_) noteError();
  if (cutAtClose_ && !cutAtPosition()) {
    if (ok) noteError();
    ok = false;
  }
  if (std::fclose(file_) != 0) {
    if (ok) noteError();
    ok = false;
  }
  file_ = nullptr;
  cutAtClose_ = false;
  writeFailed_ = false;
  readBuffer_.clear();
  readPos_ = 0;
  return ok;
}

void File::discard() {
  if (file_ != nullptr) {
    // What was written stays, but none of the old content after it.
    if (cutAtClose_ && std::fflush(file_) == 0) cutAtPosition();
    std::fclose(file_);
  }
  cutAtClose_ = false;
  file_ = nullptr;
  used_ = 0;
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
  held_ = other.held_;
  heldId_ = other.heldId_;
  other.data_ = nullptr;
  other.size_ = 0;
  other.mapped_ = false;
  other.held_ = false;
  return *this;
}

void FileBytes::reset() {
  if (held_) {
    std::lock_guard<std::mutex> lock(heldMutex);
    for (size_t k = 0; k < heldFiles.size(); ++k) {
      if (heldFiles[k] == heldId_) {
        heldFiles.erase(heldFiles.begin() + static_cast<std::ptrdiff_t>(k));
        break;
      }
    }
    held_ = false;
  }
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
    // The bytes are read where they lie, so until they are let go no output may be
    // written over them (a sheet named like one of its own outputs).
    if (file.id(heldId_)) {
      std::lock_guard<std::mutex> lock(heldMutex);
      heldFiles.push_back(heldId_);
      held_ = true;
    }
    return true;
  }
  owned_.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : static_cast<size_t>(size)]);
  if (!owned_) return false;
  errno = 0;
  if (file.read(owned_.get(), static_cast<size_t>(size)) != size || file.readFailed()) {
    file.noteError();
    owned_.reset();
    return false;
  }
  data_ = owned_.get();
  size_ = size;
  return true;
}

}  // namespace korvane
