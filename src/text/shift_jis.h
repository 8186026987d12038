#pragma once
// The Shift_JIS (code page 932) double-byte table of JIS X 0208.

#include <cstddef>
#include <cstdint>

namespace korvane {

// The Shift_JIS code (lead byte high) of a code point of the JIS X 0208 table, or 0.
uint16_t shiftJisCode(uint32_t codePoint);

// The code point of a Shift_JIS double-byte code (lead byte high) of the table, or 0.
uint32_t shiftJisCodePoint(uint16_t code);

// Decodes one Shift_JIS character at `data` (before `end`): ASCII and the half-width
// katakana as single bytes, the table's double-byte codes as pairs. Returns the bytes it
// takes (1 or 2) with the code point in `codePoint`, or 0 when the bytes there are no
// character of the table (also a lead byte cut off by `end`).
int decodeShiftJis(const uint8_t* data, const uint8_t* end, uint32_t& codePoint);

// The number of rows of the table (6879).
size_t shiftJisTableSize();

}  // namespace korvane
