#include "platform/file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace korvane {

namespace {
constexpr size_t kReadChunk = 1 << 16;
}  // namespace

namespace {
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

void File::refuse(int code) {
  error_ = code;
  latestError = code;
}

File::File() = default;
File::~File() { discard(); }

bool File::startWriting() {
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
    emit(static_cast<const uint8_t*>(data), size);
    return;
  }
  if (size != 0) std::memcpy(buffer_.get(), data, size);
  used_ = size;
}

void File::flushBuffer() {
  if (buffer_ == nullptr) buffer_.reset(new uint8_t[kWriteBuffer]);
  if (used_ == 0) return;
  emit(buffer_.get(), used_);
  used_ = 0;
}

void File::writeOut(const uint8_t* data, size_t size) {
  if (file_ == nullptr || std::fwrite(data, 1, size, file_) != size) {
    writeFailed_ = true;
    noteError();
  }
}

// The comparison goes block by block in step with the writes: each block the stream is
// given is set against the earlier file's bytes at the same place, which are read once,
// from the system's cache as a rule. While they agree nothing is written; at the first
// block that differs the agreeing start is copied over from the earlier file and writing
// goes on as usual. So the new content is never read back, an unchanged output costs one
// read of its earlier file, and a changed one at most that read and a copy of its start.
void File::emit(const uint8_t* data, size_t size) {
  if (comparing_) {
    bool same = size <= earlierSize_ - matched_;
    for (size_t done = 0; same && done < size;) {
      const size_t n = size - done < kWriteBuffer ? size - done : kWriteBuffer;
      same = readEarlier(matched_ + done, scratch_.get(), n) &&
             std::memcmp(scratch_.get(), data + done, n) == 0;
      done += n;
    }
    if (same) {
      matched_ += size;
      return;
    }
    stopComparing();
  }
  writeOut(data, size);
}

void File::stopComparing() {
  comparing_ = false;
  if (matched_ != 0 && !copyEarlierStart(matched_) && !writeFailed_) {
    writeFailed_ = true;
    noteError();
  }
  matched_ = 0;
  closeEarlier();
}

bool File::copyEarlierByBlocks(uint64_t size) {
  for (uint64_t at = 0; at < size;) {
    const size_t n = size - at < kWriteBuffer ? static_cast<size_t>(size - at) : kWriteBuffer;
    if (!readEarlier(at, scratch_.get(), n)) return false;
    writeOut(scratch_.get(), n);
    at += n;
  }
  return true;
}

struct File::Parts {
  uint64_t base = 0;  // the stretch's first byte in the file
  uint64_t size = 0;
  bool comparing = false;                            // the stream compared as the stretch began
  std::mutex mutex;                                  // guards what follows
  bool differed = false;                             // a part differed from the earlier file
  int error = 0;                                     // the first failed write's reason
  std::vector<std::pair<uint64_t, size_t>> matched;  // parts that matched, by place and size
};

bool File::beginParts(uint64_t size) {
  uint64_t fileSize = 0;
  if (file_ == nullptr || textMode_ || !regularFileSize(fileSize)) return false;
  flushBuffer();
  uint64_t at = 0;
  // While comparing nothing is written: the stretch starts where the matched bytes end.
  if (comparing_) {
    at = matched_;
  } else if (!position(at)) {
    return false;
  }
  parts_.reset(new Parts);
  parts_->base = at;
  parts_->size = size;
  parts_->comparing = comparing_;
  return true;
}

bool File::partMatches(uint64_t at, const uint8_t* data, size_t size) {
  if (at > earlierSize_ || size > earlierSize_ - at) return false;
  // Read in blocks of the thread's own, as several parts are compared at once.
  constexpr size_t kBlock = size_t{1} << 15;
  uint8_t block[kBlock];
  for (size_t done = 0; done < size;) {
    const size_t n = size - done < kBlock ? size - done : kBlock;
    if (!readEarlier(at + done, block, n) || std::memcmp(block, data + done, n) != 0) {
      return false;
    }
    done += n;
  }
  return true;
}

void File::writePart(uint64_t offset, const void* data, size_t size) {
  Parts& parts = *parts_;
  const uint64_t at = parts.base + offset;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (parts.comparing && partMatches(at, bytes, size)) {
    std::lock_guard<std::mutex> lock(parts.mutex);
    parts.matched.emplace_back(at, size);
    return;
  }
  // A part that differs goes where it belongs: the earlier file's start is copied in front
  // of it once the stretch ends.
  const bool written = writeAtOffset(at, bytes, size);
  const int code = errno != 0 ? errno : EIO;
  std::lock_guard<std::mutex> lock(parts.mutex);
  parts.differed = true;
  if (!written && parts.error == 0) parts.error = code;
}

void File::keepMatchedParts() {
  for (const auto& [at, size] : parts_->matched) {
    for (size_t done = 0; done < size && !writeFailed_;) {
      const size_t n = size - done < kWriteBuffer ? size - done : kWriteBuffer;
      if (!readEarlier(at + done, scratch_.get(), n) ||
          !writeAtOffset(at + done, scratch_.get(), n)) {
        writeFailed_ = true;
        noteError();
      }
      done += n;
    }
  }
  stopComparing();
}

void File::endParts() {
  if (parts_ == nullptr) return;
  const Parts& parts = *parts_;
  if (parts.error != 0) {
    writeFailed_ = true;
    refuse(parts.error);
  }
  if (parts.comparing && !parts.differed) {
    matched_ += parts.size;  // still nothing written
  } else {
    if (parts.comparing) keepMatchedParts();
    if (!seekTo(parts.base + parts.size) && !writeFailed_) {
      writeFailed_ = true;
      noteError();
    }
  }
  parts_.reset();
}

bool File::close() {
  if (file_ == nullptr) return false;
  if (buffer_ != nullptr) flushBuffer();
  if (comparing_) {
    if (matched_ == earlierSize_) {
      matchedEarlier_ = true;
      comparing_ = false;
      matched_ = 0;
      closeEarlier();
    } else {
      stopComparing();  // a shorter new content: its start is copied
    }
  }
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
  parts_.reset();
  comparing_ = false;
  matchedEarlier_ = false;
  matched_ = 0;
  closeEarlier();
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
  owned_ = std::move(other.owned_);
  other.data_ = nullptr;
  other.size_ = 0;
  return *this;
}

void FileBytes::reset() {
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

uint8_t* FileBytes::allocate(uint64_t size) {
  reset();
  if (size > SIZE_MAX) return nullptr;
  owned_.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : static_cast<size_t>(size)]);
  if (!owned_) return nullptr;
  // The caller fills the bytes whole, a sheet's read often many megabytes.
  adviseLargePages(owned_.get(), static_cast<size_t>(size));
  data_ = owned_.get();
  size_ = size;
  return owned_.get();
}

}  // namespace korvane
