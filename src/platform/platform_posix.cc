// POSIX: the console language and code page come from the locale environment; paths are
// the argument bytes; text files end lines with LF.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/file.h"
#include "platform/locale_rules.h"
#include "platform/platform.h"

namespace korvane {

namespace {
std::string_view localeName() {
  return chooseLocaleName(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}
}  // namespace

uint16_t userDefaultLanguage() { return languageFromLocaleName(localeName()); }

int multibyteCodePage() { return codePageFromLocaleName(localeName()); }

std::vector<std::string> programArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

std::string pathToUtf8(const std::filesystem::path& path) { return path.string(); }

std::filesystem::path nullDevice() { return "/dev/null"; }

bool isPortableFileNameComponent(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos;
}

bool openFile(File& slot, const std::filesystem::path& path, const char* mode) {
  slot.discard();
  slot.error_ = 0;
  errno = 0;
  if (mode[0] == 'w') {
    // Written over rather than emptied first: a file that is made again with much the
    // same bytes keeps its cached pages and blocks, which spares the system freeing and
    // finding them again; the close cuts off whatever the old file held past the new end.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) return slot.opened();
    slot.file_ = ::fdopen(descriptor, mode);
    if (slot.file_ == nullptr) {
      ::close(descriptor);
      return slot.opened();
    }
    slot.textMode_ = std::strchr(mode, 'b') == nullptr;
    return slot.startWriting();
  }
  // Opened without waiting, so that a pipe with no writer is refused instead of blocking
  // the run, then looked at: only a regular file has an end to read to. A directory is
  // refused for what it is; a pipe, a socket or a device without a system reason (the
  // caller tells which it was).
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return slot.opened();
  struct stat st;
  if (fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool directory = S_ISDIR(st.st_mode);
    ::close(descriptor);
    slot.refuse(directory ? EISDIR : 0);
    return false;
  }
  if (fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(descriptor);
    return slot.opened();
  }
  slot.file_ = ::fdopen(descriptor, mode);
  if (slot.file_ == nullptr) {
    ::close(descriptor);
    return slot.opened();
  }
  slot.textMode_ = std::strchr(mode, 'b') == nullptr;
  return true;
}

bool File::id(FileId& result) const {
  struct stat st;
  if (file_ == nullptr || fstat(fileno(file_), &st) != 0) return false;
  result = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

bool File::cutAtPosition() {
  struct stat st;
  const int descriptor = fileno(file_);
  if (fstat(descriptor, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return true;  // a device or a pipe has no end to cut
  const off_t position = ftello(file_);
  return position >= 0 && ftruncate(descriptor, position) == 0;
}

size_t File::readAt(uint64_t offset, void* data, size_t size) {
  if (file_ == nullptr) return 0;
  const int descriptor = fileno(file_);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(descriptor, static_cast<uint8_t*>(data) + done, size - done,
                            static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool File::writeAtOffset(uint64_t offset, const uint8_t* data, size_t size) {
  const int descriptor = fileno(file_);
  while (size > 0) {
    const ssize_t n = pwrite(descriptor, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool File::position(uint64_t& at) const {
  const off_t position = ftello(file_);
  if (position < 0) return false;
  at = static_cast<uint64_t>(position);
  return true;
}

bool File::seekTo(uint64_t at) { return fseeko(file_, static_cast<off_t>(at), SEEK_SET) == 0; }

bool File::regularFileSize(uint64_t& size) const {
  struct stat st;
  if (file_ == nullptr || fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

// Filling a block of many megabytes page by page costs a fault for every 4 KiB; with large
// pages it costs one for every 2 MiB. A smaller block is left to small pages, since a large
// page is cleared whole before the first byte of it is filled, which for a few of them costs
// more than the faults it saves. Only whole large pages inside the block can be asked for,
// and a system without them ignores the advice.
void adviseLargePages(void* data, size_t size) {
#if defined(MADV_HUGEPAGE)
  constexpr uintptr_t kLarge = uintptr_t{1} << 21;
  if (size < 4 * kLarge) return;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + size) & ~(kLarge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace korvane
