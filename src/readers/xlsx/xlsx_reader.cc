// An .xlsx file is read in the order its parts depend on each other: the workbook names the
// worksheets and the parts they share; the styles and the shared strings must be known
// before a cell can be; then the worksheet's cells fill the grid that becomes the table.
// The shared strings and the worksheet, the two large parts, are inflated side by side, and
// each is read in pieces side by side (xlsx_strings.h, xlsx_cells.h). Each part's XML is
// let go as soon as it has been read, so the peak is near the inflated parts' own size.

#include "readers/xlsx/xlsx_reader.h"

#include <string>
#include <utility>

#include "console/messages.h"
#include "readers/cell_grid.h"
#include "readers/csv/sheet_locator.h"
#include "readers/xlsx/xlsx_cells.h"
#include "readers/xlsx/xlsx_strings.h"
#include "readers/xlsx/xlsx_styles.h"
#include "readers/xlsx/xlsx_workbook.h"
#include "tasks/tasks.h"

namespace korvane {

namespace {

constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kWorkbookRelationships = "xl/_rels/workbook.xml.rels";

class XlsxRead {
 public:
  XlsxRead(const ZipArchive& zip, const SpreadsheetRequest& request, CsvTable& table)
      : zip_(zip), request_(request), table_(table) {}

  bool read();

 private:
  bool readWorkbookParts(Workbook& workbook);
  bool readStyles(const Workbook& workbook, CellStyles& styles);
  bool extractLargeParts(const std::string& stringsPart, const std::string& sheetPart,
                         std::string& stringsXml, std::string& sheetXml);
  bool readCells(const std::string& sheetPart, std::string& sheetXml, const SharedStrings& strings,
                 const CellStyles& styles);
  bool failCell(CellGrid& grid, const WorksheetFault& fault, const std::string& part);

  // Inflates the entry `name` of `zip` into `xml`; an entry that is not there is empty
  // unless `required`.
  bool extract(const ZipArchive& zip, std::string_view name, bool required, std::string& xml);
  bool damaged(std::string_view what) {
    failSpreadsheet(table_, getMessage(kMsgSpreadsheetDamaged,
                                       {argString(request_.fileName), argString(what)}));
    return false;
  }

