/*
 * Checks how a locale name is chosen and read. chooseLocaleName takes the first of three
 * candidates that is neither null nor empty; the other two functions turn such a name into a
 * language identifier and a code page.
 */
#include "platform/locale_rules.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(LocaleRules, FirstNonEmptyVariableWins) {
  EXPECT_EQ(chooseLocaleName("ja_JP.UTF-8", "C", "C"), "ja_JP.UTF-8");
  EXPECT_EQ(chooseLocaleName("", "ja_JP.SJIS", "C"), "ja_JP.SJIS");
  EXPECT_EQ(chooseLocaleName(nullptr, nullptr, "en_US.UTF-8"), "en_US.UTF-8");
  EXPECT_EQ(chooseLocaleName(nullptr, "", nullptr), "");
}

TEST(LocaleRules, LanguageAndCodePage) {
  struct Case {
    const char* locale;
    uint16_t language;
    int codePage;
  };
  // "jax_JP" gives 0x0409, so "ja" must be the whole language part and not just its beginning. An
  // encoding outside the known ones, such as eucJP, gives code page 0, as a name without one does.
  const Case cases[] = {
      {"ja_JP.UTF-8", 0x0411, 65001}, {"ja_JP.utf8", 0x0411, 65001},
      {"ja_JP.SJIS", 0x0411, 932},    {"ja_JP.Shift_JIS", 0x0411, 932},
      {"ja_JP.CP932", 0x0411, 932},   {"ja_JP.Windows-31J", 0x0411, 932},
      {"ja_JP.MS_Kanji", 0x0411, 932}, {"ja_JP.eucJP", 0x0411, 0},
      {"ja_JP", 0x0411, 0},           {"ja", 0x0411, 0},
      {"ja.UTF-8@euro", 0x0411, 65001},
      {"C", 0x0409, 0},               {"C.UTF-8", 0x0409, 65001},
      {"en_US.UTF-8", 0x0409, 65001}, {"jax_JP.UTF-8", 0x0409, 65001},
      {"", 0x0409, 0},                {"POSIX", 0x0409, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(languageFromLocaleName(c.locale), c.language) << c.locale;
    EXPECT_EQ(codePageFromLocaleName(c.locale), c.codePage) << c.locale;
  }
}

}  // namespace
}  // namespace korvane
