// The members of CsvTable that read a sheet or walk its text again. They are the readers'
// work, so they are defined here, above the table's layer, which knows no reader; the
// table declares them so that every stage holding a table can ask for them.

#include "readers/csv/csv_parse.h"
#include "readers/csv/sheet_locator.h"
#include "readers/sheet_reader.h"
#include "sheet/csv_table.h"

namespace korvane {

namespace {

// The separator and line ends the table's sheet was read with, for the walks that place
// its cells and faults.
CsvSyntax syntaxOf(const CsvTable& table) {
  CsvSyntax syntax;
  syntax.separator = static_cast<uint8_t>(table.separator());
  syntax.lfRecords = table.lfRecords();
  return syntax;
}

}  // namespace

bool CsvTable::load(const std::filesystem::path& path, bool shiftJis) {
  SheetReadSettings settings;
  settings.shiftJis = shiftJis;
  return readSheet(path, settings, *this);
}

bool CsvTable::parse(CharacterReader reader) { return parseCsvText(reader, *this); }

bool CsvTable::locateCells(const std::vector<CellIndex>& given,
                           std::vector<SheetPlace>& places) const {
  // A rearranged table's cells are placed at the sheet's own; the generated column's, which
  // no record holds, at their row's first cell.
  std::vector<CellIndex> mapped;
  if (!sheetColumns_.empty()) {
    mapped.reserve(given.size());
    for (const CellIndex& cell : given) {
      const bool generated = generatedColumn_ > 0 && cell.column == generatedColumn_;
      mapped.push_back(generated ? CellIndex{cell.row, 0} : sheetCell(cell));
    }
  }
  const std::vector<CellIndex>& cells = sheetColumns_.empty() ? given : mapped;
  if (worksheet.empty()) return korvane::locateCells(sheetText(), syntaxOf(*this), cells, places);
  // A spreadsheet's cell is its own place: its worksheet, row and column.
  places.clear();
  places.reserve(cells.size());
  for (const CellIndex& cell : cells) {
    places.push_back(
        {static_cast<uint64_t>(cell.row) + 1, static_cast<uint64_t>(cell.column) + 1, worksheet});
  }
  return true;
}

SheetPlace CsvTable::placeOfOffset(uint64_t offset) const {
  // A byte order mark is no character of the first line.
  return korvane::placeOfOffset(sheetText(), offset < textStart_ ? textStart_ : offset);
}

bool CsvTable::findFault(SheetFaultReport& report) const {
  return findSheetFault(sheetText(), syntaxOf(*this), report);
}

}  // namespace korvane
