// The words of the dependency file: every character that make or Ninja would read as
// syntax is escaped, and a path that no rule can hold is refused.
#include "outputs/depfile.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

TEST(RuleWord, SyntaxCharactersAreEscaped) {
  struct Case {
    const char* path;
    const char* word;
  };
  const Case cases[] = {
      {"msg.bin", "msg.bin"},
      {"out dir/msg.bin", "out\\ dir/msg.bin"},
      {"a\tb", "a\\\tb"},
      {"#1.csv", "\\#1.csv"},
      {"$HOME.csv", "$$HOME.csv"},
      {"a:b.h", "a\\:b.h"},
      {"C:\\sheets\\a.csv", "C:\\sheets\\a.csv"},  // a drive's colon stays
      {"C:/sheets/a.csv", "C:/sheets/a.csv"},
      {"x\\ y", "x\\\\\\ y"},      // the backslash before an escaped space is doubled
      {"x\\\\#", "x\\\\\\\\\\#"},  // two of them before '#'
      {"dir\\", "dir\\\\"},        // a last backslash would join the line end
      {"\xE3\x81\x82.csv", "\xE3\x81\x82.csv"},
  };
  for (const Case& c : cases) {
    std::string word;
    EXPECT_TRUE(appendRuleWord(c.path, word)) << c.path;
    EXPECT_EQ(word, c.word) << c.path;
  }
}

TEST(RuleWord, LineBreaksCannotBeListed) {
  for (const char* path : {"a\nb", "a\rb", "\n"}) {
    std::string word;
    EXPECT_FALSE(appendRuleWord(path, word)) << path;
  }
}

}  // namespace
}  // namespace korvane
