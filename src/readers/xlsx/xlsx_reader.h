#pragma once
// The xlsx reader: the worksheet a run asks for, read from the spreadsheet's ZIP container
// into the one table every later stage reads.

#include "readers/spreadsheet.h"
#include "readers/zip/zip_archive.h"
#include "sheet/csv_table.h"

namespace korvane {

// Reads the worksheet of `request` from the spreadsheet in `zip` into `table`, setting
// table.worksheet to its name and table.readNotes to the cells it warns about; false, with
// the table's load status saying why (failSpreadsheet, failSpreadsheetCell), when the file
// is damaged, the worksheet is not there, or a cell cannot be taken. Prints nothing.
bool readXlsx(const ZipArchive& zip, const SpreadsheetRequest& request, CsvTable& table);

}  // namespace korvane
