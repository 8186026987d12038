// POSIX: standard output has no text mode, so the bytes go out as they are.

#include <csignal>
#include <cstdio>

#include "platform/standard_output.h"

namespace korvane {

bool writeStandardOutputBytes(std::string_view bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  return std::fflush(stdout) == 0 && written;
}

void keepRunningWhenOutputCloses() {
  // Console write errors are ignored; SIGPIPE would turn the first of them into the end of
  // the run, with files half done. Ignored, the write fails with EPIPE and the run goes on.
  std::signal(SIGPIPE, SIG_IGN);
  // Likewise a write past the file size limit (ulimit -f) fails with "file too large", and
  // the run cleans up as after any failed write, instead of ending at once.
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace korvane
