#pragma once
// A file stream that the tool opens through openFile: buffered writes whose every
// failure is remembered, so a short write or a failed close can fail the run. A stream
// that writes a file again may first compare: while what it is given equals the file's
// earlier bytes it writes nothing, so an unchanged output costs a read, not a write.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace korvane {

// Which file an open stream is, whatever path it was opened by.
struct FileId {
  uint64_t device = 0;
  uint64_t index = 0;
  bool operator==(const FileId& other) const {
    return device == other.device && index == other.index;
  }
};

class File {
 public:
  File();
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // True while a stream is open.
  bool isOpen() const { return file_ != nullptr; }

  // Reads up to `size` bytes; returns the number read.
  size_t read(void* data, size_t size);
  // Reads one line up to and including its LF (or to the end); false at the end of the file.
  bool readLine(std::string& line);
  // True when a read met an error (not the end of the file).
  bool readFailed() const;
  // Reads up to `size` bytes at `offset` without moving the stream; returns the number read
  // (fewer at the end of the file or after an error). Safe to call from several threads.
  size_t readAt(uint64_t offset, void* data, size_t size);
  // Size of an open regular file; false for anything else (a directory, a device).
  bool regularFileSize(uint64_t& size) const;

  // Appends bytes to the output buffer, flushing it when full.
  void write(const void* data, size_t size) {
    if (size <= kWriteBuffer - used_ && buffer_ != nullptr) {
      if (size != 0) std::memcpy(buffer_.get() + used_, data, size);
      used_ += size;
      return;
    }
    writeOverflow(data, size);
  }
  void write(std::string_view text) { write(text.data(), text.size()); }
  void put(char c) {
    if (used_ == kWriteBuffer || buffer_ == nullptr) flushBuffer();
    buffer_[used_++] = static_cast<uint8_t>(c);
  }

  // Room for `size` bytes (at most writeBufferSize) at the end of the output buffer,
  // flushing it first when needed; the caller fills them and then calls commit.
  uint8_t* room(size_t size) {
    if (size > kWriteBuffer - used_ || buffer_ == nullptr) flushBuffer();
    return buffer_.get() + used_;
  }
  // Adds the first `size` bytes of the room to the output.
  void commit(size_t size) { used_ += size; }
  // The most bytes room() may be asked for.
  static constexpr size_t writeBufferSize() { return kWriteBuffer; }

  // From now on, holds back the bytes while they equal those of the file at `earlier`
  // (which the stream's file will replace), writing them only once they differ; false
  // (nothing changed) when the platform cannot compare this stream.
  bool compareWith(const std::filesystem::path& earlier);
  // After close: true when the stream compared and was given exactly the earlier bytes,
  // so that its own file was left empty.
  bool matchedEarlier() const { return matchedEarlier_; }

  // Writing the stream's next `size` bytes in parts from several threads, each part at its
  // own place, so that no thread waits for the parts before its own. beginParts flushes the
  // buffer and readies the stretch; false (nothing changed) when the stream cannot be
  // written out of order (a text stream, a pipe or a device), and the caller then writes
  // the stretch in order. writePart may be called side by side for parts that do not
  // overlap; while the stream compares, each part is set against the earlier file's bytes
  // at its own place and written only when they differ. endParts, once every part is
  // given, puts the stream after the stretch.
  bool beginParts(uint64_t size);
  void writePart(uint64_t offset, const void* data, size_t size);
  void endParts();

  // The system's error code (errno) of the first failure of this stream, or of the open
  // that left the slot empty; 0 when nothing failed.
  int errorCode() const { return error_; }
  // Records `code` as the reason an open of this slot was refused (by a check of the
  // caller's own, not by the system), in place of any reason the system gave.
  void refuse(int code);

  // Flushes and closes; false when any write, the flush or the close failed.
  bool close();
  // Closes without reporting; used when the stream is being abandoned.
  void discard();

