#pragma once
// The outputs of one run, put in place all together or not at all: each is written to a
// temporary file beside its target, and only when every output has been written whole and
// none of them is an input of the run (or another output) are they renamed over their
// targets. An output whose new bytes equal its file's is left as it is, time and all.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/replacing.h"

namespace korvane {

// What an input is to the run, for the message that names it.
enum class InputRole { Sheet, Metrics, FileToReplace, FileToImport };

class OutputSet {
 public:
  OutputSet() = default;
  // Removes every temporary file that was not put in place.
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Notes a file the run reads: no output may be written over it. The sheet's stamp is
  // taken now and looked at again before anything is put in place.
  void addInput(InputRole role, const std::filesystem::path& path);

  // Opens `file` (mode "w" or "wb") for the output `path`, reported on failure by catalog
  // message `failure` with `argument`; sets `slot` to the output's number. A regular file or
  // none gets a temporary file beside it; a device or a pipe is written directly. False,
  // printing nothing, when the output cannot be written at all (a read-only file, a
  // directory, a missing directory). With `leaveUnchanged` false the output is put in
  // place even when its bytes are the file's (its time is then the run's).
  bool open(File& file, const std::filesystem::path& path, const char* mode, int failure,
            std::string argument, size_t& slot, bool leaveUnchanged = true);
  // Closes the output's stream; false, printing nothing, when any write failed.
  bool close(File& file, size_t slot);
  // Lists output `slot` at `rank` in outputPaths (every output is at 0 until given one), so
  // that outputs opened side by side are listed in an order of the caller's.
  void setListRank(size_t slot, uint64_t rank);

  // Lets output `slot` be written over the sheet: the one output that may be an input, for
  // a run that merges translations into its sheet. The check that the sheet did not change
  // since it was read still comes first.
  void writeOverSheet(size_t slot);

  // Checks that the sheet is unchanged and that no output is an input or another output,
  // then renames every changed output over its target; false after printing the failing
  // output's message and why. Call once, after every output was closed without error.
  bool commit();

  // The outputs as named, by their list ranks and, within a rank, in the order they were
  // opened; each once.
  std::vector<std::filesystem::path> outputPaths() const;
  // The inputs as named, in the order they were noted, each once.
  std::vector<std::filesystem::path> inputPaths() const;

 private:
  struct Input {
    InputRole role = InputRole::Sheet;
    std::filesystem::path path;
    bool found = false;  // the stamp was taken
    FileStamp stamp;
  };
  struct Output {
    std::filesystem::path path;       // as named
    OutputTarget target;              // what the path led to when it was opened
    std::filesystem::path key;        // realOutputPath of the target, set by commit
    std::filesystem::path temporary;  // empty when written directly
    // A name of its own for the file it replaces (see keepUnderTemporaryName), so that an
    // output found unchanged can still be put in place when another run replaced the file
    // meanwhile; empty when there is none.
    std::filesystem::path kept;
    FileStamp keptStamp;
    int failure = 0;
    std::string argument;
    bool closed = false;
    bool leaveUnchanged = true;
    bool unchanged = false;   // its bytes equal the target's: the target stays
    bool superseded = false;  // a later output of the same kind took its name
    bool placed = false;      // renamed over its target
    bool overSheet = false;   // see writeOverSheet
    bool restore = false;     // unchanged, yet another run replaced its file since
    uint64_t listRank = 0;    // see setListRank
  };
  // open() for a regular file or none: a temporary file beside it, or for a read-only file
  // in a place that takes no new file, a stream that compares and keeps nothing.
  static bool openBeside(File& file, Output& output, const char* mode);
  // Prints the output's own failure message.
  static void reportFailure(const Output& output);
  // Removes an output's temporary file, if any.
  static void dropTemporary(Output& output);

  // The steps of commit, in order; each false after printing why.
  bool sheetUnchanged() const;
  void dropSuperseded();
  bool targetsApart() const;
  void findUnchangedTextOutputs();
  bool replaceable() const;
  void lockDirectories();
  void recheckUnchanged();
  bool putInPlace();

  mutable std::mutex mutex_;  // outputs are opened and closed side by side
  std::vector<Input> inputs_;
  std::deque<Output> outputs_;
  std::vector<std::unique_ptr<DirectoryLock>> locks_;  // held while the outputs are put in place
};

// The file `path` reaches, for comparing outputs: the real path of its directory (links
// followed, as far as the directory exists) and its name.
std::filesystem::path realOutputPath(const std::filesystem::path& path);

// Prints "PATH: reason" when a file that could not be read is a named pipe, a socket or a
// device (a directory has the system's own reason); nothing otherwise.
void reportInputKind(const std::filesystem::path& path);

}  // namespace korvane
