#pragma once
// The first stage of a run: the sheet read, whatever its format, into the one table that
// every later stage reads.

#include <filesystem>
#include <string>

#include "sheet/csv_table.h"

namespace korvane {

// How to read a sheet.
struct SheetReadSettings {
  // A CSV sheet without a byte order mark is Shift_JIS rather than UTF-8.
  bool shiftJis = false;
  // The character that separates a CSV sheet's fields: ',', ';' or a tab.
  char separator = ',';
  // The separator was chosen. Otherwise a CSV sheet whose first record shows that it is
  // separated by ';' or tabs is refused (LoadFailure::OtherSeparator): read by commas it
  // would be one column, a run of no language that reports success.
  bool separatorGiven = false;
  // The worksheet of a spreadsheet to read; empty: the first in the workbook's order.
  std::string worksheet;
};

// Whether this build reads spreadsheets (.xlsx, .ods) besides CSV sheets.
bool readsSpreadsheets();

// Reads the sheet at `path` into `table` with the reader of its format (every sheet is
// CSV today), replacing what the table held once the file is read. Prints nothing; false
// when the sheet cannot be read or is not well-formed, table.loadStatus() telling why
// (reportSheetFailure prints it).
bool readSheet(const std::filesystem::path& path, const SheetReadSettings& settings,
               CsvTable& table);

}  // namespace korvane
