#pragma once
// Data on standard output: bytes that must arrive exactly as given, line ends included.

#include <string_view>

namespace korvane {

// Writes `bytes` to standard output unchanged, after everything printed before them; false
// when the write fails. Console lines printed afterwards keep the platform's line ends.
bool writeStandardOutputBytes(std::string_view bytes);

// Makes a write to a closed pipe or console, or one past the file size limit, a failed write
// instead of the end of the process, so that a reader that stops early (`| head -1`) never
// cuts the run short and a run that fails cleans up.
void keepRunningWhenOutputCloses();

}  // namespace korvane
