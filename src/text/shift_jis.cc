#include "text/shift_jis.h"

#include <algorithm>
#include <iterator>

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

}  // namespace korvane
