#include "text/text_characters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

TEST(CountedLength, CodePointsLineBreaksAndPlaceholders) {
  const struct {
    const char* text;
    uint64_t length;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"Grüße", 5},              // two-byte characters count once
      {"日本語", 3},             // three-byte ones too
      {"\xF0\x9F\x98\x80!", 2},  // and four-byte ones
      {"a\r\nb", 3},             // CR LF is one line break
      {"a\nb\rc", 5},            // a lone LF or CR is one too
      {"{}", 1},                 // a placeholder without a width counts 1
      {"{0:x}", 1},
      {"{>6}", 6},   // its width, a lower bound of what it prints
      {"{<4}!", 5},  // a left-aligned width too
      {"{{", 1},     // "{{" prints one brace
      {"{ab", 3},    // a "{" that begins no placeholder is a character
      {"{>12} of {}", 17},
  };
  for (const auto& c : cases) EXPECT_EQ(countedLength(c.text), c.length) << c.text;
}

TEST(ShownCharacters, LeaveOutPlaceholdersAndKeepLiteralBraces) {
  std::vector<uint32_t> shown;
  forEachShownCharacter("a{0}é{{c{>3}\n{", [&](uint32_t c) { shown.push_back(c); });
  EXPECT_EQ(shown, (std::vector<uint32_t>{'a', 0xE9, '{', 'c', '\n', '{'}));
}

}  // namespace
}  // namespace korvane
