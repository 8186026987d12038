#include "readers/cell_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace korvane {
namespace {

struct NumberCase {
  double value;
  const char* text;
};

// As the General format shows them, and a CSV export writes them: the shortest digits that
// read back, fixed from 1E-9 to below 1E+16.
TEST(GeneralNumberText, ShortestDigitsInFixedOrScientificNotation) {
  const NumberCase cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {2.5, "2.5"},
      {-0.5, "-0.5"},
      {100000, "100000"},
      {1234567.891, "1234567.891"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3, "0.3333333333333333"},
      {0.0001, "0.0001"},
      {1e-9, "0.000000001"},
      {1.25e-9, "0.00000000125"},
      {1e-10, "1E-10"},
      {-1.5e-10, "-1.5E-10"},
      {1e15, "1000000000000000"},
      {1234567890123456, "1234567890123456"},
      {1e16, "1E+16"},
      {1.5e20, "1.5E+20"},
      {9007199254740992.0, "9007199254740992"},
      {12345678901234567.0, "1.2345678901234568E+16"},
      {1e100, "1E+100"},
      {5e-324, "5E-324"},
      {1.7976931348623157e308, "1.7976931348623157E+308"},
  };
  for (const NumberCase& c : cases) {
    char buffer[32];
    EXPECT_EQ(generalNumberText(c.value, buffer), c.text) << c.text;
  }
}

std::string tableText(const CsvTable& table) {
  std::string text;
  for (int32_t r = 0; r < table.rowCount; ++r) {
    for (int32_t c = 0; c < table.columnCount; ++c) {
      text.append(table.cell(r, c)).push_back(c + 1 < table.columnCount ? '|' : '\n');
    }
  }
  return text;
}

// Parts of rows filled side by side give the table of one grid; shared cells take their
// texts from the lists, and one whose text is empty is no cell of the table's size.
TEST(CellGrid, PartsFillOneTable) {
  SharedTexts shared;
  shared.append({"en", ""});
  shared.append({});
  shared.append({"Hello"});
  ASSERT_EQ(shared.size(), 3u);
  EXPECT_EQ(shared[2], "Hello");
  EXPECT_EQ(shared[3], "");
  std::vector<CellGrid> parts(4);
  ASSERT_TRUE(parts[0].set(0, 0, "id"));
  ASSERT_TRUE(parts[0].setShared(0, 1, 0));
  ASSERT_TRUE(parts[0].setShared(0, 4, 1));
  ASSERT_TRUE(parts[2].set(2, 0, "HELLO"));
  ASSERT_TRUE(parts[2].setShared(2, 2, 2));
  ASSERT_TRUE(parts[3].setShared(5, 0, 1));
  EXPECT_FALSE(parts[3].setShared(5, 0, 0));
  EXPECT_FALSE(parts[3].set(4, 1, "x"));
  EXPECT_EQ(parts[0].sharedEnd(), 2u);
  EXPECT_EQ(parts[0].text(), "id");
  CsvTable table;
  const CellGrid::PartsFill fill = CellGrid::fillParts(parts, shared, 4, table);
  ASSERT_EQ(fill.result, CellGrid::PartsFill::Result::Filled);
  EXPECT_EQ(fill.rows, 3u);
  EXPECT_EQ(fill.columns, 3u);
  EXPECT_EQ(tableText(table), "id|en|\n||\nHELLO||Hello\n");

  std::vector<CellGrid> overlapping(2);
  ASSERT_TRUE(overlapping[0].set(1, 0, "a"));
  ASSERT_TRUE(overlapping[1].set(1, 1, "b"));
  EXPECT_EQ(CellGrid::fillParts(overlapping, {}, 2, table).result,
            CellGrid::PartsFill::Result::OutOfOrder);

  std::vector<CellGrid> huge(1);
  ASSERT_TRUE(huge[0].set(0, 0, "a"));
  ASSERT_TRUE(huge[0].set(1048575, 16383, "b"));
  const CellGrid::PartsFill tooLarge = CellGrid::fillParts(huge, {}, 1, table);
  EXPECT_EQ(tooLarge.result, CellGrid::PartsFill::Result::TooLarge);
  EXPECT_EQ(tooLarge.rows, 1048576u);
  EXPECT_EQ(tooLarge.columns, 16384u);
}

}  // namespace
}  // namespace korvane
