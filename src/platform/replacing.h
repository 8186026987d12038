#pragma once
// Replacing a file whole: what a path to be written names, a temporary file beside it that
// is renamed over it, and the removal of temporary files when a signal ends the process.

#include <cstdint>
#include <filesystem>

#include "platform/file.h"

namespace korvane {

// What kind of thing a path names.
enum class FileKind { Missing, Regular, Directory, Fifo, Socket, Device, Other };

// What a path names (links followed); Missing when nothing, or nothing reachable.
FileKind fileKind(const std::filesystem::path& path);

// A file's identity and the marks that change when it is written.
struct FileStamp {
  FileId id;
  uint64_t size = 0;
  int64_t modified = 0;  // in the system's finest unit
  bool operator==(const FileStamp& other) const {
    return id == other.id && size == other.size && modified == other.modified;
  }
};

// The stamp of the regular file at `path` (links followed); false when there is none.
bool stampFile(const std::filesystem::path& path, FileStamp& stamp);

// Where writing a path ends up.
struct OutputTarget {
  std::filesystem::path path;  // the path with its links followed: the file to replace
  FileKind kind = FileKind::Missing;
  bool writable = true;      // false for an existing file the user may not write
  int refusal = 0;           // why not: kReasonReadOnlyFile, EROFS or EACCES
  FileStamp stamp;           // of an existing regular file
  uint32_t permissions = 0;  // of an existing regular file, where the platform has them
};

// Follows the links of `path` (a link to a missing file leads to that file's path) and
// looks at what is there; false when the links cannot be followed (a loop, say).
bool findOutputTarget(const std::filesystem::path& path, OutputTarget& target);

// Puts `from` in the place of `to` in one step (the same directory), and may leave what `to`
// held under the name `from`, for the caller to remove; false when that fails, with errno
// set to the reason.
bool swapInto(const std::filesystem::path& from, const std::filesystem::path& to);
// Gives a file the permissions of the file it will replace (nothing where the platform has
// none of that kind).
void givePermissions(const std::filesystem::path& path, const OutputTarget& replaced);
// Removes a file; true when it is gone (or was never there).
bool removeFile(const std::filesystem::path& path);

// Gives the regular file at `path` a second name of its own in `directory` (a hard link,
// named and noted like a temporary file), and sets `name` and `stamp` to it: the bytes stay
// reachable under that name however `path` is replaced. False when the file system cannot.
bool keepUnderTemporaryName(const std::filesystem::path& path,
                            const std::filesystem::path& directory, std::filesystem::path& name,
                            FileStamp& stamp);

// An advisory lock of a directory (of the directory itself, so that no file is made for
// it), held from lock() until the object goes: runs that put outputs in place in one
// directory take turns. Waits while another process holds it.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  // False when the directory cannot be locked (a file system without such locks): the run
  // then goes on unlocked, as it did before there were locks.
  bool lock(const std::filesystem::path& directory);

 private:
  intptr_t handle_ = -1;
};

// Notes a temporary file's path (before it is made), so that SIGINT, SIGTERM or SIGHUP
// (Ctrl+C on Windows) remove it before the process ends with the signal's usual status; the
// first call installs the handlers. False when no more names can be noted.
bool holdTemporaryName(const std::filesystem::path& path);
// Forgets a noted path (once the file is renamed or removed).
void releaseTemporaryName(const std::filesystem::path& path);
// A thread's making of a file under a noted name (the system call alone, the name noted
// before): the handler's sweep waits for every making under way on other threads to end, and
// none starts after the sweep, so that no file is made once the handler has removed them.
// Takes no lock, so that the handler never waits for a thread it stopped.
class TemporaryCreation {
 public:
  TemporaryCreation();
  ~TemporaryCreation();
  TemporaryCreation(const TemporaryCreation&) = delete;
  TemporaryCreation& operator=(const TemporaryCreation&) = delete;
};

// Holds back those signals (on every thread) while renames go on, so that a run is ended by
// them either before its outputs are put in place or after, never between; `on` false lets
// them in again (a signal that came meanwhile then ends the process).
void holdSignals(bool on);

}  // namespace korvane
