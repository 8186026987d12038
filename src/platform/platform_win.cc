// Windows: the console language and code page come from the user's settings and the C
// runtime; arguments and paths are wide text, converted to and from UTF-8 at this border so
// that names outside the ANSI code page survive; text files end lines with CR LF (text mode).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
// windows.h first: shellapi.h relies on its types.
#include <fcntl.h>
#include <io.h>
#include <mbctype.h>
#include <shellapi.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/file.h"
#include "platform/platform.h"
#include "platform/replacing.h"

namespace korvane {

namespace {

std::string wideToUtf8(const wchar_t* text, size_t length) {
  std::string result;
  if (length == 0 || length > static_cast<size_t>(INT_MAX)) return result;
  const int wideLength = static_cast<int>(length);
  // Lone surrogates become U+FFFD: the result is always valid UTF-8 for the catalog.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return result;
  result.resize(static_cast<size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, text, wideLength, &result[0], size, nullptr, nullptr);
  return result;
}

std::wstring utf8ToWide(std::string_view text) {
  std::wstring result;
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return result;
  const int narrowLength = static_cast<int>(text.size());
  // Ill-formed bytes (a replace file may hold any) become U+FFFD instead of failing: the
  // library's own UTF-8 path conversion would throw on them.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), narrowLength, nullptr, 0);
  if (size <= 0) return result;
  result.resize(static_cast<size_t>(size));
  MultiByteToWideChar(CP_UTF8, 0, text.data(), narrowLength, &result[0], size);
  return result;
}

}  // namespace

uint16_t userDefaultLanguage() { return GetUserDefaultLangID(); }

int multibyteCodePage() { return _getmbcp(); }

std::vector<std::string> programArguments(int argc, char** argv) {
  // argv holds the arguments in the ANSI code page, where characters outside it are already
  // lost as '?'; the wide command line still has them.
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  for (int i = 1; i < count; ++i) arguments.push_back(wideToUtf8(wide[i], wcslen(wide[i])));
  LocalFree(wide);
  return arguments;
}

std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(utf8ToWide(text));
}

std::string pathToUtf8(const std::filesystem::path& path) {
  const std::wstring& native = path.native();
  return wideToUtf8(native.data(), native.size());
}

std::filesystem::path nullDevice() { return L"NUL"; }

bool isPortableFileNameComponent(std::string_view name) {
  for (char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20) return false;  // the control characters Windows names cannot hold
    switch (c) {
      case '/':
      case '\\':
      case '<':
      case '>':
      case ':':
      case '"':
      case '|':
      case '?':
      case '*':
        return false;
      default:
        break;
    }
  }
  return true;
}

namespace {

// A stdio mode as wide text. The modes in use are plain ASCII, so widening each byte is the
// UTF-8 conversion.
struct WideMode {
  explicit WideMode(const char* mode) {
    for (size_t i = 0; mode[i] != '\0' && i + 1 < sizeof text / sizeof text[0]; ++i) {
      text[i] = static_cast<wchar_t>(static_cast<unsigned char>(mode[i]));
    }
  }
  wchar_t text[8] = {};
};

int crtFlags(const char* mode) {
  return _O_NOINHERIT | (std::strchr(mode, 'b') != nullptr ? _O_BINARY : _O_TEXT);
}

// A descriptor for `path` opened with `access` and `creation`, that lets others rename,
// replace or delete the file meanwhile (another run putting its outputs in place, or the
// removal of temporary files on Ctrl+C); -1, with errno set as the runtime's own open would
// set it, when it cannot be opened.
int openShared(const std::filesystem::path& path, DWORD access, DWORD creation, int flags) {
  const HANDLE handle =
      CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND     ? ENOENT
            : error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS      ? EEXIST
            : error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? EACCES
            : error == ERROR_FILENAME_EXCED_RANGE                              ? ENAMETOOLONG
            : error == ERROR_DISK_FULL                                         ? ENOSPC
                                                                               : EIO;
    return -1;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (descriptor < 0) CloseHandle(handle);
  return descriptor;
}

int openSharedForReading(const std::filesystem::path& path, int flags) {
  return openShared(path, GENERIC_READ, OPEN_EXISTING, flags);
}

}  // namespace

