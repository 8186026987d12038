#include "text/pseudo_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text_characters.h"

namespace korvane {
namespace {

std::string pseudo(const std::string& text, const std::vector<uint32_t>& font = {}) {
  std::string out;
  PseudoLanguage(font).append(out, text);
  return out;
}

// Fixed inputs and what they become: letters accented, the rest as it stands, the text grown
// inside brackets by its share.
TEST(PseudoLanguage, FixedTexts) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"Hello", "[Ĥéļļö~~~]"},                               // 5 + 5
      {"OK", "[ÖĶ]"},                                        // 2 + 2: the brackets alone
      {"Hi {} and {0:>6}", "[Ĥî {} åñð {0:>6}~~~~~~~~~~]"},  // 15 (the width counts 6) + 12
      {"{{x}} 100%", "[{{ẋ}} 100%~~~~~~~]"},                 // "{{" is one character: 9 + 9
      {"a\r\nb", "[å\r\nƀ~]"},                               // 3 + 3
      {"日本語 text", "[日本語 ţéẋţ~~~~~~]"},                // 8 + 8
      {"{", "[{]"},                                          // a lone brace is a character
  };
  for (const auto& c : cases) EXPECT_EQ(pseudo(c.text), c.expected) << c.text;
}

TEST(PseudoLanguage, ExpansionByLength) {
  const struct {
    uint64_t length;
    uint64_t growth;
  } cases[] = {{1, 2},   {10, 10}, {11, 9},  {20, 16}, {21, 13}, {30, 18},
               {31, 16}, {50, 25}, {51, 21}, {70, 28}, {71, 22}, {100, 30}};
  for (const auto& c : cases) EXPECT_EQ(pseudoExpansion(c.length), c.growth) << c.length;
  // The generated text has the grown length, whatever the text.
  const std::string text(37, 'x');
  EXPECT_EQ(countedLength(pseudo(text)), 37 + pseudoExpansion(37));
}

// With the font of indexed strings only its characters are used: an accented form it lacks
// gives the plain letter, the padding and the brackets the first stand-in it has.
TEST(PseudoLanguage, KeepsToTheFontsCharacters) {
  const std::vector<uint32_t> plain = {' ', '(', ')', '-', '[', ']', 'e', 'l', 'o', '~', 0xE9};
  EXPECT_EQ(pseudo("Hello", plain), "[Héllo~~~]");
  const std::vector<uint32_t> noPadding = {'(', ')', '-', 'H', 'e', 'l', 'o'};
  EXPECT_EQ(pseudo("Hello", noPadding), "(Hello---)");
  // Nothing to pad or bracket with: the letters alone.
  const std::vector<uint32_t> lettersOnly = {'H', 'e', 'l', 'o'};
  EXPECT_EQ(pseudo("Hello", lettersOnly), "Hello");
}

}  // namespace
}  // namespace korvane
