#include "text/shift_jis.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>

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

// The table read in the other direction, by the code's offset from the first lead byte:
// built once, at the first Shift_JIS sheet, as a direct lookup for every character.
constexpr uint16_t kFirstLead = 0x81;
using ReverseTable = std::array<uint16_t, 0x10000 - (kFirstLead << 8)>;

const ReverseTable& reverseTable() {
  static const std::unique_ptr<ReverseTable> table = [] {
    auto built = std::make_unique<ReverseTable>();
    built->fill(0);
    for (const ShiftJisRow& row : kShiftJisTable) {
      if (row.code >= (kFirstLead << 8)) (*built)[row.code - (kFirstLead << 8)] = row.codePoint;
    }
    return built;
  }();
  return *table;
}

}  // namespace

uint32_t shiftJisCodePoint(uint16_t code) {
  if (code < (kFirstLead << 8)) return 0;
  return reverseTable()[code - (kFirstLead << 8)];
}

int decodeShiftJis(const uint8_t* data, const uint8_t* end, uint32_t& codePoint) {
  const uint8_t lead = data[0];
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  if (lead >= 0xA1 && lead <= 0xDF) {
    codePoint = 0xFF61 + (lead - 0xA1u);  // half-width katakana
    return 1;
  }
  if (end - data < 2) return 0;
  codePoint = shiftJisCodePoint(static_cast<uint16_t>(lead << 8 | data[1]));
  return codePoint != 0 ? 2 : 0;
}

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