bool openFile(File& slot, const std::filesystem::path& path, const char* mode) {
  slot.discard();
  slot.error_ = 0;
  errno = 0;
  const WideMode wide(mode);
  const wchar_t* wideMode = wide.text;
  if (mode[0] == 'w') {
    // Written over rather than emptied first: a file that is made again with much the
    // same bytes keeps its cached pages and clusters; the close cuts off whatever the old
    // file held past the new end. Text mode ("w") still writes CR LF line ends.
    const int flags = _O_WRONLY | _O_CREAT | crtFlags(mode);
    const int descriptor = _wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return slot.opened();
    slot.file_ = _wfdopen(descriptor, wideMode);
    if (slot.file_ == nullptr) {
      _close(descriptor);
      return slot.opened();
    }
    slot.textMode_ = std::strchr(mode, 'b') == nullptr;
    return slot.startWriting();
  }
  const int descriptor = openSharedForReading(path, _O_RDONLY | crtFlags(mode));
  if (descriptor < 0) return slot.opened();
  slot.file_ = _wfdopen(descriptor, wideMode);
  if (slot.file_ == nullptr) {
    _close(descriptor);
    return slot.opened();
  }
  // Only a file on a disk has an end to read to; a pipe or a device is refused (the caller
  // tells which it was).
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(slot.file_)));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
    slot.discard();
    slot.refuse(0);
    return false;
  }
  slot.textMode_ = std::strchr(mode, 'b') == nullptr;
  return true;
}

bool openTemporaryFile(File& slot, const std::filesystem::path& directory, const char* mode,
                       std::filesystem::path& name) {
  slot.discard();
  slot.error_ = 0;
  static std::atomic<unsigned long> count{0};
  const unsigned long clock = GetTickCount();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process and a count make the name unique among this machine's runs.
    const std::wstring leaf = L".qel-korvane-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(count.fetch_add(1)) + L"-" + std::to_wstring(clock) +
                              L".tmp";
    name = directory.empty() ? std::filesystem::path(leaf) : directory / leaf;
    if (!holdTemporaryName(name)) return false;
    int descriptor = -1;
    int error = 0;
    {
      TemporaryCreation creation;
      descriptor = openShared(name, GENERIC_WRITE, CREATE_NEW, _O_WRONLY | crtFlags(mode));
      error = errno;
    }
    if (descriptor < 0) {
      releaseTemporaryName(name);
      if (error == EEXIST) continue;
      slot.refuse(error);
      return false;
    }
    slot.file_ = _wfdopen(descriptor, WideMode(mode).text);
    if (slot.file_ == nullptr) {
      error = errno;
      _close(descriptor);
      removeFile(name);
      releaseTemporaryName(name);
      slot.refuse(error);
      return false;
    }
    slot.textMode_ = std::strchr(mode, 'b') == nullptr;
    std::setvbuf(slot.file_, nullptr, _IONBF, 0);
    return true;
  }
  return false;
}

