// POSIX: standard output has no text mode, so the bytes go out as they are.

#include <cstdio>

#include "platform/standard_output.h"

namespace korvane {

bool writeStandardOutputBytes(std::string_view bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  return std::fflush(stdout) == 0 && written;
}

}  // namespace korvane
