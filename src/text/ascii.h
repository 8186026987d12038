#pragma once
// Case folding of ASCII letters only.

#include <string>
#include <string_view>

namespace korvane {

// `name` with its ASCII capitals made small. File names fold only these, so EN and en meet
// in one file on every file system alike, and the bytes of other scripts stay as they are.
inline std::string asciiLowerCase(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace korvane
