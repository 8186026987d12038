#include "console/shift_jis_console.h"

#include <gtest/gtest.h>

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
      // From U+0080 on every character goes through the table: a single byte there would
      // start another character on the console.
      {"\xC2\xA2", "\x81\x91"},    // U+00A2, the cent sign
      {"\xC2\xA7x", "\x81\x98x"},  // U+00A7, the section sign
      {"\xC3\xA9x", "??x"},          // U+00E9, not in JIS X 0208
      {"\xC3\xBE", "??"},            // U+00FE
      {"\xC2\x80", "??"},            // U+0080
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

}  // namespace
}  // namespace korvane
