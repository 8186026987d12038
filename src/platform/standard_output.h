#pragma once
// Data on standard output: bytes that must arrive exactly as given, line ends included.

#include <string_view>

namespace korvane {

// Writes `bytes` to standard output unchanged, after everything printed before them; false
// when the write fails. Console lines printed afterwards keep the platform's line ends.
bool writeStandardOutputBytes(std::string_view bytes);

}  // namespace korvane
