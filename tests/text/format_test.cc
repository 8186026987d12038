#include "text/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace korvane {
namespace {

struct FormatCase {
  std::string pattern;
  std::vector<FormatArg> args;
  std::string expected;
};

void expectAll(const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases) {
    EXPECT_EQ(formatMessage(c.pattern, c.args), c.expected) << "pattern: " << c.pattern;
  }
}

const FormatArg kA = argString("a");
const FormatArg kB = argString("b");
const FormatArg kC = argString("c");

TEST(FormatMessage, ArgumentIndexing) {
  expectAll({
      {"", {}, ""},
      {"plain text", {kA}, "plain text"},
      {"{}", {kA}, "a"},
      {"{} {}", {kA}, "a <!OOR!>"},
      {"{}{}{}", {}, "<!OOR!><!OOR!><!OOR!>"},
      {"{1}{0}", {kA, kB}, "ba"},
      // An explicit index advances the automatic one as well.
      {"{0} {}", {kA, kB}, "a b"},
      {"{2}{}", {kA, kB, kC}, "cb"},
      // So does a placeholder that rendered "<!OOR!>".
      {"{9}{}", {kA, kB}, "<!OOR!>b"},
      {"{~}{}", {kA, kB}, "aa"},
      {"{0~}{}{}", {kA, kB}, "aab"},
      {"{~}{~}{}{}", {kA, kB}, "aaab"},
      {"{1>3}", {kA, kB}, "  b"},
      {"{10}", {kA, kB, kC, kA, kB, kC, kA, kB, kC, kA, argString("k")}, "k"},
      // A number too large for 32 bits is no index of a real argument.
      {"{99999999999}", {kA}, "<!OOR!>"},
  });
}

TEST(FormatMessage, BracesThatAreNotPlaceholders) {
  expectAll({
      {"a{{b", {kA}, "a{b"},
      {"{{}", {kA}, "{}"},
      {"{{{}", {kA}, "{a"},
      {"a}}b", {kA}, "a}}b"},
      {"}", {kA}, "}"},
      {"}{}", {kA}, "}a"},
      {"a{b", {kA}, "a{b"},
      {"a{", {kA}, "a{"},
      {"{", {kA}, "{"},
      {"{0", {kA}, "{0"},
      {"{>5", {kA}, "{>5"},
      // The text after an unclosed "{" is read again as ordinary text, so "{{" there is one "{".
      {"{x{{", {kA}, "{x{"},
      // "f" takes the byte after it as its fill, so "f}" does not close the placeholder.
      {"{f}", {kA}, "{f}"},
      {"{f", {kA}, "{f"},
  });
}

TEST(FormatMessage, NulEndsThePattern) {
  expectAll({
      {std::string("ab\0cd", 5), {}, "ab"},
      {std::string("{}\0{}", 5), {kA, kB}, "a"},
      {std::string("x{\0}", 4), {kA}, "x{"},
      // The terminator right after "f" cannot be the fill character.
      {std::string("{f\0>3}", 6), {kA}, "{f"},
      {std::string("\0{}", 3), {kA}, ""},
  });
}

TEST(FormatMessage, WidthFillAndAlignment) {
  expectAll({
      {"{>6}", {argUInt(42)}, "    42"},
      {"{<6}", {argUInt(42)}, "42    "},
      {"{f*>6}", {argString("ab")}, "****ab"},
      {"{f*<6}", {argString("ab")}, "ab****"},
      {"{f}>4}", {kA}, "}}}a"},
      {"{f0>8X}", {argUInt(31)}, "0000001F"},
      {"U+{f0>4X}", {argUInt(165)}, "U+00A5"},
      {"{>6<}", {argUInt(42)}, "42    "},
      {"{<}", {argUInt(42)}, "42"},
      {"{>}", {argUInt(42)}, "42"},
      // A later letter overrides an earlier one.
      {"{>4>2}", {kA}, " a"},
      {"{f*f->3}", {kA}, "--a"},
      // Bytes outside the grammar, and digits after the first letter, change nothing.
      {"{>8 2}", {argString("ab")}, "      ab"},
      {"{ab}", {kA}, "a"},
      {"{\xC3\xA9>2}", {kA}, " a"},
      // The width counts bytes and never cuts.
      {"{>3}", {argString("\xC3\xA9")}, " \xC3\xA9"},
      {"{>3}", {argBool(false)}, "FALSE"},
      {"{>2}", {argString("abcdef")}, "abcdef"},
      {"{>5}", {FormatArg{}}, "  N/A"},
      {"{f0>6.1}", {argFloat(3.25f)}, "0003.2"},
  });
}

