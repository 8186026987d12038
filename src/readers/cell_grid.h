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

// Texts that cells share, named by index (a workbook's shared strings): held in lists read
// side by side, the index running on from one list to the next.
class SharedTexts {
 public:
  // Adds `list` after the texts there are; its texts must outlive these.
  void append(std::vector<std::string_view> list);
  void clear();

  size_t size() const { return starts_.back(); }
  // The text of `index`, or an empty one past the end.
  std::string_view operator[](size_t index) const;

 private:
  std::vector<std::vector<std::string_view>> lists_;
  std::vector<size_t> starts_ = {0};  // the index of each list's first text, then the size
};

class CellGrid {
 public:
  // The text of the cell at (row, column), both from 0. Rows come in ascending order and
  // the columns of a row in ascending order, as both formats store them; an empty text is
  // dropped. False, keeping nothing of it, when the cell comes before one already set.
  bool set(uint32_t row, uint32_t column, std::string_view text);

  // Rows and columns up to the last that holds a cell: the table's size.
  uint64_t rows() const { return cells_.empty() ? 0 : uint64_t{cells_.back().row} + 1; }
  uint64_t columns() const { return lastColumn_ + (cells_.empty() ? 0 : 1); }

  // A cell whose text is the shared text `index` (a workbook's shared strings, say), which
  // fill takes from the texts it is given: the cells can be read before those texts are.
  // False as set is.
  bool setShared(uint32_t row, uint32_t column, uint32_t index);
  // The highest shared index among the cells plus one; 0 when there are none.
  uint64_t sharedEnd() const { return sharedEnd_; }

  // Room for `cells` cells and `textBytes` of their own text.
  void reserve(size_t cells, size_t textBytes);

  // The text of the cells set with their own, one after another.
  std::string_view text() const { return text_; }

  // Hands `table` the cells, read as a CSV export of the sheet would be (every record as
  // wide as the widest); false when the grid or its text is more than a table holds (a sheet
  // past the CSV reader's limits).
  bool fill(CsvTable& table);

  // How filling a table from parts went, and the size of the grid they make.
  struct PartsFill {
    enum class Result : int { Filled, OutOfOrder, TooLarge };
    Result result = Result::Filled;
    uint64_t rows = 0;
    uint64_t columns = 0;
  };
  // Hands `table` the cells of `parts`, grids of rows that follow each other (each row in
  // one part), with the shared cells' texts from `shared` (each index below its size), side
  // by side on up to `maxThreads` threads: the table the one grid of all their cells would
  // give. OutOfOrder when a part's first row is not after the row before it; TooLarge, with
  // the grid's size, past the table's limits. The parts are left empty.
  static PartsFill fillParts(std::vector<CellGrid>& parts, const SharedTexts& shared,
                             size_t maxThreads, CsvTable& table);

 private:
  struct Cell {
    uint32_t row;
    uint32_t column;
    uint32_t offset;  // in text_, or a shared cell's index
    uint32_t size;    // kShared for a shared cell
  };
  static constexpr uint32_t kShared = UINT32_MAX;

  struct PartShape;

  bool follows(uint32_t row, uint32_t column) const;
  std::string_view textOf(const Cell& cell, const SharedTexts& shared) const;
  size_t rowEnd(size_t first, const SharedTexts& shared, uint32_t& width) const;
  void measure(const SharedTexts& shared, PartShape& shape) const;
  void write(const SharedTexts& shared, const PartShape& shape, uint64_t textBase, char* text,
             CsvTable::CellSpan* spans, CsvTable::Record* records) const;

  std::string text_;
  std::vector<Cell> cells_;
  uint32_t lastColumn_ = 0;
  uint64_t sharedEnd_ = 0;
  bool tooMuchText_ = false;  // a cell's text was dropped as past the table's offsets
};

// The text of `value` as a number in the General format: the shortest decimal form that
// reads back as the same number, in fixed notation where a spreadsheet's CSV export writes
// one, from 1E-9 to below 1E+16 ("1", "2.5", "0.000001", "1000000000000000"), in scientific
// notation past them ("1E+16", "1.5E-10"); never "-0". Written into `buffer`; empty when
// `value` is not finite.
std::string_view generalNumberText(double value, char (&buffer)[32]);

}  // namespace korvane
