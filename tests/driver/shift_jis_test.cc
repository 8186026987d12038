#include "driver/shift_jis.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korvane {
namespace {

bool convert(const std::string& text, std::string& out) {
  return convertToShiftJis(text.data(), text.size(), out);
}

TEST(ConvertToShiftJis, Conversions) {
  struct Case {
    std::string utf8;
    std::string expected;
  };
  const Case cases[] = {
      {"\xE6\x88\x90\xE5\x8A\x9F\xEF\xBC\x8E", "\x90\xAC\x8C\xF7\x81\x44"},  // 成功．
      {"plain ASCII, with \\ and ~", "plain ASCII, with \\ and ~"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // a NUL is passed through
      // Below U+00FF the code point is the byte, even where the table has a row.
      {"\xC3\xA9", "\xE9"},
      {"\xC2\xA2", "\xA2"},
      {"\xC3\xBE", "\xFE"},
      // Characters outside JIS X 0208.
      {"\xC3\xBF", "??"},        // U+00FF
      {"\xEF\xBD\xA1", "??"},    // U+FF61, half-width katakana
      {"\xF0\x9F\x98\x80", "??"},  // U+1F600
      {"\xC4\x80", "??"},        // U+0100
      {"\xE3\x81\x82x\xEF\xBF\xA5", "\x82\xA0x\x81\x8F"},  // あx￥
      {"\xE3\x80\x9C", "\x81\x60"},  // wave dash
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_TRUE(convert(c.utf8, out)) << c.utf8;
    EXPECT_EQ(out, c.expected) << c.utf8;
  }
}

TEST(ConvertToShiftJis, TextThatIsNotUtf8Fails) {
  for (const std::string& text :
       {std::string("\xFF"), std::string("ok \xFF"), std::string("\xE6\x88"),
        std::string("\xED\xA0\x80"), std::string("\xC0\x80"), std::string("\x80")}) {
    std::string out = "stale";
    EXPECT_FALSE(convert(text, out)) << text;
    EXPECT_TRUE(out.empty()) << text;
  }
}

TEST(ConvertToShiftJis, EmptyText) {
  std::string out = "stale";
  EXPECT_TRUE(convertToShiftJis("", 0, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(convertToShiftJis(nullptr, 0, out));
  EXPECT_TRUE(out.empty());
}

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

}  // namespace
}  // namespace korvane
