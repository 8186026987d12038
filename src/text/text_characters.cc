#include "text/text_characters.h"

namespace korvane {

uint64_t countedLength(std::string_view text) {
  uint64_t length = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '{') {
      FormatSpec spec;
      const size_t next = parsePlaceholder(spec, text, pos);
      if (spec.valid) {
        const int64_t width = spec.width < 0 ? -int64_t{spec.width} : int64_t{spec.width};
        length += width > 0 ? static_cast<uint64_t>(width) : 1;
        pos = next;
      } else {
        ++length;
        pos = next + 1;
      }
      continue;
    }
    // A CR LF is one line break; every other code point starts with a byte that is no
    // continuation byte.
    if (c == '\n' && pos > 0 && text[pos - 1] == '\r') {
      ++pos;
      continue;
    }
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++length;
    ++pos;
  }
  return length;
}

}  // namespace korvane
