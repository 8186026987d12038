// POSIX: links are followed by hand so that a dangling one still leads to its file, the
// identity is device and inode, a rename replaces a file in one step, and the temporary
// names live in static memory that a signal handler can walk without taking a lock.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "platform/replacing.h"
#include "platform/temporary_names.h"

namespace korvane {

namespace {

FileKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  return FileKind::Other;
}

FileStamp stampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

// The noted temporary names, which the signal handler removes.
TemporaryNames<char> temporaryNames;
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// While the outputs are renamed a signal is only noted, on whichever thread it arrives (the
// run's pool threads take signals too), and acted on once the renames are done.
std::atomic<bool> deferring{false};
std::atomic<int> deferredSignal{0};

// The makings of temporary files under way (see TemporaryCreation), and whether a handler
// has begun to sweep.
std::atomic<int> creating{0};
std::atomic<bool> ending{false};
thread_local int creationDepth = 0;

void endBySignal(int signal) {
  // The makings on other threads are waited for; one that this thread was stopped in never
  // goes on, as the process ends when the handler returns.
  ending.store(true);
  while (creating.load() != creationDepth) {
    const struct timespec pauseTime = {0, 100000};
    nanosleep(&pauseTime, nullptr);
  }
  temporaryNames.forEach([](const char* name) { unlink(name); });
  // Then the signal's own ending: its default action, taken as the handler returns.
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

extern "C" void removeTemporaryFiles(int signal) {
  if (deferring.load()) {
    deferredSignal.store(signal);
    return;
  }
  endBySignal(signal);
}

void installHandlers() {
  for (int signal : kCleanedSignals) {
    struct sigaction old;
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeTemporaryFiles;
    sigemptyset(&action.sa_mask);
    for (int other : kCleanedSignals) sigaddset(&action.sa_mask, other);
    sigaction(signal, &action, nullptr);
  }
}

std::once_flag handlersInstalled;
std::atomic<uint64_t> temporaryCount{0};

}  // namespace

FileKind fileKind(const std::filesystem::path& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return FileKind::Missing;
  return kindOfMode(st.st_mode);
}

bool stampFile(const std::filesystem::path& path, FileStamp& stamp) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp = stampOf(st);
  return true;
}

bool findOutputTarget(const std::filesystem::path& path, OutputTarget& target) {
  std::filesystem::path current = path;
  // As many links as the system itself follows before it calls it a loop.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(current.c_str(), &st) != 0) {
      // Nothing there (or no such directory): the file is made, or its making fails.
      target = OutputTarget();
      target.path = current;
      return true;
    }
    if (S_ISLNK(st.st_mode)) {
      std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
      const ssize_t length = readlink(current.c_str(), &link[0], link.size());
      if (length < 0 || static_cast<size_t>(length) >= link.size()) return false;
      link.resize(static_cast<size_t>(length));
      const std::filesystem::path next(link);
      current = next.is_absolute() ? next : current.parent_path() / next;
      continue;
    }
    target.path = current;
    target.kind = kindOfMode(st.st_mode);
    target.stamp = stampOf(st);
    target.permissions = static_cast<uint32_t>(st.st_mode & 07777);
    // A file with no write permission for anyone is one the user protects (a checked-in
    // file, say): it is not replaced, even by a user whom the system would let. A read-only
    // file system is named as such, whatever the file's own permissions.
    const bool allowed = access(current.c_str(), W_OK) == 0;
    const int denied = allowed ? 0 : errno;
    target.writable = allowed && (st.st_mode & 0222) != 0;
    if (!target.writable) {
      target.refusal = denied == EROFS            ? EROFS
                       : (st.st_mode & 0222) == 0 ? kReasonReadOnlyFile
                                                  : EACCES;
    }
    return true;
  }
  return false;
}

bool swapInto(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_EXCHANGE
  // Exchanged, the earlier file is let go by the caller's removal rather than inside the
  // rename, where some file systems also start writing the new one out (which a plain
  // rename over a file does to keep its bytes safe): several removals then go side by side.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOENT) return false;
#endif
  return rename(from.c_str(), to.c_str()) == 0;
}

void givePermissions(const std::filesystem::path& path, const OutputTarget& replaced) {
  // The new file takes the old one's permissions: a file the user kept private stays so.
  if (replaced.kind == FileKind::Regular)
    chmod(path.c_str(), static_cast<mode_t>(replaced.permissions));
}

