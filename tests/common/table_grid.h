#pragma once
// A table's cells as a grid of strings, for tests that compare what a reader made with what
// the sheet holds.

#include <string>
#include <vector>

#include "sheet/csv_table.h"

namespace korvane::test_data {

using Grid = std::vector<std::vector<std::string>>;

// Every cell of the grid the counts span, read through cell().
inline Grid gridOf(const CsvTable& table) {
  Grid grid;
  for (int32_t r = 0; r < table.rowCount; ++r) {
    grid.emplace_back();
    for (int32_t c = 0; c < table.columnCount; ++c) grid.back().emplace_back(table.cell(r, c));
  }
  return grid;
}

}  // namespace korvane::test_data
