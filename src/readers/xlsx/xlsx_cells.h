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
// each into a grid of its own, which the table is filled from (CellGrid::fillParts). The
// shared strings are not needed to read them, so the two large parts of a workbook can be
// inflated and read at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "readers/cell_grid.h"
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

// The cells of a worksheet as read, before the shared strings they name are known: a
// string cell holds its string's index (CellGrid::setShared). One entry per piece of rows,
// in the sheet's order; a piece that met a fault holds the cells before it.
struct WorksheetCells {
  std::vector<CellGrid> grids;
  std::vector<std::vector<CellNote>> notes;  // the formatted numbers' notes
  std::vector<WorksheetFault> faults;        // Kind::None for a piece read whole
};

// Reads the cells of the worksheet part `xml` into `cells`, taking number formats from
// `styles`, with up to `maxThreads` threads. The cells that hold numbers in a format other
// than General get a note each. The part is parsed where it lies, and so changed.
void readWorksheetCells(std::string& xml, const CellStyles& styles, size_t maxThreads,
                        WorksheetCells& cells);

// The first fault of `cells` in the sheet's order, a string cell whose index is not below
// `sharedCount` among them (Damaged); false when there is none. The pieces after it are
// dropped, and `notes` gets the notes of the others, in the sheet's order.
bool firstWorksheetFault(WorksheetCells& cells, size_t sharedCount, WorksheetFault& fault,
                         std::vector<CellNote>& notes);

// The row and column (from 0) that a cell reference ("C12") names; false when it is none.
// Past the format's limits it still reads, up to seven letters and ten digits.
bool parseCellReference(std::string_view reference, uint64_t& row, uint64_t& column);

}  // namespace korvane
