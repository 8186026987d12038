#include "text/shift_jis.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korvane {
namespace {

TEST(ShiftJisTable, Rows) {
  EXPECT_EQ(shiftJisTableSize(), 6879u);
  struct Row {
    uint32_t codePoint;
    uint16_t code;
  };
  const Row rows[] = {
      {0x005C, 0x815F}, {0x00A2, 0x8191}, {0x2016, 0x8161}, {0x2212, 0x817C},
      {0x3000, 0x8140}, {0x301C, 0x8160}, {0x3042, 0x82A0}, {0x4E9C, 0x889F},
      {0x7199, 0xEAA4}, {0xFF0E, 0x8144}, {0xFFE5, 0x818F},
      // Not in the table: below its first row, half-width katakana, vendor extensions,
      // above its last row, beyond 16 bits.
      {0x0041, 0}, {0x00A5, 0}, {0xFF61, 0}, {0x2460, 0}, {0xFFFF, 0}, {0x1F600, 0},
      {0x10000 + 0x3042, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(shiftJisCode(row.codePoint), row.code) << std::hex << row.codePoint;
  }
}

// Every row must be found by the lookup (so the table is sorted and free of duplicates),
// and every code must be a double-byte code of JIS X 0208 between 0x8140 and 0xEAA4.
TEST(ShiftJisTable, EveryRowIsReachableAndWellFormed) {
  size_t found = 0;
  std::set<uint16_t> codes;
  for (uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
    const uint16_t code = shiftJisCode(cp);
    if (code == 0) continue;
    ++found;
    codes.insert(code);
    const int lead = code >> 8;
    const int trail = code & 0xFF;
    EXPECT_TRUE((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA)) << std::hex << cp;
    EXPECT_TRUE(trail >= 0x40 && trail <= 0xFC && trail != 0x7F) << std::hex << cp;
    EXPECT_GE(code, 0x8140) << std::hex << cp;
    EXPECT_LE(code, 0xEAA4) << std::hex << cp;
  }
  EXPECT_EQ(found, 6879u);
  EXPECT_EQ(codes.size(), 6879u);
}

// The table read the other way: every row comes back to its code point, and the bytes of a
// sheet decode one character at a time.
TEST(ShiftJisTable, DecodesEveryRowAndTheSingleBytes) {
  size_t rows = 0;
  for (uint32_t codePoint = 1; codePoint <= 0xFFFF; ++codePoint) {
    const uint16_t code = shiftJisCode(codePoint);
    if (code == 0) continue;
    ++rows;
    ASSERT_EQ(shiftJisCodePoint(code), codePoint) << std::hex << code;
  }
  EXPECT_EQ(rows, shiftJisTableSize());

  struct Case {
    std::string bytes;
    int length;
    uint32_t codePoint;
  };
  const Case cases[] = {
      {"A", 1, 'A'},
      {"\\", 1, '\\'},
      {",", 1, ','},
      {"\xB1", 1, 0xFF71},
      {"\xA1", 1, 0xFF61},
      {"\xDF", 1, 0xFF9F},
      {"\x82\xA0", 2, 0x3042},
      {"\x81\x5F", 2, 0x005C},
      {"\xEA\xA4", 2, 0x7199},
      // Bytes the table has no character for: an empty row, a byte that never leads, a
      // lead byte at the end.
      {"\x85\x40", 0, 0},
      {"\x80", 0, 0},
      {"\xA0", 0, 0},
      {"\xFD", 0, 0},
      {"\x82", 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t codePoint = 0;
    const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(decodeShiftJis(data, data + c.bytes.size(), codePoint), c.length) << c.bytes;
    if (c.length != 0) {
      EXPECT_EQ(codePoint, c.codePoint) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace korvane
