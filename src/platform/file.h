#pragma once
// A file stream that the tool opens through openFile: buffered writes whose every
// failure is remembered, so a short write or a failed close can fail the run.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvane {

class File {
 public:
  File() = default;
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
  // Size of an open regular file; false for anything else (a directory, a device).
  bool regularFileSize(uint64_t& size) const;

  // Appends bytes to the output buffer, flushing it when full.
  void write(const void* data, size_t size);
  void write(std::string_view text) { write(text.data(), text.size()); }
  void put(char c) {
    if (buffer_.size() >= buffer_.capacity()) flushBuffer();
    buffer_.push_back(c);
  }

  // Flushes and closes; false when any write, the flush or the close failed.
  bool close();
  // Closes without reporting; used when the stream is being abandoned.
  void discard();

 private:
  friend bool openFile(File& slot, const std::filesystem::path& path, const char* mode);
  void flushBuffer();

  FILE* file_ = nullptr;
  std::string buffer_;
  bool writeFailed_ = false;
  std::string readBuffer_;
  size_t readPos_ = 0;
};

// Opens `path` with the stdio mode "rb", "r", "w" or "wb", closing any stream the slot held
// first; true exactly when the slot holds an open stream afterwards. Prints nothing.
bool openFile(File& slot, const std::filesystem::path& path, const char* mode);

}  // namespace korvane
