#include "readers/spreadsheet.h"

#include <utility>

namespace korvane {

void failSpreadsheet(CsvTable& table, std::string line) {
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

}  // namespace korvane
