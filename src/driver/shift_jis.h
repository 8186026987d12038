#pragma once
// Conversion of UTF-8 console text for a Shift_JIS (code page 932) console.

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvane {

// Converts UTF-8 text to Shift_JIS; characters Shift_JIS lacks become "??". False, with `out`
// emptied, when the text is not UTF-8.
bool convertToShiftJis(const char* text, size_t size, std::string& out);

// The Shift_JIS code (lead byte high) of a code point of the JIS X 0208 table, or 0.
uint16_t shiftJisCode(uint32_t codePoint);

// The number of rows of the table (6879).
size_t shiftJisTableSize();

}  // namespace korvane
