/*
 * Records why a spreadsheet was refused in the table's load status, which reportSheetFailure later
 * prints, and checks the cells for NULs once a reader has filled the table.
 */
#include "readers/spreadsheet.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/messages.h"
#include "readers/csv/sheet_locator.h"

namespace korvane {

void failSpreadsheet(CsvTable& table, std::string line) {
  // Starts from the status already set, so the fields not assigned here survive.
  LoadStatus status = table.loadStatus();
  status.failure = LoadFailure::Spreadsheet;
  status.reason = std::move(line);
  status.inCell = false;
  table.setLoadStatus(status);
}

void failSpreadsheetCell(CsvTable& table, const CellIndex& cell, std::string reason) {
  LoadStatus status = table.loadStatus();
  status.failure = LoadFailure::Spreadsheet;
  status.reason = std::move(reason);
  status.inCell = true;
  status.cell = cell;
  table.setLoadStatus(status);
}

bool acceptsCellNuls(CsvTable& table) {
  for (int32_t row = 0; row < table.rowCount; ++row) {
    const int32_t fields = table.fieldCount(row);
    for (int32_t column = 0; column < fields; ++column) {
      const std::string_view text = table.cell(row, column);
      // An empty view may hold a null pointer, which memchr must not be given even for zero bytes.
      const void* found = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
      if (found == nullptr) continue;
      const std::string_view rest =
          text.substr(static_cast<size_t>(static_cast<const char*>(found) - text.data()));
      const CellIndex cell{row, column};
      if (std::all_of(rest.begin(), rest.end(), [](char c) { return c == 0; })) {
        // For "ab" and two NULs, rest is 2 of 4 bytes, so the cell keeps 2.
        table.shortenCell(row, column, static_cast<uint32_t>(text.size() - rest.size()));
        table.readNotes.push_back({cell, messageText(kMsgNulEndsCell)});
        continue;
      }
      // The count leaves out the NUL itself: "a", NUL, "bc" reports 2.
      failSpreadsheetCell(table, cell, messageText(kMsgNulInCell, {argUInt(rest.size() - 1)}));
      return false;
    }
  }
  return true;
}

}  // namespace korvane
