#pragma once
// What the spreadsheet readers (.xlsx, .ods) share: what a run asks of them, and how they
// say why a file was refused.

#include <string>

#include "sheet/csv_table.h"

namespace korvane {

// The worksheet to read, and how messages name the file.
struct SpreadsheetRequest {
  std::string fileName;   // the path as messages show it (UTF-8)
  std::string worksheet;  // empty: the first in the workbook's order, hidden ones included
};

// Marks the table's load as a refused spreadsheet, `line` the whole console line that says
// why (from getMessage, naming the file).
void failSpreadsheet(CsvTable& table, std::string line);
// The same for a fault that lies in `cell` of the table's worksheet (table.worksheet set):
// `reason` is a piece of a line (from messageText), placed at the cell when reported.
void failSpreadsheetCell(CsvTable& table, const CellIndex& cell, std::string reason);

// A cell's text ends at its first NUL character (a character reference "&#0;" in the file),
// which would lose what follows without a word: a NUL followed by anything but NULs fails
// the read at its cell (false); NULs alone to the end are noted in the table's readNotes.
bool acceptsCellNuls(CsvTable& table);

}  // namespace korvane
