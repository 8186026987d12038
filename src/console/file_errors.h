#pragma once
// The system's reasons for failed file operations, in words, for the line after the one
// that names the failed step.

#include <filesystem>
#include <string>

namespace korvane {

// The reason of a system error code (errno) in the console language, as UTF-8: the
// catalog's text for the common ones, the system's own (English) text for the rest.
std::string fileErrorReason(int code);

// Prints the error "PATH: reason" for a failure at `path` with the system error code
// `code`; prints nothing for code 0 (no reason known).
void printFileError(const std::filesystem::path& path, int code);

}  // namespace korvane
