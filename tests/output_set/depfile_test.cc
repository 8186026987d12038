// The words of the dependency file: every character that make or Ninja would read as
// syntax is escaped, and a path that no rule can hold is refused.
#include "output_set/depfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output_set/output_set.h"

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

// Outputs opened side by side (the message tables) are listed in their caller's order, the
// others in the order they were opened, each path once.
TEST(RuleTargets, ListedByRankThenInTheOrderOpened) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "korvane_outputs_ListedByRank";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    OutputSet outputs;
    const struct {
      const char* name;
      uint64_t rank;
    } opens[] = {{"c.inc", 3}, {"list.inc", 0}, {"a.inc", 1}, {"extra.inc", 0}, {"c.inc", 3}};
    for (const auto& open : opens) {
      File file;
      size_t slot = 0;
      ASSERT_TRUE(outputs.open(file, dir / open.name, "w", 0, open.name, slot)) << open.name;
      if (open.rank != 0) outputs.setListRank(slot, open.rank);
      ASSERT_TRUE(outputs.close(file, slot));
    }
    EXPECT_EQ(outputs.outputPaths(),
              (std::vector<std::filesystem::path>{dir / "list.inc", dir / "extra.inc",
                                                  dir / "a.inc", dir / "c.inc"}));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvane
