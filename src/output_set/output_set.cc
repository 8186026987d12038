// The commit of a run's outputs. Writing goes to temporary files, so nothing a user had is
// touched until the whole run is known to have succeeded; the checks that an output is not
// an input or another output are made on what the paths lead to (device and inode, or the
// volume and file index), once every input has been read and before anything is renamed.

#include "output_set/output_set.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <utility>

#include "console/file_errors.h"
#include "console/messages.h"
#include "platform/platform.h"
#include "tasks/tasks.h"

namespace korvane {

namespace {

// Comparisons of outputs written without one (see File::compareWith), side by side.
constexpr size_t kCompareThreads = 8;
constexpr size_t kCompareBlock = size_t{1} << 18;

// Whether two regular files hold the same bytes, block by block.
bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  File left;
  File right;
  if (!openFile(left, a, "rb") || !openFile(right, b, "rb")) return false;
  std::unique_ptr<uint8_t[]> blocks(new (std::nothrow) uint8_t[2 * kCompareBlock]);
  if (blocks == nullptr) return false;
  for (;;) {
    const size_t n = left.read(blocks.get(), kCompareBlock);
    const size_t m = right.read(blocks.get() + kCompareBlock, kCompareBlock);
    if (n != m || left.readFailed() || right.readFailed()) return false;
    if (n == 0) return true;
    if (std::memcmp(blocks.get(), blocks.get() + kCompareBlock, n) != 0) return false;
  }
}

int messageOfRole(InputRole role) {
  switch (role) {
    case InputRole::Sheet:
      return kMsgIsTheSheet;
    case InputRole::Metrics:
      return kMsgIsTheMetricsFile;
    case InputRole::FileToReplace:
      return kMsgIsAFileToReplace;
    case InputRole::FileToImport:
      return kMsgIsAFileToImport;
  }
  return kMsgIsTheSheet;
}

}  // namespace

std::filesystem::path realOutputPath(const std::filesystem::path& path) {
  // The directory's links are followed as far as it exists; the rest of it, and the name,
  // are taken as written, lexically normal.
  std::error_code error;
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
  std::filesystem::path real = std::filesystem::weakly_canonical(parent, error);
  if (error) real = std::filesystem::absolute(parent, error);
  if (error) real = parent;
  return (real / path.filename()).lexically_normal();
}

namespace {

// realOutputPath for many outputs, most of them in a few directories: each directory is
// resolved once.
class RealPaths {
 public:
  std::filesystem::path of(const std::filesystem::path& path) {
    const std::filesystem::path parent = path.parent_path();
    auto found = directories_.find(parent.native());
    if (found == directories_.end()) {
      const std::filesystem::path real = realOutputPath(parent / "x").parent_path();
      found = directories_.emplace(parent.native(), real).first;
    }
    return found->second / path.filename();
  }

 private:
  std::map<std::filesystem::path::string_type, std::filesystem::path> directories_;
};

}  // namespace

OutputSet::~OutputSet() {
  for (Output& output : outputs_) dropTemporary(output);
}

void OutputSet::addInput(InputRole role, const std::filesystem::path& path) {
  Input input;
  input.role = role;
  input.path = path;
  input.found = stampFile(path, input.stamp);
  std::lock_guard<std::mutex> lock(mutex_);
  inputs_.push_back(std::move(input));
}

bool OutputSet::open(File& file, const std::filesystem::path& path, const char* mode, int failure,
                     std::string argument, size_t& slot, bool leaveUnchanged) {
  Output output;
  output.path = path;
  output.leaveUnchanged = leaveUnchanged;
  output.failure = failure;
  output.argument = std::move(argument);
  if (!findOutputTarget(path, output.target)) {
    file.refuse(ELOOP);
    return false;
  }
  const FileKind kind = output.target.kind;
  if (kind == FileKind::Directory || kind == FileKind::Other) {
    file.refuse(kind == FileKind::Directory ? EISDIR : EACCES);
    return false;
  }
  if (kind == FileKind::Regular || kind == FileKind::Missing) {
    if (!openBeside(file, output, mode)) return false;
  } else if (!output.target.writable) {
    // A device or a pipe is written as it stands, so a protected one is refused at once.
    file.refuse(output.target.refusal != 0 ? output.target.refusal : EACCES);
    return false;
  } else if (!openFile(file, output.target.path, mode)) {
    // A device or a pipe cannot be renamed over: it is written as it stands.
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  slot = outputs_.size();
  outputs_.push_back(std::move(output));
  return true;
}

bool OutputSet::openBeside(File& file, Output& output, const char* mode) {
  const OutputTarget& target = output.target;
  const std::filesystem::path directory = target.path.parent_path();
  if (!openTemporaryFile(file, directory, mode, output.temporary)) {
    if (file.errorCode() == ENOENT && target.kind == FileKind::Missing &&
        fileKind(directory.empty() ? std::filesystem::path(".") : directory) == FileKind::Missing) {
      file.refuse(kReasonNoOutputDirectory);
      return false;
    }
    // A read-only file whose directory takes no new file either (a read-only file system)
    // is still compared, through a stream that keeps nothing: if it is unchanged the run
    // succeeds without writing.
    if (target.writable || !output.leaveUnchanged || !openFile(file, nullDevice(), mode) ||
        !file.compareWith(target.path)) {
      if (!target.writable && target.refusal != 0) {
        file.discard();
        file.refuse(target.refusal);
      }
      return false;
    }
    return true;
  }
  // The output replaces a file: while the bytes agree with it, nothing is written. They are
  // compared with a name of their own for the file, which another run cannot replace.
  if (target.kind == FileKind::Regular) {
    givePermissions(output.temporary, target);
    if (!output.leaveUnchanged) return true;
    const bool kept = target.writable &&
                      keepUnderTemporaryName(target.path, directory, output.kept, output.keptStamp);
    file.compareWith(kept ? output.kept : target.path);
  }
  return true;
}

bool OutputSet::close(File& file, size_t slot) {
  const bool written = file.close();
  const bool unchanged = file.matchedEarlier();
  std::lock_guard<std::mutex> lock(mutex_);
  Output& output = outputs_[slot];
  output.closed = written;
  output.unchanged = written && unchanged;
  if (!written) dropTemporary(output);
  return written;
}

void OutputSet::reportFailure(const Output& output) {
  printError(getMessage(output.failure, {argString(output.argument)}));
}

void OutputSet::dropTemporary(Output& output) {
  if (!output.kept.empty()) {
    removeFile(output.kept);
    releaseTemporaryName(output.kept);
    output.kept.clear();
  }
  if (output.temporary.empty() || output.placed) return;
  removeFile(output.temporary);
  releaseTemporaryName(output.temporary);
  output.temporary.clear();
}

bool OutputSet::commit() {
  // Every output is closed by now and nothing else touches the set. The lock is let go
  // before the steps side by side: held across them, it would be taken before the pool's
  // own lock here and after it in the tasks that open outputs.
  std::unique_lock<std::mutex> lock(mutex_);
  if (!sheetUnchanged()) return false;
  RealPaths real;
  for (Output& output : outputs_) output.key = real.of(output.target.path);
  dropSuperseded();
  if (!targetsApart()) return false;
  lock.unlock();
  findUnchangedTextOutputs();
  // Runs that share a directory put their outputs in place one at a time, each its whole
  // set; what one run found unchanged is looked at again once the others are done.
  lockDirectories();
  recheckUnchanged();
  const bool placed = replaceable() && putInPlace();
  locks_.clear();
  return placed;
}

void OutputSet::lockDirectories() {
  // In one order in every run, so that two runs that share more than one directory never
  // wait for each other's.
  std::set<std::filesystem::path> directories;
  for (const Output& output : outputs_) {
    if (!output.superseded && !output.temporary.empty()) {
      directories.insert(output.key.parent_path());
    }
  }
  for (const std::filesystem::path& directory : directories) {
    auto lock = std::make_unique<DirectoryLock>();
    if (lock->lock(directory)) locks_.push_back(std::move(lock));
  }
}

void OutputSet::recheckUnchanged() {
  for (Output& output : outputs_) {
    if (output.superseded || !output.unchanged || output.kept.empty()) continue;
    FileStamp now;
    output.restore = !stampFile(output.target.path, now) || !(now == output.keptStamp);
  }
}

bool OutputSet::replaceable() const {
  // A file the user may not write is left as it is when its bytes stay; when they would
  // change, the run fails here, before any output is put in place.
  for (const Output& output : outputs_) {
    if (output.superseded || output.unchanged || output.target.writable) continue;
    reportFailure(output);
    printFileError(output.path, output.target.refusal != 0 ? output.target.refusal : EACCES);
    return false;
  }
  return true;
}

bool OutputSet::sheetUnchanged() const {
  // Every byte that reached an output was checked as the sheet stood when it was read; if
  // it is another file now, the outputs are of a sheet that no longer exists.
  for (const Input& input : inputs_) {
    FileStamp now;
    if (input.role != InputRole::Sheet || !input.found) continue;
    if (!stampFile(input.path, now) || !(now == input.stamp)) {
      printError(getMessage(kMsgReadCsvFailed, {argString(pathToUtf8(input.path))}));
      printError(getMessage(kMsgSheetChanged));
      return false;
    }
  }
  return true;
}

void OutputSet::dropSuperseded() {
  // A later output of the same kind under the very same name takes the earlier one's
  // place (two language columns whose names fold to one file): the later one is left.
  // A run may write hundreds of thousands of tables, so outputs are paired by lookup.
  std::set<std::pair<int, std::filesystem::path::string_type>> later;
  for (size_t k = outputs_.size(); k-- > 0;) {
    if (!later.emplace(outputs_[k].failure, outputs_[k].key.native()).second) {
      outputs_[k].superseded = true;
      dropTemporary(outputs_[k]);
    }
  }
}

bool OutputSet::targetsApart() const {
  std::map<std::pair<uint64_t, uint64_t>, size_t> existingTargets;
  std::map<std::filesystem::path::string_type, size_t> missingTargets;
  for (size_t k = 0; k < outputs_.size(); ++k) {
    const Output& output = outputs_[k];
    if (output.superseded) continue;
    // Only what was written and closed without error is put in place.
    if (!output.closed) {
      reportFailure(output);
      return false;
    }
    if (output.target.kind != FileKind::Missing) {
      for (const Input& input : inputs_) {
        if (output.overSheet && input.role == InputRole::Sheet) continue;
        if (input.found && input.stamp.id == output.target.stamp.id) {
          reportFailure(output);
          printError(getMessage(messageOfRole(input.role), {argString(pathToUtf8(input.path))}));
          return false;
        }
      }
    }
    // The first earlier output that is the same file: by identity when the file exists, by
    // its path when it is still to be made.
    size_t first = k;
    if (output.target.kind != FileKind::Missing) {
      const FileId& id = output.target.stamp.id;
      first = existingTargets.emplace(std::make_pair(id.device, id.index), k).first->second;
    } else {
      first = missingTargets.emplace(output.key.native(), k).first->second;
    }
    if (first != k) {
      reportFailure(output);
      const Output& other = outputs_[first];
      printError(getMessage(kMsgIsAnotherOutput, {argString(pathToUtf8(other.path))}));
      return false;
    }
  }
  return true;
}

void OutputSet::findUnchangedTextOutputs() {
  // Outputs that could not be compared as they were written (text streams that change
  // their line ends) are compared now, when their size is the earlier file's.
  std::vector<size_t> toCompare;
  for (size_t k = 0; k < outputs_.size(); ++k) {
    Output& output = outputs_[k];
    if (output.superseded || output.unchanged || !output.leaveUnchanged ||
        output.temporary.empty() || output.target.kind != FileKind::Regular) {
      continue;
    }
    FileStamp written;
    if (stampFile(output.temporary, written) && written.size == output.target.stamp.size) {
      toCompare.push_back(k);
    }
  }
  std::vector<char> same(toCompare.size(), 0);
  runTasks(toCompare.size(), kCompareThreads, [&](size_t k) {
    const Output& output = outputs_[toCompare[k]];
    same[k] =
        sameBytes(output.temporary, output.kept.empty() ? output.target.path : output.kept) ? 1 : 0;
  });
  for (size_t k = 0; k < toCompare.size(); ++k) {
    if (same[k] != 0) outputs_[toCompare[k]].unchanged = true;
  }
}

bool OutputSet::putInPlace() {
  // The renames: a signal that comes now waits until they are done, so that it ends the run
  // either before any output is in place or after all are.
  holdSignals(true);
  bool placed = true;
  std::vector<Output*> swapped;
  for (Output& output : outputs_) {
    if (output.superseded || output.temporary.empty()) continue;
    if (output.unchanged && !output.restore) {
      dropTemporary(output);
      continue;
    }
    // An unchanged output whose file another run replaced gets back the file it matched.
    if (!swapInto(output.restore ? output.kept : output.temporary, output.target.path)) {
      const int error = errno;
      reportFailure(output);
      printError(getMessage(kMsgNotPutInPlace));
      printFileError(output.path, error != 0 ? error : EIO);
      placed = false;
      break;
    }
    if (output.restore) {
      dropTemporary(output);  // the other run's file, now under the kept name, goes too
      continue;
    }
    output.placed = true;
    swapped.push_back(&output);
  }
  // What the outputs replaced may be left under their temporary names.
  runTasks(swapped.size(), kCompareThreads, [&](size_t k) { removeFile(swapped[k]->temporary); });
  for (Output* output : swapped) {
    releaseTemporaryName(output->temporary);
    dropTemporary(*output);  // its kept name, if any
  }
  holdSignals(false);
  return placed;
}

void OutputSet::writeOverSheet(size_t slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  outputs_[slot].overSheet = true;
}

void OutputSet::setListRank(size_t slot, uint64_t rank) {
  std::lock_guard<std::mutex> lock(mutex_);
  outputs_[slot].listRank = rank;
}

std::vector<std::filesystem::path> OutputSet::outputPaths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<const Output*> listed;
  for (const Output& output : outputs_) listed.push_back(&output);
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Output* a, const Output* b) { return a->listRank < b->listRank; });
  // A run may write hundreds of thousands of tables: names met are looked up, not compared
  // with every earlier one.
  std::vector<std::filesystem::path> paths;
  std::set<std::filesystem::path> seen;  // by the paths' own comparison, as == compares
  for (const Output* output : listed) {
    if (seen.insert(output->path).second) paths.push_back(output->path);
  }
  return paths;
}

std::vector<std::filesystem::path> OutputSet::inputPaths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::filesystem::path> paths;
  for (const Input& input : inputs_) {
    bool seen = false;
    for (const std::filesystem::path& path : paths) seen = seen || path == input.path;
    if (!seen) paths.push_back(input.path);
  }
  return paths;
}

void reportInputKind(const std::filesystem::path& path) {
  int message = -1;
  switch (fileKind(path)) {
    case FileKind::Fifo:
      message = kMsgIsNamedPipe;
      break;
    case FileKind::Socket:
      message = kMsgIsSocket;
      break;
    case FileKind::Device:
      message = kMsgIsDevice;
      break;
    default:
      return;
  }
  // The reason unconverted: the line that holds it converts it once.
  const std::string reason = getMessage(message, {}, japaneseMessages == 1, 65001);
  printError(getMessage(kMsgFileReason, {argString(pathToUtf8(path)), argString(reason)}));
}

}  // namespace korvane
