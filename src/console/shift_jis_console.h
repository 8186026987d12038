#pragma once
// Conversion of UTF-8 console text for a Shift_JIS (code page 932) console.

#include <cstddef>
#include <string>

namespace korvane {

// Converts UTF-8 text to Shift_JIS; characters Shift_JIS lacks become "??". False, with `out`
// emptied, when the text is not UTF-8.
bool convertToShiftJis(const char* text, size_t size, std::string& out);

}  // namespace korvane
