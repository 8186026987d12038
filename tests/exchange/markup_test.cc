/*
 * Runs the text helpers of exchange/markup.h on literal strings and compares their whole results.
 * A local helper turns the callbacks of forEachTextPiece into one list, so a single comparison
 * covers the cut points, the kinds and the order of the pieces. The other tests call their
 * functions directly, and the tests share no state.
 */
#include "exchange/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

// The pieces as "p:" (placeholder) or "t:" (text) strings.
std::vector<std::string> pieces(std::string_view text) {
  std::vector<std::string> out;
  forEachTextPiece(text, [&](bool placeholder, std::string_view piece) {
    // The prefix makes the kind part of the comparison: {0} reported as text gives "t:{0}" and
    // fails against "p:{0}".
    out.push_back((placeholder ? "p:" : "t:") + std::string(piece));
  });
  return out;
}

TEST(TextPieces, PlaceholdersAsTheFormatterReadsThem) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", {}},
      {"plain", {"t:plain"}},
      {"{}", {"p:{}"}},
      {"a {0} b {1:>6}", {"t:a ", "p:{0}", "t: b ", "p:{1:>6}"}},
      {"{0}{1}", {"p:{0}", "p:{1}"}},
      // "{{" is a literal brace, and so is one that begins no placeholder.
      {"{{0}", {"t:{{0}"}},
      {"a { b", {"t:a { b"}},
      {"x {{ {} y", {"t:x {{ ", "p:{}", "t: y"}},
      // A fill character may be a quote or a brace, which only the parser knows.
      {"{f\"}", {"p:{f\"}"}},
  };
  for (const Case& c : cases) EXPECT_EQ(pieces(c.text), c.expected) << c.text;
}

TEST(XmlEscaping, TextAndAttributes) {
  std::string text;
  // XML parsers turn a bare CR LF into LF, so CR must be a character reference to survive; quotes
  // and tabs are harmless in element text.
  appendXmlText(text, "a<b>&c\"d'\te\r\nf");
  EXPECT_EQ(text, "a&lt;b&gt;&amp;c\"d'\te&#13;\nf");
  std::string attribute;
  // In attribute values parsers also turn tabs and line feeds into spaces, so these become
  // references too.
  appendXmlAttribute(attribute, "a<b>&c\"d'\te\r\nf");
  EXPECT_EQ(attribute, "a&lt;b&gt;&amp;c&quot;d'&#9;e&#13;&#10;f");
}

TEST(XmlEscaping, CharactersXmlCannotHold) {
  EXPECT_EQ(findNonXmlCharacter("tab\tlf\ncr\r ok \xC2\x85 \xEF\xBF\xBD"), std::string::npos);
  // The result is a byte offset: "a" and "b" are allowed, so the control character is found at 2.
  EXPECT_EQ(findNonXmlCharacter("ab\x01"), 2u);
  EXPECT_EQ(findNonXmlCharacter("\x1B[0m"), 0u);
  EXPECT_EQ(findNonXmlCharacter("x\xEF\xBF\xBE"), 1u);  // U+FFFE
  EXPECT_EQ(findNonXmlCharacter("x\xEF\xBF\xBF"), 1u);  // U+FFFF
}

TEST(Placeholders, SameInAnyOrder) {
  EXPECT_TRUE(samePlaceholders("a {0} b {1}", "{1} then {0}"));
  EXPECT_TRUE(samePlaceholders("no {{ placeholder", "none"));
  // Repeats count: {0} used twice is not the same as {0} used once.
  EXPECT_FALSE(samePlaceholders("{0} {0}", "{0}"));
  EXPECT_FALSE(samePlaceholders("{0}", "{0:>6}"));
  EXPECT_FALSE(samePlaceholders("{0}", ""));
}

TEST(Utf8, FirstIllFormedLine) {
  EXPECT_EQ(firstIllFormedLine("a\nb\n\xC3\xA9"), 0u);
  // Lines count from 1 and 0 means no fault; the cut-off sequence follows two line feeds, hence 3.
  EXPECT_EQ(firstIllFormedLine("a\nb\n\xC3"), 3u);
  EXPECT_EQ(firstIllFormedLine("\xFF"), 1u);
}

}  // namespace
}  // namespace korvane