TEST(FormatMessage, HexadecimalForms) {
  expectAll({
      {"{x}", {argUInt(255)}, "ff"},
      {"{X}", {argUInt(255)}, "FF"},
      {"{X4}", {argUInt(255)}, "00FF"},
      {"{x8}", {argUInt(0xABC)}, "00000abc"},
      {"{X2}", {argUInt(0x12345)}, "12345"},
      {"{X2}", {argUInt(0)}, "00"},
      // "x" with no digits keeps the digit count set so far.
      {"{X4x}", {argUInt(255)}, "00ff"},
      {"{X}", {argUInt(UINT64_MAX)}, "FFFFFFFFFFFFFFFF"},
      {"{X}", {argInt(-1)}, "FFFFFFFFFFFFFFFF"},
      {"{x}", {argInt(-2)}, "fffffffffffffffe"},
      {"{+X}", {argUInt(10)}, "A"},
      {"{}", {argHex(255)}, "FF"},
      {"{X}", {argHex(255)}, "FF"},
      {"{x}", {argHex(255)}, "ff"},
      {"{X4}", {argHex(0xA)}, "000A"},
      {"{f0>6}", {argHex(0xAB)}, "0000AB"},
      {"{}", {argHex(0)}, "0"},
  });
}

TEST(FormatMessage, IntegerDecimalForms) {
  expectAll({
      {"{}", {argUInt(0)}, "0"},
      {"{}", {argUInt(1234567)}, "1234567"},
      {"{}", {argUInt(UINT64_MAX)}, "18446744073709551615"},
      {"{+}", {argUInt(5)}, "+5"},
      {"{+}", {argUInt(0)}, "+0"},
      {"{}", {argInt(-5)}, "-5"},
      {"{+}", {argInt(-5)}, "-5"},
      {"{+}", {argInt(0)}, "+0"},
      {"{}", {argInt(std::numeric_limits<int64_t>::min())}, "-9223372036854775808"},
      {"{}", {argInt(std::numeric_limits<int64_t>::max())}, "9223372036854775807"},
      // The default locale has no thousands separator, so grouping inserts nothing.
      {"{,}", {argUInt(1234567)}, "1234567"},
      {"{,}", {argInt(-1234567)}, "-1234567"},
      // Precision is for Float only.
      {"{.3}", {argUInt(7)}, "7"},
  });
}

TEST(FormatMessage, FloatForms) {
  expectAll({
      {"{}", {argFloat(-0.5f)}, "-0.5"},
      {"{.1}", {argFloat(3.25f)}, "3.2"},
      {"{.0}", {argFloat(3.0f)}, "3."},
      {"{}", {argFloat(3.0f)}, "3.0"},
      {"{}", {argFloat(0.0f)}, "0.0"},
      {"{}", {argFloat(3.25f)}, "3.25"},
      {"{}", {argFloat(-0.25f)}, "-0.25"},
      {"{.3}", {argFloat(-2.5f)}, "-2.500"},
      {"{.10}", {argFloat(0.5f)}, "0.5000000000"},
      {"{+}", {argFloat(1.5f)}, "+1.5"},
      {"{+}", {argFloat(0.0f)}, "+0.0"},
      // Digits are found in 32-bit floating point and truncated, at most 7 without a precision.
      {"{}", {argFloat(1.0f / 3.0f)}, "0.3333333"},
      {"{}", {argFloat(2.0f / 3.0f)}, "0.6666666"},
      {"{}", {argFloat(3.14159265f)}, "3.1415927"},
      {"{}", {argFloat(123.456f)}, "123.4560012"},
      {"{}", {argFloat(1.1f)}, "1.1000000"},
      {"{}", {argFloat(0.1f)}, "0.1"},
      {"{}", {argFloat(0.001f)}, "0.0010000"},
      {"{}", {argFloat(1e-8f)}, "0.0000000"},
      // A digit that leaves a fraction below 0.0000001 is the last one.
      {"{}", {argFloat(1e-9f)}, "0.0"},
      {"{}", {argFloat(-3e-9f)}, "-0.0"},
      {"{}", {argFloat(16777217.0f)}, "16777216.0"},
      {"{,}", {argFloat(1234567.0f)}, "1234567.0"},
      {"{,}", {argFloat(0.3333333f)}, "0.3333333"},
  });
}

