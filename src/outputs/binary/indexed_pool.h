#pragma once
// The reserved codes of indexed strings and the encoding of a placeholder's format.

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/format.h"

namespace korvane {

constexpr uint16_t kIndexedEndOfText = 0xFFFF;
constexpr uint16_t kIndexedPlaceholder = 0xFFF1;
constexpr uint16_t kIndexedLineBreak = 0xFFF0;

// The format items of one placeholder, in the order the application reads them.
struct PlaceholderCode {
  std::array<uint16_t, 6> items{};
  size_t count = 0;
};

// The items (0xE000 to 0xE5FF) that precede a placeholder's code for `spec`.
PlaceholderCode encodePlaceholder(const FormatSpec& spec);

}  // namespace korvane
