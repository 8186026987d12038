#pragma once
// What a message text shows, character by character: its length as a length limit counts
// it, and the characters it draws outside its placeholders. Both read the placeholders as
// the formatter does (korvane/format.h), so a text never counts one way and prints another.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "korvane/format.h"

namespace korvane {

// The length of `text` against a limit: Unicode code points, a line break (CR, LF or CR LF)
// as one; a placeholder as its width when it gives one (a width is a minimum, so this is a
// lower bound) and as 1 otherwise; "{{" as the one "{" it prints.
uint64_t countedLength(std::string_view text);

// The code point of the UTF-8 character at byte `pos` of `text` into `codePoint`; gives
// its length in bytes, or 0 for a byte that starts no character (a stray continuation
// byte, a sequence cut short).
inline size_t utf8CharacterAt(std::string_view text, size_t pos, uint32_t& codePoint) {
  const auto byte = static_cast<uint8_t>(text[pos]);
  if (byte < 0x80) {
    codePoint = byte;
    return 1;
  }
  size_t length = 0;
  if (byte >= 0xF0) {
    length = 4;
    codePoint = byte & 0x07u;
  } else if (byte >= 0xE0) {
    length = 3;
    codePoint = byte & 0x0Fu;
  } else if (byte >= 0xC0) {
    length = 2;
    codePoint = byte & 0x1Fu;
  }
  if (length == 0 || pos + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    codePoint = (codePoint << 6) | (static_cast<uint8_t>(text[pos + k]) & 0x3Fu);
  }
  return length;
}

// Calls take(codePoint) for every character of `text`, in order; ill-formed bytes skipped.
template <class Take>
void forEachCharacter(std::string_view text, Take take) {
  for (size_t pos = 0; pos < text.size();) {
    uint32_t codePoint = 0;
    const size_t length = utf8CharacterAt(text, pos, codePoint);
    if (length != 0) take(codePoint);
    pos += length != 0 ? length : 1;
  }
}

// Calls take(codePoint) for every character of `text` outside its placeholders, in order,
// "{{" as one "{"; control characters included, ill-formed bytes skipped.
template <class Take>
void forEachShownCharacter(std::string_view text, Take take) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '{') {
      FormatSpec spec;
      const size_t next = parsePlaceholder(spec, text, pos);
      if (!spec.valid) take(uint32_t{'{'});
      // After a placeholder; after "{{" or a lone "{", one brace shown.
      pos = spec.valid ? next : next + 1;
      continue;
    }
    uint32_t codePoint = 0;
    const size_t length = utf8CharacterAt(text, pos, codePoint);
    if (length != 0) take(codePoint);
    pos += length != 0 ? length : 1;
  }
}

}  // namespace korvane
