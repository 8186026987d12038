// The harness always runs on Linux: it starts either the Linux executable directly or the
// Windows one through a runner such as Wine. Output is taken through pipes rather than files
// so that a file-size limit set for the tool's own outputs never cuts the console text short.
#include "harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <system_error>

extern char** environ;

namespace korvane::e2e {

namespace {

namespace fs = std::filesystem;

// A run under Wine starts in well under a second once its server is up; a run that takes
// this long is hung and is killed so that the rest of the tests still run.
constexpr auto kRunTimeout = std::chrono::seconds(300);

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::vector<std::string> runnerWords() {
  std::vector<std::string> words;
  std::istringstream stream(environmentValue("KORVANE_RUNNER"));
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

fs::path executable() {
  const std::string chosen = environmentValue("KORVANE_EXE");
  if (chosen.empty()) return fs::path(KORVANE_DEFAULT_EXE);
  // The tool runs in the sandbox, so a path relative to where the tests started must be
  // made absolute first.
  std::error_code error;
  const fs::path absolute = fs::absolute(chosen, error);
  return error ? fs::path(chosen) : absolute;
}

// execve does not search PATH, and the child's PATH is not ours to change.
std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  std::istringstream path(environmentValue("PATH"));
  for (std::string directory; std::getline(path, directory, ':');) {
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

void setVariable(std::vector<std::string>& environment, const std::string& entry) {
  const size_t equals = entry.find('=');
  const std::string name = entry.substr(0, equals);
  auto sameName = [&name](const std::string& existing) {
    return existing.compare(0, name.size() + 1, name + "=") == 0;
  };
  environment.erase(std::remove_if(environment.begin(), environment.end(), sameName),
                    environment.end());
  if (equals != std::string::npos) environment.push_back(entry);
}

bool passedThrough(const std::string& name, bool underRunner) {
  // Instrumented builds read their settings from these; they never change what the tool
  // prints or writes.
  static const char* const kAlways[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS",     "LSAN_OPTIONS",
                                        "TSAN_OPTIONS", "LLVM_PROFILE_FILE", "LOCPATH",
                                        "TMPDIR"};
  static const char* const kRunner[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "USER",
                                        "LOGNAME"};
  for (const char* always : kAlways) {
    if (name == always) return true;
  }
  if (!underRunner) return false;
  if (name.compare(0, 4, "WINE") == 0) return true;
  for (const char* runner : kRunner) {
    if (name == runner) return true;
  }
  return false;
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& overrides,
                                          bool underRunner) {
  std::vector<std::string> environment;
  const std::string path = environmentValue("PATH");
  environment.push_back("PATH=" + (path.empty() ? std::string("/usr/bin:/bin") : path));
  environment.push_back("HOME=" + environmentValue("HOME"));
  // Wine turns arguments and file names into wide text by the locale's codeset, and plain C
  // has none beyond ASCII; C.UTF-8 keeps English messages with UTF-8 names.
  environment.push_back(underRunner ? "LC_ALL=C.UTF-8" : "LC_ALL=C");
  if (underRunner) environment.push_back("WINEDEBUG=-all");
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (passedThrough(name, underRunner)) setVariable(environment, text);
  }
  for (const std::string& entry : overrides) setVariable(environment, entry);
  return environment;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(&text[0]);
  result.push_back(nullptr);
  return result;
}

// Reads what is waiting on a non-blocking descriptor; false once it has reached its end.
bool drain(int descriptor, std::string& into) {
  char buffer[1 << 14];
  for (;;) {
    const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

int exitStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

}  // namespace

Sandbox::Sandbox() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "korvane-e2e-XXXXXX").string();
  if (mkdtemp(&pattern[0]) == nullptr) {
    ADD_FAILURE() << "cannot create a sandbox under " << base << ": " << std::strerror(errno);
    return;
  }
  // Resolved once, so that paths the tool reports from its working directory read the same.
  dir_ = fs::canonical(pattern, error);
  if (error) dir_ = pattern;
}

Sandbox::~Sandbox() {
  if (dir_.empty()) return;
  std::error_code error;
  fs::remove_all(dir_, error);
}

void Sandbox::write(const std::string& relative, std::string_view bytes) const {
  const fs::path path = dir_ / relative;
  std::error_code error;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool ok = file != nullptr;
  if (ok && !bytes.empty()) ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr && std::fclose(file) != 0) ok = false;
  if (!ok) ADD_FAILURE() << "cannot write the fixture " << path;
}

std::string Sandbox::read(const std::string& relative) const { return fileBytes(dir_ / relative); }

std::string le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

std::string fontFile(const std::vector<uint32_t>& codePoints, char fill) {
  std::string bytes = le32(0x3BA5E2D0) + le32(0) + le32(static_cast<uint32_t>(codePoints.size())) +
                      std::string(20, fill);
  for (uint32_t c : codePoints) bytes += le32(c) + std::string(40, fill);
  return bytes;
}

std::string fileBytes(const std::filesystem::path& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char buffer[1 << 14];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

bool Sandbox::exists(const std::string& relative) const {
  // A link counts as there even when what it names is not: a copy the tool failed to remove
  // may be just that.
  std::error_code error;
  return fs::exists(fs::symlink_status(dir_ / relative, error));
}

void Sandbox::mkfifo(const std::string& relative) const {
  if (::mkfifo((dir_ / relative).c_str(), 0600) != 0) {
    ADD_FAILURE() << "cannot create the pipe " << (dir_ / relative);
  }
}

void Sandbox::mkdir(const std::string& relative) const {
  std::error_code error;
  fs::create_directories(dir_ / relative, error);
  if (error) ADD_FAILURE() << "cannot create the directory " << (dir_ / relative);
}

std::vector<std::string> Sandbox::files(const std::string& relative) const {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(dir_ / relative, error), end; !error && it != end;
       it.increment(error)) {
    if (fs::is_regular_file(it->symlink_status(error))) {
      names.push_back(it->path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

Run Sandbox::run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                 long long fileSizeLimit) const {
  std::vector<std::string> argv = runnerWords();
  const bool underRunner = !argv.empty();
  argv.push_back(executable().string());
  std::vector<std::string> environment = childEnvironment(env, underRunner);
  if (underRunner && fileSizeLimit > 0) {
    // A runner's server started by a limited run inherits the limit and fails its own
    // writes; one unlimited run first leaves a server up for the limited one to use.
    std::vector<std::string> warmUp = argv;
    warmUp.push_back("-v");
    execute(warmUp, environment, 0);
  }
  argv.insert(argv.end(), args.begin(), args.end());
  return execute(argv, environment, fileSizeLimit);
}

Run Sandbox::runAndSignal(const std::vector<std::string>& args, const std::function<bool()>& ready,
                          int signalNumber) const {
  std::vector<std::string> argv = runnerWords();
  const bool underRunner = !argv.empty();
  argv.push_back(executable().string());
  argv.insert(argv.end(), args.begin(), args.end());
  return execute(argv, childEnvironment({}, underRunner), 0, &ready, signalNumber);
}

Run Sandbox::execute(std::vector<std::string> argv, std::vector<std::string> environment,
                     long long fileSizeLimit, const std::function<bool()>* ready,
                     int signalNumber) const {
  Run result;
  const std::string program = findProgram(argv[0]);
  // Everything the child needs is built before fork: after it only async-signal-safe calls.
  std::vector<char*> argvPointers = pointers(argv);
  std::vector<char*> envPointers = pointers(environment);
  const std::string directory = dir_.string();

  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    close(outPipe[0]);
    close(outPipe[1]);
    return result;
  }
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const bool underRunner = !runnerWords().empty();

  const pid_t child = fork();
  if (child == 0) {
    // Its own process group, so that a hung run can be ended with whatever it started.
    setpgid(0, 0);
    if (input >= 0) dup2(input, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    if (chdir(directory.c_str()) != 0) _exit(126);
    if (fileSizeLimit > 0) {
      const rlimit limit = {static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
      // The tool ignores SIGXFSZ itself, so that a write past the limit fails with EFBIG; a
      // runner (Wine) is spared the signal here, as the tool's own setting never reaches it.
      if (underRunner) ::signal(SIGXFSZ, SIG_IGN);
    }
    if (memoryLimit_ > 0) {
      const rlimit limit = {static_cast<rlim_t>(memoryLimit_), static_cast<rlim_t>(memoryLimit_)};
      setrlimit(RLIMIT_AS, &limit);
    }
    execve(program.c_str(), argvPointers.data(), envPointers.data());
    static const char kFailed[] = "harness: cannot execute the tool\n";
    if (::write(2, kFailed, sizeof kFailed - 1) < 0) _exit(127);
    _exit(127);
  }
  if (input >= 0) close(input);
  close(outPipe[1]);
  close(errPipe[1]);
  if (child < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
  }
  fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
  fcntl(errPipe[0], F_SETFL, O_NONBLOCK);

  // Read both pipes while the tool runs, so that neither fills up and blocks it. The end of
  // the run is the child's exit, not the pipes' end: a server Wine starts may hold them open.
  const auto deadline = std::chrono::steady_clock::now() +
                        (timeLimit_ > 0 ? std::chrono::seconds(timeLimit_) : kRunTimeout);
  bool signalled = ready == nullptr;
  bool outOpen = true;
  bool errOpen = true;
  int waitStatus = 0;
  bool exited = false;
  while (!exited) {
    // A pipe at its end is left out, or poll would report it again and again.
    pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                     {errOpen ? errPipe[0] : -1, POLLIN, 0}};
    poll(fds, 2, !signalled ? 1 : outOpen || errOpen ? 20 : 1);
    if (outOpen) outOpen = drain(outPipe[0], result.out);
    if (errOpen) errOpen = drain(errPipe[0], result.err);
    if (!signalled && (*ready)()) {
      if (signalNumber != 0) kill(child, signalNumber);
      signalled = true;
    }
    const pid_t done = waitpid(child, &waitStatus, WNOHANG);
    if (done == child) {
      exited = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      kill(-child, SIGKILL);
      waitpid(child, &waitStatus, 0);
      ADD_FAILURE() << "the tool did not finish in time: " << argv.back();
      close(outPipe[0]);
      close(errPipe[0]);
      return result;
    }
  }
  // What the tool wrote just before it ended is still in the pipes.
  if (outOpen) drain(outPipe[0], result.out);
  if (errOpen) drain(errPipe[0], result.err);
  close(outPipe[0]);
  close(errPipe[0]);
  result.status = exitStatus(waitStatus);
  return result;
}

bool onWindows() { return environmentValue("KORVANE_TARGET") == "windows"; }

std::string fileSizeLimitReason() { return onWindows() ? "invalid argument" : "file too large"; }

std::string nl(std::string_view text) {
  if (!onWindows()) return std::string(text);
  std::string result;
  result.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') result.push_back('\r');
    result.push_back(c);
  }
  return result;
}

std::string sep() { return onWindows() ? "\\" : "/"; }

std::string toShiftJis(const std::string& utf8) {
  iconv_t converter = iconv_open("SHIFT_JIS", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no Shift_JIS converter";
    return utf8;
  }
  std::string in = utf8;
  std::string out(in.size() * 2 + 16, '\0');
  char* inPointer = &in[0];
  char* outPointer = &out[0];
  size_t inLeft = in.size();
  size_t outLeft = out.size();
  if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1)) {
    ADD_FAILURE() << "cannot convert to Shift_JIS: " << utf8;
  }
  iconv_close(converter);
  out.resize(out.size() - outLeft);
  return out;
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

bool compileProgram(const Sandbox& box, const std::string& source, const std::string& program,
                    const std::string& flags, std::string& messages) {
  // Against the Windows build the program is a Windows one too, built by the cross compiler
  // (KORVANE_TARGET_CXX) and linked statically so that it runs under the runner alone.
  std::string compiler = KORVANE_CXX_COMPILER;
  std::string targetFlags;
  if (onWindows()) {
    compiler = environmentValue("KORVANE_TARGET_CXX");
    if (compiler.empty()) compiler = "x86_64-w64-mingw32-g++-posix";
    targetFlags = " -static";
  }
  const std::string command = "cd " + shellQuoted(box.dir().string()) + " && " +
                              shellQuoted(compiler) + " -std=c++17 -Wall -Wextra -Werror " + flags +
                              targetFlags + " -o " + shellQuoted(program) + " " +
                              shellQuoted(source) + " 2> compile.log";
  const int status = std::system(command.c_str());
  messages = box.read("compile.log");
  return status == 0;
}

ProgramRun runProgram(const Sandbox& box, const std::string& program,
                      const std::string& arguments) {
  std::string start = "./" + shellQuoted(program);
  if (onWindows()) {
    start.clear();
    for (const std::string& word : runnerWords()) start += shellQuoted(word) + " ";
    start += shellQuoted(program + ".exe");
  }
  const std::string command = "cd " + shellQuoted(box.dir().string()) + " && " + start + " " +
                              arguments + " > program.out 2> program.err";
  ProgramRun result;
  const int status = std::system(command.c_str());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = box.read("program.out");
  result.err = box.read("program.err");
  return result;
}

}  // namespace korvane::e2e
