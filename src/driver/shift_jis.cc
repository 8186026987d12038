#include "driver/shift_jis.h"

#include <algorithm>
#include <iterator>

#include "driver/decode.h"

namespace korvane {

namespace {

struct ShiftJisRow {
  uint16_t codePoint;
  uint16_t code;
};

// The JIS X 0208 double-byte rows of the published mapping, ascending by code point.
constexpr ShiftJisRow kShiftJisTable[] = {
#include "shift_jis_table.inc"
};

}  // namespace

size_t shiftJisTableSize() { return std::size(kShiftJisTable); }

uint16_t shiftJisCode(uint32_t codePoint) {
  if (codePoint > 0xFFFF) return 0;
  const auto* end = std::end(kShiftJisTable);
  const auto* row = std::lower_bound(
      std::begin(kShiftJisTable), end, codePoint,
      [](const ShiftJisRow& r, uint32_t cp) { return r.codePoint < cp; });
  return row != end && row->codePoint == codePoint ? row->code : 0;
}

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
    // Below U+00FF the byte is passed through: the console shows ASCII as it is.
    if (cp < 0xFF) {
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