bool File::compareWith(const std::filesystem::path& earlier) {
  // A text stream turns each LF into CR LF on its way to the file, so what it is given is
  // not what the file holds; such an output is compared once written.
  if (file_ == nullptr || comparing_ || textMode_) return false;
  const int descriptor = openSharedForReading(earlier, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (descriptor < 0) return false;
  struct _stat64 st;
  if (_fstat64(descriptor, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    _close(descriptor);
    return false;
  }
  if (scratch_ == nullptr) scratch_.reset(new (std::nothrow) uint8_t[kWriteBuffer]);
  if (scratch_ == nullptr) {
    _close(descriptor);
    return false;
  }
  earlier_ = descriptor;
  earlierSize_ = static_cast<uint64_t>(st.st_size);
  matched_ = 0;
  matchedEarlier_ = false;
  comparing_ = true;
  return true;
}

namespace {

// Moves `size` bytes at `offset` in chunks the system takes, each at an offset of its own:
// `step(done, chunk, n, at)` moves `chunk` bytes from `done` bytes in, at `at`, setting `n`
// to what it moved (ReadFile or WriteFile). False when a step fails or moves nothing.
template <typename Step>
bool transferAtOffset(uint64_t offset, size_t size, Step step) {
  size_t done = 0;
  while (done < size) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const size_t left = size - done;
    const DWORD chunk = left < (1u << 30) ? static_cast<DWORD>(left) : (1u << 30);
    DWORD n = 0;
    if (!step(done, chunk, n, at) || n == 0) return false;
    done += n;
    offset += n;
  }
  return true;
}

}  // namespace

bool File::readEarlier(uint64_t offset, uint8_t* data, size_t size) {
  // A read at an offset of its own, as parts of a stretch are compared side by side.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(earlier_));
  if (handle == INVALID_HANDLE_VALUE) return false;
  return transferAtOffset(offset, size, [&](size_t done, DWORD chunk, DWORD& n, OVERLAPPED& at) {
    return ReadFile(handle, data + done, chunk, &n, &at) != 0;
  });
}

bool File::writeAtOffset(uint64_t offset, const uint8_t* data, size_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_)));
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (transferAtOffset(offset, size, [&](size_t done, DWORD chunk, DWORD& n, OVERLAPPED& at) {
        return WriteFile(handle, data + done, chunk, &n, &at) != 0;
      })) {
    return true;
  }
  errno = EIO;
  return false;
}

bool File::position(uint64_t& at) const {
  const __int64 position = _ftelli64(file_);
  if (position < 0) return false;
  at = static_cast<uint64_t>(position);
  return true;
}

bool File::seekTo(uint64_t at) { return _fseeki64(file_, static_cast<__int64>(at), SEEK_SET) == 0; }

bool File::copyEarlierStart(uint64_t size) { return copyEarlierByBlocks(size); }

void File::closeEarlier() {
  if (earlier_ >= 0) _close(earlier_);
  earlier_ = -1;
}

bool File::id(FileId& result) const {
  if (file_ == nullptr) return false;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_)));
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return false;
  result = {info.dwVolumeSerialNumber,
            (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

bool File::cutAtPosition() {
  const int descriptor = _fileno(file_);
  // Only a file on disk has an end to cut; a device such as NUL is left as it is.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(handle) != FILE_TYPE_DISK) return true;
  const __int64 position = _ftelli64(file_);
  return position >= 0 && _chsize_s(descriptor, position) == 0;
}

size_t File::readAt(uint64_t offset, void* data, size_t size) {
  if (file_ == nullptr) return 0;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_)));
  if (handle == INVALID_HANDLE_VALUE) return 0;
  size_t done = 0;
  while (done < size) {
    // A read at an offset of its own does not share the handle's position with others.
    OVERLAPPED at = {};
    const uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const size_t left = size - done;
    const DWORD chunk = left < (1u << 30) ? static_cast<DWORD>(left) : (1u << 30);
    DWORD n = 0;
    if (!ReadFile(handle, static_cast<uint8_t*>(data) + done, chunk, &n, &at) || n == 0) break;
    done += n;
  }
  return done;
}

bool File::regularFileSize(uint64_t& size) const {
  if (file_ == nullptr) return false;
  const int descriptor = _fileno(file_);
  struct _stat64 st;
  if (_fstat64(descriptor, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
  // The runtime calls some devices regular; the handle's own type settles it.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

// Large pages need a privilege a user seldom has; the hint is not needed for correctness.
void adviseLargePages(void*, size_t) {}

}  // namespace korvane
