// Windows: standard output is a text-mode stream that writes every LF as CR LF, which would
// change data such as a sheet's CR LF record ends and the lone LFs inside its texts. It is
// switched to binary for the data alone; the console lines around it keep their CR LF.

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/standard_output.h"

namespace korvane {

bool writeStandardOutputBytes(std::string_view bytes) {
  std::fflush(stdout);
  const int descriptor = _fileno(stdout);
  const int previous = _setmode(descriptor, _O_BINARY);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  const bool flushed = std::fflush(stdout) == 0;
  if (previous != -1) _setmode(descriptor, previous);
  return written && flushed;
}

// A write to a closed pipe fails with an error code here; there is no signal to ignore.
void keepRunningWhenOutputCloses() {}

}  // namespace korvane
