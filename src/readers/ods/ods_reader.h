#pragma once
// The ods reader: the worksheet a run asks for, read from the spreadsheet's ZIP container
// into the one table every later stage reads.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "readers/spreadsheet.h"
#include "readers/zip/zip_archive.h"
#include "sheet/csv_table.h"

namespace korvane {

// Reads the worksheet of `request` from the spreadsheet in `zip` into `table`, setting
// table.worksheet to its name and table.readNotes to the cells it warns about; false, with
// the table's load status saying why (failSpreadsheet, failSpreadsheetCell), when the file
// is damaged, the worksheet is not there, or a cell cannot be taken. Prints nothing.
bool readOds(const ZipArchive& zip, const SpreadsheetRequest& request, CsvTable& table);

// A worksheet's table in content.xml, found by findOdsTable.
struct OdsTableFind {
  size_t start = 0;                // of the table's start tag
  std::string name;                // the worksheet's name
  std::vector<std::string> names;  // the worksheets up to it; all of them when it is not there
  size_t bodyStart = 0;            // just past the start tag of the spreadsheet's body
  size_t firstTable = 0;           // of the first table's start tag
  std::string error;               // why the part is damaged
};

enum class OdsFind { Found, NotFound, Damaged };

// The worksheet named `wanted`, or the first in the document's order when it is empty
// (hidden ones included: a worksheet is hidden by its style, not left out), among the tables
// of the spreadsheet body of `content`. Damaged (found.error says why) when the body, or
// any table, is not there, or a table before the one looked for is not closed.
OdsFind findOdsTable(std::string_view content, std::string_view wanted, OdsTableFind& found);

}  // namespace korvane
