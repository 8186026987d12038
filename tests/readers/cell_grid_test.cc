#include "readers/cell_grid.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(CellGrid, GridsAppendedInTheSheetsOrder) {
  CellGrid first;
  ASSERT_TRUE(first.set(0, 0, "id"));
  ASSERT_TRUE(first.set(0, 1, "en"));
  CellGrid second;
  ASSERT_TRUE(second.set(2, 0, "HELLO"));
  ASSERT_TRUE(second.set(2, 2, "x"));
  CellGrid early;
  ASSERT_TRUE(early.set(0, 1, "en"));
  CellGrid joined;
  joined.reserve(16, 4);
  ASSERT_TRUE(joined.append(std::move(first)));
  ASSERT_TRUE(joined.append(std::move(second)));
  EXPECT_FALSE(joined.append(std::move(early)));
  EXPECT_EQ(joined.text(), "idenHELLOx");
  CsvTable table;
  ASSERT_TRUE(joined.fill(table));
  EXPECT_EQ(table.rowCount, 3);
  EXPECT_EQ(table.columnCount, 3);
  EXPECT_EQ(table.cell(0, 1), "en");
  EXPECT_EQ(table.cell(1, 0), "");
  EXPECT_EQ(table.cell(2, 2), "x");
}

}  // namespace
}  // namespace korvane
