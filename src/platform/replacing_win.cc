// Windows: the identity is the volume serial number and the file index, a read-only file is
// one the user may not write, MoveFileExW replaces a file in one step, and Ctrl+C or a
// closed console remove the temporary files before the process ends.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <mutex>
#include <string>

#include "platform/replacing.h"
#include "platform/temporary_names.h"

namespace korvane {

namespace {

HANDLE openForQuery(const std::filesystem::path& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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
// through a link in the name's last component (Wine shows links to files as plain files).
bool isFoundUnderItsOwnName(const std::wstring& filePath, const std::filesystem::path& path) {
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : L".";
  const HANDLE directory = openForQuery(parent);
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

FileKind kindOfHandle(HANDLE handle, const BY_HANDLE_FILE_INFORMATION* info) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      if (info != nullptr && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileKind::Directory;
      }
      return FileKind::Regular;
    case FILE_TYPE_PIPE:
      return FileKind::Fifo;
    case FILE_TYPE_CHAR:
      return FileKind::Device;
    default:
      return FileKind::Other;
  }
}

FileStamp stampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileStamp stamp;
  stamp.id = {info.dwVolumeSerialNumber,
              (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  stamp.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modified =
      static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime);
  return stamp;
}

// The noted temporary names, which the console handler removes.
TemporaryNames<wchar_t> temporaryNames;

// While the outputs are renamed the handler waits, so that the run ends either before any
// output is in place or after all are.
std::atomic<bool> deferring{false};

// The makings of temporary files under way (see TemporaryCreation), and whether the
// handler has begun to sweep.
std::atomic<int> creating{0};
std::atomic<bool> ending{false};

BOOL WINAPI removeTemporaryFiles(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    while (deferring.load()) Sleep(1);
    // The handler runs on a thread of its own: the makings under way end without it.
    ending.store(true);
    while (creating.load() != 0) Sleep(1);
    temporaryNames.forEach([](const wchar_t* name) { DeleteFileW(name); });
  }
  return FALSE;  // the next handler, in the end the system's, ends the process
}

std::once_flag handlerInstalled;

}  // namespace

FileKind fileKind(const std::filesystem::path& path) {
  const HANDLE handle = openForQuery(path);
  if (handle == INVALID_HANDLE_VALUE) return FileKind::Missing;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  const FileKind kind = kindOfHandle(handle, known ? &info : nullptr);
  CloseHandle(handle);
  return kind;
}

bool stampFile(const std::filesystem::path& path, FileStamp& stamp) {
  const HANDLE handle = openForQuery(path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(handle, &info) != 0 &&
                  kindOfHandle(handle, &info) == FileKind::Regular;
  CloseHandle(handle);
  if (ok) stamp = stampOf(info);
  return ok;
}

bool findOutputTarget(const std::filesystem::path& path, OutputTarget& target) {
  target = OutputTarget();
  target.path = path;
  const HANDLE handle = openForQuery(path);
  if (handle == INVALID_HANDLE_VALUE) return true;  // made by the write, or its making fails
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  target.kind = kindOfHandle(handle, known ? &info : nullptr);
  if (known && target.kind == FileKind::Regular) {
    target.stamp = stampOf(info);
    target.writable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    if (!target.writable) target.refusal = kReasonReadOnlyFile;
    // A link is written through: the file it leads to is the one replaced.
    const std::wstring final = finalPath(handle);
    if (!final.empty() && !isFoundUnderItsOwnName(final, path)) target.path = final;
  }
  CloseHandle(handle);
  return true;
}

bool swapInto(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Windows renames over the old file in one step, so nothing is left under `from`. A file that
  // another program holds open without sharing its deletion (a reader, a virus scanner, another run
  // comparing with it) refuses to be replaced for as long: a while is waited before that counts as
  // a failure.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 100) {
      errno = error == ERROR_ACCESS_DENIED       ? EACCES
              : error == ERROR_SHARING_VIOLATION ? EBUSY
              : error == ERROR_DISK_FULL         ? ENOSPC
              : error == ERROR_WRITE_PROTECT     ? EROFS
              : isAbsence(error)                 ? ENOENT
                                                 : EIO;
      return false;
    }
    Sleep(10);
  }
}

// A replaced file's attributes that matter (read-only) keep it from being replaced at all.
void givePermissions(const std::filesystem::path&, const OutputTarget&) {}

bool removeFile(const std::filesystem::path& path) {
  return DeleteFileW(path.c_str()) || isAbsence(GetLastError());
}

TemporaryCreation::TemporaryCreation() {
  creating.fetch_add(1);
  if (!ending.load()) return;
  // The process is ending: this file is never made.
  creating.fetch_sub(1);
  for (;;) Sleep(INFINITE);
}

TemporaryCreation::~TemporaryCreation() { creating.fetch_sub(1); }

bool keepUnderTemporaryName(const std::filesystem::path& path,
                            const std::filesystem::path& directory, std::filesystem::path& name,
                            FileStamp& stamp) {
  static std::atomic<unsigned long> count{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring leaf = L".qel-korvane-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(count.fetch_add(1)) + L"-kept.tmp";
    name = directory.empty() ? std::filesystem::path(leaf) : directory / leaf;
    if (!holdTemporaryName(name)) return false;
    bool linked = false;
    DWORD error = 0;
    {
      TemporaryCreation creation;
      linked = CreateHardLinkW(name.c_str(), path.c_str(), nullptr) != 0;
      error = GetLastError();
    }
    if (linked) {
      if (stampFile(name, stamp)) return true;
      DeleteFileW(name.c_str());
    }
    releaseTemporaryName(name);
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  name.clear();
  return false;
}

DirectoryLock::~DirectoryLock() {
  if (handle_ == -1) return;
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  OVERLAPPED at = {};
  UnlockFileEx(handle, 0, 1, 0, &at);
  CloseHandle(handle);
}

bool DirectoryLock::lock(const std::filesystem::path& directory) {
  // Windows locks no directory, and a lock file in the output directory would be one more
  // file among the outputs: the lock is a file of the user's temporary directory, named
  // after the directory's final path.
  const HANDLE query = openForQuery(directory.empty() ? std::filesystem::path(L".") : directory);
  if (query == INVALID_HANDLE_VALUE) return false;
  const std::wstring final = finalPath(query);
  CloseHandle(query);
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (final.empty() || length == 0 || length > MAX_PATH) return false;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over the path's UTF-16 units
  for (const wchar_t unit : final) {
    hash = (hash ^ static_cast<uint64_t>(towlower(unit))) * 1099511628211ull;
  }
  wchar_t name[17];
  for (int k = 0; k < 16; ++k) name[k] = L"0123456789abcdef"[(hash >> (60 - 4 * k)) & 15];
  name[16] = L'\0';
  const std::wstring folder = std::wstring(temporary, length) + L"qel-korvane-locks";
  CreateDirectoryW(folder.c_str(), nullptr);  // there already, as a rule
  const std::wstring path = folder + L"\\" + name + L".lock";
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at = {};
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) == 0) {
    CloseHandle(handle);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
  return true;
}

bool holdTemporaryName(const std::filesystem::path& path) {
  std::call_once(handlerInstalled, [] { SetConsoleCtrlHandler(removeTemporaryFiles, TRUE); });
  const std::wstring& text = path.native();
  return temporaryNames.hold(text.c_str(), text.size());
}

void releaseTemporaryName(const std::filesystem::path& path) {
  temporaryNames.release(path.c_str(), path.native().size());
}

void holdSignals(bool on) { deferring.store(on); }

}  // namespace korvane
