#pragma once
// What a message text shows, character by character: its length as a length limit counts
// it, and the characters it draws outside its placeholders. Both read the placeholders as
// the formatter does (korvane/format.h), so a text never counts one way and prints another.

#include <cstdint>
#include <string_view>

#include "korvane/format.h"

namespace korvane {

// The length of `text` against a limit: Unicode code points, a line break (CR, LF or CR LF)
// as one; a placeholder as its width when it gives one (a width is a minimum, so this is a
// lower bound) and as 1 otherwise; "{{" as the one "{" it prints.
uint64_t countedLength(std::string_view text);

// Calls take(codePoint) for every character of `text` outside its placeholders, in order,
// "{{" as one "{"; control characters included, ill-formed bytes skipped.
template <class Take>
void forEachShownCharacter(std::string_view text, Take take) {
  size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<uint8_t>(text[pos]);
    if (byte == '{') {
      FormatSpec spec;
      const size_t next = parsePlaceholder(spec, text, pos);
      if (spec.valid) {
        pos = next;
        continue;
      }
      take(uint32_t{'{'});
      pos = next + 1;  // "{{" or a lone "{": one brace shown
      continue;
    }
    if (byte < 0x80) {
      take(uint32_t{byte});
      ++pos;
      continue;
    }
    int length = 0;
    uint32_t codePoint = 0;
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
    if (length == 0 || pos + static_cast<size_t>(length) > text.size()) {
      ++pos;  // a stray continuation byte or a cut sequence: no character
      continue;
    }
    for (int k = 1; k < length; ++k) {
      codePoint = (codePoint << 6) | (static_cast<uint8_t>(text[pos + k]) & 0x3Fu);
    }
    take(codePoint);
    pos += static_cast<size_t>(length);
  }
}

}  // namespace korvane
