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

  // The cells of `later`, which all come after this grid's, added to this grid: false,
  // adding none, when one does not. `later` is left empty.
  bool append(CellGrid&& later);
  // Room for `textBytes` of text and `cells` cells, for appending grids without moving.
  void reserve(size_t textBytes, size_t cells);
  // The text of all cells, one after another; its size and the number of cells.
  std::string_view text() const { return text_; }
  size_t cellCount() const { return cells_.size(); }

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
  bool tooMuchText_ = false;  // a cell's text was dropped as past the table's offsets
};

// The text of `value` as a spreadsheet shows a number in the General format, as its CSV
// export writes it: the shortest decimal form that reads back as the same number, in fixed
// notation from 1E-9 to below 1E+16 ("1", "2.5", "0.000001", "1000000000000000"), in
// scientific notation past them ("1E+16", "1.5E-10"); never "-0". Written into `buffer`;
// empty when `value` is not finite.
std::string_view generalNumberText(double value, char (&buffer)[32]);

}  // namespace korvane
