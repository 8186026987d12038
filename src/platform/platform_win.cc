// Windows: the console language and code page come from the user's settings and the C
// runtime; arguments and paths are wide text, converted to and from UTF-8 at this border so
// that names outside the ANSI code page survive; text files end lines with CR LF (text mode).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <cerrno>
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <fcntl.h>
#include <io.h>
#include <mbctype.h>
#include <shellapi.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/platform.h"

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

bool isAbsence(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::wstring finalPath(HANDLE handle) {
  std::wstring result(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, &result[0], static_cast<DWORD>(result.size()), 0);
    if (length == 0) return std::wstring();
    if (length < result.size()) {
      result.resize(length);
      return result;
    }
    result.assign(length + 1, L'\0');
  }
  return std::wstring();
}

// True when the open file is the one its directory holds under this name, not one reached
// through a link in the name's last component.
bool isFoundUnderItsOwnName(HANDLE file, const std::filesystem::path& path) {
  const std::wstring filePath = finalPath(file);
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : L".";
  const HANDLE directory =
      CreateFileW(parent.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return false;
  std::wstring expected = finalPath(directory);
  CloseHandle(directory);
  if (filePath.empty() || expected.empty()) return false;
  if (expected.back() != L'\\') expected.push_back(L'\\');
  expected += path.filename().native();
  if (expected.size() > static_cast<size_t>(INT_MAX)) return false;
  // File names compare without regard to case, as the file system does.
  return CompareStringOrdinal(expected.c_str(), static_cast<int>(expected.size()), filePath.c_str(),
                              static_cast<int>(filePath.size()), TRUE) == CSTR_EQUAL;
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

bool openFile(File& slot, const std::filesystem::path& path, const char* mode) {
  slot.discard();
  slot.error_ = 0;
  errno = 0;
  // The modes in use are plain ASCII, so widening each byte is the UTF-8 conversion.
  wchar_t wideMode[8] = {};
  for (size_t i = 0; mode[i] != '\0' && i + 1 < sizeof wideMode / sizeof wideMode[0]; ++i) {
    wideMode[i] = static_cast<wchar_t>(static_cast<unsigned char>(mode[i]));
  }
  if (mode[0] == 'w') {
    // Written over rather than emptied first: a file that is made again with much the
    // same bytes keeps its cached pages and clusters; the close cuts off whatever the old
    // file held past the new end. Text mode ("w") still writes CR LF line ends.
    const int flags = _O_WRONLY | _O_CREAT | _O_NOINHERIT |
                      (std::strchr(mode, 'b') != nullptr ? _O_BINARY : _O_TEXT);
    const int descriptor = _wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return slot.opened();
    slot.file_ = _wfdopen(descriptor, wideMode);
    if (slot.file_ == nullptr) {
      _close(descriptor);
      return slot.opened();
    }
    return slot.startWriting();
  }
  slot.file_ = _wfopen(path.c_str(), wideMode);
  return slot.opened();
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

bool FileBytes::map(File& file, uint64_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.file_)));
  if (handle == INVALID_HANDLE_VALUE) return false;
  const HANDLE mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return false;
  // The view keeps the mapping alive; Windows also refuses to truncate a mapped file, so
  // the bytes cannot change under the parser.
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(size));
  CloseHandle(mapping);
  if (view == nullptr) return false;
  data_ = static_cast<const uint8_t*>(view);
  return true;
}

void FileBytes::unmap() { UnmapViewOfFile(data_); }

bool removeWrittenFile(const std::filesystem::path& path) {
  const wchar_t* name = path.c_str();
  const DWORD attributes = GetFileAttributesW(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (isAbsence(GetLastError())) return true;
    // Wine answers no attributes for a device reached through a link; the handle tells.
  } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link is removed as the link; what it points at is left alone.
    const BOOL removed =
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(name) : DeleteFileW(name);
    return removed || isAbsence(GetLastError());
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return true;
  }
  // Device names such as NUL or COM1 answer the attribute query like files; only a file on a
  // disk is one the tool can have written.
  const HANDLE handle = CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return isAbsence(GetLastError());
  const DWORD type = GetFileType(handle);
  const bool ownName = type == FILE_TYPE_DISK && isFoundUnderItsOwnName(handle, path);
  CloseHandle(handle);
  if (type != FILE_TYPE_DISK) return true;  // a device stays
  // A link that the system does not report as one (Wine's links to files): deleting the name
  // would delete what it points at, so it is left and reported as not removed.
  if (!ownName) return false;
  return DeleteFileW(name) || isAbsence(GetLastError());
}

}  // namespace korvane
