#pragma once
// The Shift_JIS (code page 932) double-byte table of JIS X 0208.

#include <cstddef>
#include <cstdint>

namespace korvane {

// The Shift_JIS code (lead byte high) of a code point of the JIS X 0208 table, or 0.
uint16_t shiftJisCode(uint32_t codePoint);

// The number of rows of the table (6879).
size_t shiftJisTableSize();

}  // namespace korvane