  const ZipArchive& zip_;
  const SpreadsheetRequest& request_;
  CsvTable& table_;
};

bool XlsxRead::extract(const ZipArchive& zip, std::string_view name, bool required,
                       std::string& xml) {
  xml.clear();
  const ZipEntry* entry = name.empty() ? nullptr : zip.find(name);
  if (entry == nullptr) return !required || damaged(name);
  if (zip.extract(*entry, xml, kMaxSheetSize)) return true;
  failSpreadsheet(table_, zipFaultLine(zip, request_.fileName));
  return false;
}

bool XlsxRead::readWorkbookParts(Workbook& workbook) {
  std::string workbookXml;
  std::string relationshipsXml;
  if (!extract(zip_, kWorkbookPart, true, workbookXml) ||
      !extract(zip_, kWorkbookRelationships, true, relationshipsXml)) {
    return false;
  }
  if (!readWorkbook(workbookXml, relationshipsXml, workbook)) return damaged(kWorkbookPart);
  // Writers that leave out a relationship still put the part in its usual place.
  if (workbook.sharedStrings.empty()) workbook.sharedStrings = "xl/sharedStrings.xml";
  if (workbook.styles.empty()) workbook.styles = "xl/styles.xml";
  return true;
}

bool XlsxRead::readStyles(const Workbook& workbook, CellStyles& styles) {
  std::string xml;
  if (!extract(zip_, workbook.styles, false, xml)) return false;
  return xml.empty() || styles.read(xml) || damaged(workbook.styles);
}

bool XlsxRead::extractLargeParts(const std::string& stringsPart, const std::string& sheetPart,
                                 std::string& stringsXml, std::string& sheetXml) {
  // The archive remembers its last fault: one of its own for each side.
  const ZipArchive zips[2] = {zip_, zip_};
  bool extracted[2] = {false, false};
  std::string* xml[2] = {&stringsXml, &sheetXml};
  const std::string* parts[2] = {&stringsPart, &sheetPart};
  runTasks(2, 2, [&](size_t k) {
    xml[k]->clear();
    const ZipEntry* entry = zips[k].find(*parts[k]);
    // A workbook without strings has no shared-strings part.
    extracted[k] = entry == nullptr ? k == 0 : zips[k].extract(*entry, *xml[k], kMaxSheetSize);
  });
  // Failures are told once both are done, the first part's first.
  for (size_t k = 0; k < 2; ++k) {
    if (extracted[k]) continue;
    if (zips[k].find(*parts[k]) == nullptr) return damaged(*parts[k]);
    failSpreadsheet(table_, zipFaultLine(zips[k], request_.fileName));
    return false;
  }
  return true;
}

bool XlsxRead::failCell(CellGrid& grid, const WorksheetFault& fault, const std::string& part) {
  using Kind = WorksheetFault::Kind;
  if (fault.kind == Kind::Damaged) return damaged(part);
  std::string reason;
  if (fault.kind == Kind::ErrorValue) {
    reason = messageText(kMsgCellErrorValue, {argString(fault.value)});
  } else if (fault.kind == Kind::FormulaWithoutValue) {
    reason = messageText(kMsgCellFormulaWithoutValue);
  } else {
    reason = messageText(kMsgCellReferenceBeyondLimits, {argString(fault.value)});
  }
  if (!fault.placed) return damaged(reason);
  // The cells before it make the table, so that the line can name the cell's language.
  grid.fill(table_);
  failSpreadsheetCell(table_, fault.cell, std::move(reason));
  return false;
}

bool XlsxRead::readCells(const std::string& sheetPart, std::string& sheetXml,
                         const SharedStrings& strings, const CellStyles& styles) {
  CellGrid grid;
  std::vector<CellNote> notes;
  WorksheetFault fault;
  const bool read =
      readWorksheetCells(sheetXml, strings, styles, taskThreadCount(), grid, notes, fault);
  std::string().swap(sheetXml);
  if (!read) return failCell(grid, fault, sheetPart);
  const uint64_t rows = grid.rows();
  const uint64_t columns = grid.columns();
  if (!grid.fill(table_)) {
    failSpreadsheetCell(table_, {static_cast<int32_t>(rows - 1), static_cast<int32_t>(columns - 1)},
                        messageText(kMsgSheetGridTooLarge, {argUInt(rows), argUInt(columns)}));
    return false;
  }
  table_.readNotes = std::move(notes);
  return true;
}

bool XlsxRead::read() {
  Workbook workbook;
  if (!readWorkbookParts(workbook)) return false;
  const WorkbookSheet* sheet = findWorksheet(workbook, request_.worksheet);
  if (sheet == nullptr) {
    if (workbook.worksheets.empty()) return damaged(kWorkbookPart);
    failSpreadsheet(table_, getMessage(kMsgWorksheetNotFound,
                                       {argString(request_.fileName), argString(request_.worksheet),
                                        argString(worksheetNames(workbook))}));
    return false;
  }
  table_.worksheet = sheet->name;
  CellStyles styles;
  if (!readStyles(workbook, styles)) return false;
  std::string stringsXml;
  std::string sheetXml;
  if (!extractLargeParts(workbook.sharedStrings, sheet->part, stringsXml, sheetXml)) {
    return false;
  }
  SharedStrings strings;
  if (!stringsXml.empty() && !strings.read(stringsXml, taskThreadCount())) {
    return damaged(workbook.sharedStrings);
  }
  std::string().swap(stringsXml);
  return readCells(sheet->part, sheetXml, strings, styles);
}

}  // namespace

bool readXlsx(const ZipArchive& zip, const SpreadsheetRequest& request, CsvTable& table) {
  return XlsxRead(zip, request, table).read();
}

}  // namespace korvane
