#pragma once
// The cells of a worksheet part (xl/worksheets/sheetN.xml): <sheetData> holds rows
// (<row r="12">), each its cells (<c r="C12" t="s" s="3"><v>7</v></c>), where t names the
// kind of value: "s" an index into the shared strings, "inlineStr" a string item of its own
// (<is>), "str" the text a formula gave, "b" a boolean, "e" an error value, "n" (or none) a
// number, shown as General shows it, with a warning when its style names another format.
// A formula (<f>) counts by the value stored with it.
//
// Cells are placed by their references, so a sparse sheet costs only what it holds; a row
// or a cell without one follows the one before it. Rows are read in pieces side by side,
// each into a grid of its own, and the grids joined in the sheet's order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "readers/cell_grid.h"
#include "readers/xlsx/xlsx_strings.h"
#include "readers/xlsx/xlsx_styles.h"
#include "sheet/sheet_place.h"

namespace korvane {

// Why a worksheet could not be read, and where.
struct WorksheetFault {
  enum class Kind : int {
    None = 0,
    Damaged,              // not well formed, or a cell that names no cell, string or value
    ErrorValue,           // a cell holding an error value (value: "#N/A")
    FormulaWithoutValue,  // a formula stored without its value
    BeyondLimits,         // a cell past XFD1048576 (value: its reference)
  };
  Kind kind = Kind::None;
  CellIndex cell;       // the cell of the fault
  bool placed = false;  // whether `cell` holds it; a reference beyond 32 bits is not placed
  std::string value;
};

// The highest row and column of the format: XFD1048576.
constexpr uint64_t kWorksheetRows = 1048576;
constexpr uint64_t kWorksheetColumns = 16384;

// Reads the cells of the worksheet part `xml` into `grid`, taking string cells from
// `strings` and number formats from `styles`, with up to `maxThreads` threads; the cells
// that hold numbers in a format other than General get a note each in `notes`, in the
// sheet's order. False, with `fault` saying why, when a cell cannot be taken; `grid` then
// holds the cells before it.
bool readWorksheetCells(std::string_view xml, const SharedStrings& strings,
                        const CellStyles& styles, size_t maxThreads, CellGrid& grid,
                        std::vector<CellNote>& notes, WorksheetFault& fault);

// The row and column (from 0) that a cell reference ("C12") names; false when it is none.
// Past the format's limits it still reads, up to seven letters and ten digits.
bool parseCellReference(std::string_view reference, uint64_t& row, uint64_t& column);

}  // namespace korvane
