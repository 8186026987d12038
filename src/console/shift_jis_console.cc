#include "console/shift_jis_console.h"

#include "text/decode.h"
#include "text/shift_jis.h"

namespace korvane {

bool convertToShiftJis(const char* text, size_t size, std::string& out) {
  out.clear();
  out.reserve(4096);
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(text);
  reader.size = size;
  reader.encoding = TextEncoding::Utf8;
  while (reader.position < reader.size) {
    const uint32_t cp = readCodePoint(reader);
    if (cp & InvalidCharacter) {
      out.clear();
      return false;
    }
    // ASCII is passed through as it is. Every other character goes through the table: a
    // code point from U+0080 on written as its own byte would be a Shift_JIS lead byte (or
    // a half-width katakana) and swallow or garble what follows it.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    const uint16_t code = shiftJisCode(cp);
    if (code == 0) {
      out += "??";
    } else {
      out.push_back(static_cast<char>(code >> 8));
      out.push_back(static_cast<char>(code & 0xFF));
    }
  }
  return true;
}

}  // namespace korvane