TEST(FormatMessage, OtherKinds) {
  FormatArg outOfTable;
  outOfTable.kind = static_cast<FormatArgKind>(9);
  outOfTable.value = 5;
  outOfTable.text = "x";
  expectAll({
      {"{}", {argBool(true)}, "TRUE"},
      {"{}", {argBool(false)}, "FALSE"},
      {"{X}", {argBool(true)}, "TRUE"},
      {"{}", {argString("h\xC3\xA9llo")}, "h\xC3\xA9llo"},
      {"{X}", {argString("ab")}, "ab"},
      {"{}", {argString("")}, ""},
      {"{}", {FormatArg{}}, "N/A"},
      {"{}", {outOfTable}, "N/A"},
      // A "{" inside an argument is not expanded again.
      {"{}", {argString("{}")}, "{}"},
  });
}

TEST(ParsePlaceholder, ReturnPositionsAndValidity) {
  struct Case {
    std::string text;
    size_t pos;
    size_t expectedPos;
    bool valid;
  };
  const Case cases[] = {
      {"abc", 0, 0, false},   {"ab", 2, 2, false},     {"{{", 0, 1, false},
      {"{}x", 0, 2, true},    {"{", 0, 0, false},      {"{0", 0, 0, false},
      {"{f", 0, 0, false},    {"a{3}", 1, 4, true},    {"{f}>4}", 0, 6, true},
      {"}", 0, 0, false},     {"x{12>3}y", 1, 7, true}, {std::string("{\0}", 3), 0, 0, false},
  };
  for (const Case& c : cases) {
    FormatSpec spec;
    spec.valid = !c.valid;  // must be reset either way
    EXPECT_EQ(parsePlaceholder(spec, c.text, c.pos), c.expectedPos) << c.text;
    EXPECT_EQ(spec.valid, c.valid) << c.text;
  }
}

TEST(ParsePlaceholder, FillsEveryField) {
  FormatSpec spec;
  EXPECT_EQ(parsePlaceholder(spec, "{3+,.2>5X8f#~}", 0), 14u);
  EXPECT_TRUE(spec.valid);
  EXPECT_EQ(spec.argIndex, 3);
  EXPECT_TRUE(spec.showPlus);
  EXPECT_TRUE(spec.grouping);
  EXPECT_EQ(spec.precision, 2);
  EXPECT_EQ(spec.width, 5);
  EXPECT_EQ(spec.hexMode, 1);
  EXPECT_EQ(spec.hexDigits, 8);
  EXPECT_EQ(spec.fill, '#');
  EXPECT_TRUE(spec.keepIndex);

  EXPECT_EQ(parsePlaceholder(spec, "{x<7}", 0), 5u);
  EXPECT_EQ(spec.hexMode, 2);
  EXPECT_EQ(spec.hexDigits, 0);
  EXPECT_EQ(spec.width, -7);
  EXPECT_EQ(spec.argIndex, -1);

  // A failed parse leaves the defaults, not what was read before the text ran out.
  EXPECT_EQ(parsePlaceholder(spec, "{2>9f", 0), 0u);
  EXPECT_FALSE(spec.valid);
  EXPECT_EQ(spec.argIndex, -1);
  EXPECT_EQ(spec.width, 0);
  EXPECT_EQ(spec.fill, ' ');
  EXPECT_EQ(spec.precision, -1);
  EXPECT_FALSE(spec.keepIndex);
}

TEST(PadText, WidthRules) {
  FormatSpec spec;
  EXPECT_EQ(padText("ab", spec), "ab");
  spec.width = 3;
  EXPECT_EQ(padText("abcdef", spec), "abcdef");
  EXPECT_EQ(padText("ab", spec), " ab");
  spec.width = -4;
  spec.fill = '.';
  EXPECT_EQ(padText("", spec), "....");
  EXPECT_EQ(renderArg(argUInt(7), spec), "7...");
}

}  // namespace
}  // namespace korvane
