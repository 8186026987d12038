#pragma once
// Runs the built executable in a fresh temporary directory and captures what it did.
// KORVANE_EXE (the executable) and KORVANE_RUNNER (a program to start it with, e.g. "wine")
// in the environment select another build than the one next to the tests; KORVANE_TARGET
// "windows" tells the tests to expect the Windows line ends and path separator.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::e2e {

// What one run of the tool did. Inside a TEST body the bare name Run is GoogleTest's own
// member function, so write `const auto run = box.run(...)` or `e2e::Run` there.
struct Run {
  int status = -1;
  std::string out;  // standard output, bytes as written
  std::string err;  // standard error, bytes as written
};

// A temporary working directory, removed with everything in it at destruction.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // Writes a file (creating its parent directories) with exactly these bytes.
  void write(const std::string& relative, std::string_view bytes) const;
  // The bytes of a file; empty when it does not exist.
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  // Creates a directory (and its parents).
  void mkdir(const std::string& relative) const;
  // Creates a named pipe (POSIX).
  void mkfifo(const std::string& relative) const;
  // The names of the regular files directly in a directory of the sandbox, sorted.
  std::vector<std::string> files(const std::string& relative = ".") const;

  // Runs the tool with these arguments in the sandbox. `env` entries ("NAME=value") are
  // added to a clean environment that holds PATH, HOME and LC_ALL=C unless overridden (under
  // a runner LC_ALL=C.UTF-8, so that Wine passes UTF-8 names through, and WINEDEBUG=-all);
  // an entry "NAME" without '=' removes that variable.
  // `fileSizeLimit` > 0 runs it under that RLIMIT_FSIZE (in bytes), SIGXFSZ left as it is
  // (the tool ignores it) except under a runner, where it is ignored; the
  // console output is read through pipes, so the limit applies to the tool's files only.
  // Under a runner the tool is first started once without a limit, so that the runner's
  // server (Wine's) is up and does not inherit the limit.
  Run run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
          long long fileSizeLimit = 0) const;

  // Runs from now on get at most `bytes` of address space (RLIMIT_AS); 0 lifts the limit.
  // POSIX builds only: a runner such as Wine does not start under such a limit.
  void limitMemory(long long bytes) { memoryLimit_ = bytes; }
  // Runs from now on are killed (and fail the test) after `seconds`: for runs that could
  // hang, such as one given a pipe to read.
  void limitTime(int seconds) { timeLimit_ = seconds; }

  // Runs the tool like run(), and sends it `signal` (unless 0) as soon as `ready` (asked
  // every millisecond or so while it runs) returns true. Signals reach POSIX builds only: a
  // runner would take them for itself.
  Run runAndSignal(const std::vector<std::string>& args, const std::function<bool()>& ready,
                   int signal) const;

 private:
  // Starts argv[0] (searched in PATH) with exactly this environment and waits for it.
  Run execute(std::vector<std::string> argv, std::vector<std::string> environment,
              long long fileSizeLimit, const std::function<bool()>* ready = nullptr,
              int signal = 0) const;

  std::filesystem::path dir_;
  long long memoryLimit_ = 0;
  int timeLimit_ = 0;
};

// Every regular file of a sandbox's top directory with its bytes: what a run that must
// write nothing is compared against.
using Snapshot = std::map<std::string, std::string>;
inline Snapshot snapshot(const Sandbox& box) {
  Snapshot files;
  for (const std::string& name : box.files()) files[name] = box.read(name);
  return files;
}

// True when the tests run against the Windows build.
bool onWindows();
// The reason the tool gives for a write cut short by Sandbox::run's file size limit: Wine
// hands the system's "file too large" to the program as an invalid argument.
std::string fileSizeLimitReason();
// `text` with every LF written as the platform's text line end (CR LF on Windows).
std::string nl(std::string_view text);
// The separator a path join inserts: "/" on POSIX, "\\" on Windows.
std::string sep();

// `utf8` converted to Shift_JIS by the system's own converter, so that expected bytes do not
// come from the tool; a test failure when the system cannot convert it.
std::string toShiftJis(const std::string& utf8);

// `v` as four little-endian bytes, the byte order of every file the tool reads or writes.
std::string le32(uint32_t v);

// A font metrics file with one glyph record per code point, in the order given, every other
// byte of header and records `fill`.
std::string fontFile(const std::vector<uint32_t>& codePoints, char fill = '\0');

// The bytes of a file anywhere (empty when it cannot be read), such as the repository's own.
std::string fileBytes(const std::filesystem::path& path);

// A shell word that stands for `text` exactly.
std::string shellQuoted(const std::string& text);

// Compiles the sandbox's C++ file `source` with the host compiler (C++17, warnings as errors,
// `flags` added) into the sandbox's program `program`; false with the compiler's messages
// in `messages` when it does not build.
bool compileProgram(const Sandbox& box, const std::string& source, const std::string& program,
                    const std::string& flags, std::string& messages);

// What a program of the sandbox printed when it ran there with `arguments` (shell words).
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};
ProgramRun runProgram(const Sandbox& box, const std::string& program,
                      const std::string& arguments = {});

}  // namespace korvane::e2e
