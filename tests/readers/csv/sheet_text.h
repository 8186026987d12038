#pragma once
// Test text of sheets in every encoding a sheet may have, for the tests of the CSV reader.

#include <cstdint>
#include <string>
#include <vector>

#include "text/decode.h"

namespace korvane::test_text {

// The code points of well-formed UTF-8 test text (NUL included).
inline std::vector<uint32_t> codePoints(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(length);
  }
  return out;
}

inline bool isUtf32(TextEncoding encoding) {
  return encoding == TextEncoding::Utf32BE || encoding == TextEncoding::Utf32LE;
}

// Appends one code unit of a UTF-16 or UTF-32 encoding, whatever its value.
inline void appendUnit(std::string& out, uint32_t value, TextEncoding encoding) {
  const bool big = encoding == TextEncoding::Utf16BE || encoding == TextEncoding::Utf32BE;
  const int width = isUtf32(encoding) ? 4 : 2;
  for (int k = 0; k < width; ++k) {
    out.push_back(static_cast<char>((value >> (big ? 8 * (width - 1 - k) : 8 * k)) & 0xFF));
  }
}

// Appends `cp` in a UTF-16 or UTF-32 encoding, as a surrogate pair where UTF-16 needs one.
inline void appendCodePoint(std::string& out, uint32_t cp, TextEncoding encoding) {
  if (isUtf32(encoding) || cp < 0x10000) {
    appendUnit(out, cp, encoding);
  } else {
    appendUnit(out, 0xD800 + ((cp - 0x10000) >> 10), encoding);
    appendUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), encoding);
  }
}

// Well-formed UTF-8 `utf8` in `encoding`, without a byte order mark.
inline std::string encode(const std::string& utf8, TextEncoding encoding) {
  if (encoding == TextEncoding::Utf8) return utf8;
  std::string out;
  for (uint32_t cp : codePoints(utf8)) appendCodePoint(out, cp, encoding);
  return out;
}

}  // namespace korvane::test_text
