#pragma once
// The cells of a spreadsheet as its reader meets them, row by row, made into the table that
// the CSV reader gives: the first row the languages, the first column the identifiers, an
// empty cell empty. Only cells with text are kept, so a sparse sheet, or one padded with
// repeated empty rows and columns, costs only what it holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/csv_table.h"

namespace korvane {

class CellGrid {
 public:
  // The text of the cell at (row, column), both from 0. Rows come in ascending order and
  // the columns of a row in ascending order, as both formats store them; an empty text is
  // dropped. False, keeping nothing of it, when the cell comes before one already set.
  bool set(uint32_t row, uint32_t column, std::string_view text);

  // Rows and columns up to the last that holds a cell: the table's size.
  uint64_t rows() const { return cells_.empty() ? 0 : uint64_t{cells_.back().row} + 1; }
  uint64_t columns() const { return lastColumn_ + (cells_.empty() ? 0 : 1); }

  // Hands `table` the cells, read as a CSV export of the sheet would be (every record as
  // wide as the widest); false when the grid or its text is more than a table holds (a sheet
  // past the CSV reader's limits).
  bool fill(CsvTable& table);

 private:
  struct Cell {
    uint32_t row;
    uint32_t column;
    uint32_t offset;  // in text_
    uint32_t size;
  };
  std::string text_;
  std::vector<Cell> cells_;
  uint32_t lastColumn_ = 0;
};

// The text of a number as a spreadsheet's General format shows it, and as its CSV export
// holds it: the shortest decimal that reads back to the same double ("1", not "1.0"; "0.1",
// not "0.10000000000000001"), in exponent form ("1E+21", "1.5E-08") only from 1e21 on and
// below 1e-7, as a decimal of that size would be a line of zeros. Writes it to `out` and
// returns its length.
size_t generalNumberText(double value, char (&out)[32]);

}  // namespace korvane
