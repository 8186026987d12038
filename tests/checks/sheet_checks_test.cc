#include "checks/sheet_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

TEST(SheetChecks, PortableIdentifiers) {
  for (const char* name : {"TITLE", "_x", "a1", "MENU_START", "Class", "classy", "_"}) {
    EXPECT_TRUE(isPortableIdentifier(name)) << name;
  }
  // Keywords of either language, alternative tokens and C's own among them.
  for (const char* name : {"", "1UP", "MENU START", "A-B", "\xC3\xA9t\xC3\xA9", "class", "int",
                           "and_eq", "restrict", "_Bool", "typeof", "co_await", "A*/B"}) {
    EXPECT_FALSE(isPortableIdentifier(name)) << name;
  }
}

// The arguments a text takes are the formatter's: automatic numbering goes on after an
// explicit index, "~" keeps it, "{{" and a brace that closes nothing take none.
TEST(SheetChecks, PlaceholderArgumentsAsTheFormatterNumbersThem) {
  struct Case {
    const char* text;
    std::vector<int32_t> arguments;
    uint32_t malformed;
  };
  const Case cases[] = {
      {"plain", {}, 0},
      {"{} {}", {0, 1}, 0},
      {"{1} {0}", {0, 1}, 0},
      {"{0} {}", {0, 1}, 0},
      {"{~}{}", {0}, 0},
      {"{2}{~}", {1, 2}, 0},
      {"{f0>8X} {x4}", {0, 1}, 0},
      {"{{0}}", {}, 0},
      {"a{{b{}", {0}, 0},
      {"}} {}", {0}, 0},
      {"{", {}, 1},
      {"\xE3\x81\x93{0", {}, 2},
      {"{} {0,x", {0}, 4},
      {"{f}", {}, 1},  // the fill takes the "}", so nothing closes
      {"{70}", {70}, 0},
  };
  for (const Case& c : cases) {
    uint32_t malformed = 99;
    EXPECT_EQ(placeholderArguments(c.text, malformed), c.arguments) << c.text;
    EXPECT_EQ(malformed, c.malformed) << c.text;
  }
}

TEST(SheetChecks, ColumnNames) {
  EXPECT_EQ(columnName(0), "A");
  EXPECT_EQ(columnName(25), "Z");
  EXPECT_EQ(columnName(26), "AA");
  EXPECT_EQ(columnName(701), "ZZ");
  EXPECT_EQ(columnName(702), "AAA");
}

// Findings beyond the first few of a kind in a column are counted, not kept; the counts
// decide the run.
TEST(SheetChecks, CountsEveryFindingKeepsAFew) {
  std::string text = "id,en,ja\r\n";
  for (int row = 0; row < 100; ++row) text += "1UP" + std::to_string(row) + ",{0},{1}\r\n";
  CsvTable table;
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(text.data());
  reader.size = text.size();
  ASSERT_TRUE(table.parse(reader));
  SheetChecks checks;
  checks.run(table, SheetCheckSettings{});
  EXPECT_EQ(checks.errorCount(), 0u);
  EXPECT_EQ(checks.warningCount(), 200u);  // a name and a translation per row
  EXPECT_EQ(checks.nameFindings.size(), SheetChecks::kShownPerColumn);
  EXPECT_EQ(checks.textFindings.size(), SheetChecks::kShownPerColumn);
  ASSERT_EQ(checks.statistics.size(), 2u);
  EXPECT_EQ(checks.statistics[1].texts, 100u);
  EXPECT_EQ(checks.statistics[1].empty, 0u);
}

// A sheet large enough that its identifiers are checked in parts side by side: every
// duplicate counted, the first ones in row order, each naming the row it repeats.
TEST(SheetChecks, DuplicatesOfALargeSheet) {
  std::string text = "id,en\r\n";
  const int rows = 100000;
  for (int row = 0; row < rows; ++row) {
    // Rows 50000 on repeat the identifiers of rows 0 to 9, in turn, every 1000 rows.
    const int name = row >= 50000 && row % 1000 == 0 ? (row / 1000) % 10 : row;
    text += "ID" + std::to_string(name) + ",x\r\n";
  }
  CsvTable table;
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(text.data());
  reader.size = text.size();
  ASSERT_TRUE(table.parse(reader));
  SheetChecks checks;
  checks.run(table, [] {
    SheetCheckSettings s;
    s.sourceOutput = true;
    s.tableFiles = true;
    return s;
  }());
  EXPECT_EQ(checks.errorCount(), 50u);
  ASSERT_EQ(checks.nameFindings.size(), SheetChecks::kShownPerColumn);
  for (size_t k = 0; k < checks.nameFindings.size(); ++k) {
    const Finding& f = checks.nameFindings[k];
    EXPECT_EQ(f.kind, FindingKind::DuplicateIdentifier);
    EXPECT_EQ(f.row, 50001 + 1000 * static_cast<int32_t>(k));  // record 0 is the header
    EXPECT_EQ(f.other, 1 + (50 + k) % 10);
  }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Rounded to a tenth, half up; the whole only when nothing is missing.
TEST(TranslatedShare, RoundsToATenthAndIsWholeOnlyWhenComplete) {
  const struct {
    uint64_t translated;
    uint64_t texts;
    const char* share;
  } cases[] = {
      {29, 30, "96.7%"}, {2, 3, "66.7%"},    {1, 3, "33.3%"},       {0, 3, "0.0%"},
      {3, 3, "100.0%"},  {0, 0, "100.0%"},   {1999, 2000, "99.9%"}, {9999, 10000, "99.9%"},
      {1, 2000, "0.1%"}, {1, 20000, "0.0%"}, {1, 8, "12.5%"},       {5, 16, "31.3%"},
      {15, 16, "93.8%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(translatedShare(c.translated, c.texts), c.share) << c.translated << " of " << c.texts;
  }
}

}  // namespace
}  // namespace korvane