bool removeFile(const std::filesystem::path& path) {
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

TemporaryCreation::TemporaryCreation() {
  creating.fetch_add(1);
  ++creationDepth;
  if (!ending.load()) return;
  // The process is ending: this file is never made.
  creating.fetch_sub(1);
  --creationDepth;
  for (;;) pause();
}

TemporaryCreation::~TemporaryCreation() {
  creating.fetch_sub(1);
  --creationDepth;
}

bool holdTemporaryName(const std::filesystem::path& path) {
  std::call_once(handlersInstalled, installHandlers);
  const std::string& text = path.native();
  return temporaryNames.hold(text.c_str(), text.size());
}

void releaseTemporaryName(const std::filesystem::path& path) {
  temporaryNames.release(path.c_str(), path.native().size());
}

void holdSignals(bool on) {
  deferring.store(on);
  if (on) return;
  const int signal = deferredSignal.exchange(0);
  if (signal == 0) return;
  // As the handler would have done: with its own signals held, so that another one that
  // comes meanwhile waits for this ending.
  sigset_t set;
  sigemptyset(&set);
  for (int other : kCleanedSignals) sigaddset(&set, other);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  endBySignal(signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool keepUnderTemporaryName(const std::filesystem::path& path,
                            const std::filesystem::path& directory, std::filesystem::path& name,
                            FileStamp& stamp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string leaf = ".qel-korvane-" + std::to_string(getpid()) + "-" +
                             std::to_string(temporaryCount.fetch_add(1)) + "-kept.tmp";
    name = directory.empty() ? std::filesystem::path(leaf) : directory / leaf;
    if (!holdTemporaryName(name)) return false;
    bool linked = false;
    {
      TemporaryCreation creation;
      linked = link(path.c_str(), name.c_str()) == 0;
    }
    if (linked) {
      struct stat st;
      if (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        stamp = stampOf(st);
        return true;
      }
      unlink(name.c_str());
    }
    const int error = errno;
    releaseTemporaryName(name);
    if (error != EEXIST) break;
  }
  name.clear();
  return false;
}

DirectoryLock::~DirectoryLock() {
  // Closing the directory lets go of its lock.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool DirectoryLock::lock(const std::filesystem::path& directory) {
  const int descriptor =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  int result = 0;
  do {
    result = flock(descriptor, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    ::close(descriptor);
    return false;
  }
  handle_ = descriptor;
  return true;
}

bool openTemporaryFile(File& slot, const std::filesystem::path& directory, const char* mode,
                       std::filesystem::path& name) {
  slot.discard();
  slot.error_ = 0;
  const uint64_t clock =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process and a count make the name unique among this machine's runs; the clock
    // only keeps a name left by a killed run from being met again and again.
    const std::string leaf = ".qel-korvane-" + std::to_string(getpid()) + "-" +
                             std::to_string(temporaryCount.fetch_add(1)) + "-" +
                             std::to_string(clock % 1000000007) + ".tmp";
    name = directory.empty() ? std::filesystem::path(leaf) : directory / leaf;
    if (!holdTemporaryName(name)) return false;
    int descriptor = -1;
    int error = 0;
    {
      TemporaryCreation creation;
      descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      error = errno;
    }
    if (descriptor < 0) {
      releaseTemporaryName(name);
      if (error == EEXIST) continue;
      slot.refuse(error);
      return false;
    }
    slot.file_ = ::fdopen(descriptor, mode);
    if (slot.file_ == nullptr) {
      error = errno;
      ::close(descriptor);
      removeFile(name);
      releaseTemporaryName(name);
      slot.refuse(error);
      return false;
    }
    slot.textMode_ = std::strchr(mode, 'b') == nullptr;
    // File buffers every write itself.
    std::setvbuf(slot.file_, nullptr, _IONBF, 0);
    return true;
  }
  return false;
}

bool File::compareWith(const std::filesystem::path& earlier) {
  if (file_ == nullptr || comparing_) return false;
  const int descriptor = ::open(earlier.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat st;
  if (fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(descriptor);
    return false;
  }
  if (scratch_ == nullptr) scratch_.reset(new (std::nothrow) uint8_t[kWriteBuffer]);
  if (scratch_ == nullptr) {
    ::close(descriptor);
    return false;
  }
  earlier_ = descriptor;
  earlierSize_ = static_cast<uint64_t>(st.st_size);
  matched_ = 0;
  matchedEarlier_ = false;
  comparing_ = true;
  return true;
}

bool File::readEarlier(uint64_t offset, uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = pread(earlier_, data, size, static_cast<off_t>(offset));
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool File::copyEarlierStart(uint64_t size) {
#ifdef __linux__
  // Copied by the system from file to file, without passing through this process.
  loff_t from = 0;
  uint64_t done = 0;
  while (done < size) {
    const ssize_t n = copy_file_range(earlier_, &from, fileno(file_), nullptr,
                                      static_cast<size_t>(size - done), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<uint64_t>(n);
  }
  if (done == size) return true;
  // Nothing was copied (a file system that cannot): the blocks go through the buffer.
  if (done != 0) return false;
#endif
  return copyEarlierByBlocks(size);
}

void File::closeEarlier() {
  if (earlier_ >= 0) ::close(earlier_);
  earlier_ = -1;
}

}  // namespace korvane