 private:
  friend bool openFile(File& slot, const std::filesystem::path& path, const char* mode);
  friend bool openTemporaryFile(File& slot, const std::filesystem::path& directory,
                                const char* mode, std::filesystem::path& name);
  friend class FileBytes;
  // Large enough that a file of many megabytes goes out in few writes, small enough to
  // stay in the processor's cache between them.
  static constexpr size_t kWriteBuffer = size_t{1} << 18;
  // Hands the buffer to the stream (allocating it on first use).
  void flushBuffer();
  // For a stream just opened over a file without emptying it: has the close cut the file
  // at its new end.
  bool startWriting();
  // Platform: which file the open stream is; false when the system cannot tell.
  bool id(FileId& result) const;
  // Platform: ends a regular file at the stream's position (anything else is left as it
  // is); false when that fails.
  bool cutAtPosition();
  // write() for bytes that do not fit the buffer's rest.
  void writeOverflow(const void* data, size_t size);
  // Every byte that leaves the buffer goes through here: compared, or written.
  void emit(const uint8_t* data, size_t size);
  // Writes bytes to the stream itself.
  void writeOut(const uint8_t* data, size_t size);
  // Platform: writes `size` bytes at `offset` of the stream's file without moving the
  // stream; safe to call from several threads. False when that fails.
  bool writeAtOffset(uint64_t offset, const uint8_t* data, size_t size);
  // Platform: the stream's position, and moving it; false when that fails.
  bool position(uint64_t& at) const;
  bool seekTo(uint64_t at);
  // A part of a stretch given to writePart that matched the earlier file.
  bool partMatches(uint64_t at, const uint8_t* data, size_t size);
  // endParts for a stream that compared and met a part that differs: the parts that matched
  // are copied from the earlier file, and the comparison ends.
  void keepMatchedParts();
  // Platform: reads `size` bytes of the earlier file at `offset`; false when it cannot.
  // Safe to call from several threads.
  bool readEarlier(uint64_t offset, uint8_t* data, size_t size);
  // Platform: lets go of the earlier file.
  void closeEarlier();
  // Platform: writes the first `size` bytes of the earlier file to the stream (nothing was
  // written to it yet); false when that fails.
  bool copyEarlierStart(uint64_t size);
  // copyEarlierStart through the scratch buffer, for any platform.
  bool copyEarlierByBlocks(uint64_t size);
  // Ends the comparison: what matched so far is copied from the earlier file.
  void stopComparing();
  // Remembers the system's reason for a failure just met (the first one counts).
  void noteError();
  // The result of an open: whether a stream is open, the reason remembered when not.
  bool opened() {
    if (file_ == nullptr) noteError();
    return file_ != nullptr;
  }

  FILE* file_ = nullptr;
  std::unique_ptr<uint8_t[]> buffer_;  // the bytes written and not yet handed on
  size_t used_ = 0;
  bool writeFailed_ = false;
  int error_ = 0;
  // Opened for writing over what the file held: the old bytes past the new end go at the
  // close.
  bool cutAtClose_ = false;
  bool textMode_ = false;  // opened with "w" or "r": line ends may be translated
  // The comparison with the earlier file: its descriptor and size, and how many of its
  // first bytes the stream was given and has held back.
  bool comparing_ = false;
  bool matchedEarlier_ = false;
  int earlier_ = -1;
  uint64_t earlierSize_ = 0;
  uint64_t matched_ = 0;
  std::unique_ptr<uint8_t[]> scratch_;
  // The stretch written in parts: where it starts, how long it is, and (for a stream that
  // compares) what the parts met, under its own lock.
  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::string readBuffer_;
  size_t readPos_ = 0;
};

// The bytes of a whole file in memory of their own, so that they cannot change once read.
class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes();
  FileBytes(FileBytes&& other) noexcept { *this = std::move(other); }
  FileBytes& operator=(FileBytes&& other) noexcept;

  // Room for `size` bytes, which the caller fills; null (holding nothing) when there is no
  // memory for them.
  uint8_t* allocate(uint64_t size);
  // Takes a copy of `size` bytes at `data`.
  bool copy(const uint8_t* data, uint64_t size);
  // Lets go of the bytes.
  void reset();

  const uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  std::unique_ptr<uint8_t[]> owned_;
};

// Reasons of the tool's own for a file it will not write, beside the system's error codes
// (errno values, which are positive): a file the user keeps read-only, and an output whose
// directory does not exist (the tool makes no directories).
constexpr int kReasonReadOnlyFile = -1;
constexpr int kReasonNoOutputDirectory = -2;

// The system's error code (errno) of the latest file failure on this thread, whichever
// stream met it; 0 when none. Lets a caller that only sees false name the reason.
int lastFileError();
// Forgets the latest failure, before a step whose own failure is to be explained.
void clearLastFileError();

// Opens `path` with the stdio mode "rb", "r", "w" or "wb", closing any stream the slot held
// first; true exactly when the slot holds an open stream afterwards. Prints nothing. A file
// opened for writing is not emptied until it is closed. For reading only a regular file is
// opened: a pipe or a device would block or never end (fileKind tells which it was).
bool openFile(File& slot, const std::filesystem::path& path, const char* mode);

// Opens for writing, with the stdio mode "w" or "wb", a new file under a name of its own in
// `directory` (".qel-korvane-", unique text, ".tmp": a name no output has) and sets `name` to
// its path; the name is noted for removal if the process is ended by a signal first (see
// holdTemporaryName). False when no such file can be made.
bool openTemporaryFile(File& slot, const std::filesystem::path& directory, const char* mode,
                       std::filesystem::path& name);

}  // namespace korvane
