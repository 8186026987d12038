#pragma once
// The system's reasons for failed file operations, in words, for the line after the one
// that names the failed step.

#include <filesystem>
#include <string>

namespace korvane {

// The reason of a system error code (errno) in the console language, as UTF-8: the
// catalog's text for the common ones, the system's own (English) text for the rest.
std::string fileErrorReason(int code);

// The console text "PATH: reason" for a failure at `path` with the system error code
// `code`; empty for code 0 (no reason known).
std::string fileErrorLine(const std::filesystem::path& path, int code);

// Prints fileErrorLine as an error, when there is a reason.
void printFileError(const std::filesystem::path& path, int code);

}  // namespace korvane
