// POSIX: the console language and code page come from the locale environment; paths are
// the argument bytes; text files end lines with LF.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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
    return slot.startWriting();
  }
  slot.file_ = std::fopen(path.c_str(), mode);
  return slot.opened();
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

bool File::regularFileSize(uint64_t& size) const {
  struct stat st;
  if (file_ == nullptr || fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool FileBytes::map(File& file, uint64_t size) {
  void* view =
      mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fileno(file.file_), 0);
  if (view == MAP_FAILED) return false;
  data_ = static_cast<const uint8_t*>(view);
  return true;
}

void FileBytes::unmap() { munmap(const_cast<uint8_t*>(data_), static_cast<size_t>(size_)); }

bool removeWrittenFile(const std::filesystem::path& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return true;  // a device stays
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace korvane
