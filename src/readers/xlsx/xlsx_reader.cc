// An .xlsx file is read in the order its parts depend on each other: the workbook names the
// worksheets and the parts they share; the styles and the shared strings must be known
// before a cell can be; then the worksheet's cells fill the grid that becomes the table.
// The shared strings and the worksheet, the two large parts, are inflated and read at once:
// the worksheet's string cells hold their strings' indices until the strings are known,
// and each part is read in pieces side by side (xlsx_strings.h, xlsx_cells.h). The
// worksheet's XML is let go once read, the shared strings' once the table has the strings
// that stand in it, so the peak stays near the parts' own size.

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
  bool readSheet(const std::string& sheetPart, const std::string& stringsPart,
                 const CellStyles& styles);
  std::string readStrings(const ZipArchive& zip, const std::string& part, std::string& xml,
                          SharedStrings& strings) const;
  bool failCell(WorksheetCells& cells, const SharedStrings& strings, const WorksheetFault& fault,
                const std::string& part);
  bool fillTable(WorksheetCells& cells, const SharedStrings& strings, const std::string& part);

  // Inflates the entry `name` of `zip` into `xml`: the line that says why it could not be,
  // or empty. An entry that is not there is empty unless `required`.
  std::string extract(const ZipArchive& zip, std::string_view name, bool required,
                      std::string& xml) const;
  std::string damagedLine(std::string_view what) const {
    return getMessage(kMsgSpreadsheetDamaged, {argString(request_.fileName), argString(what)});
  }
  bool damaged(std::string_view what) { return fail(damagedLine(what)); }
  bool fail(std::string line) {
    failSpreadsheet(table_, std::move(line));
    return false;
  }

  const ZipArchive& zip_;
  const SpreadsheetRequest& request_;
  CsvTable& table_;
};

std::string XlsxRead::extract(const ZipArchive& zip, std::string_view name, bool required,
                              std::string& xml) const {
  xml.clear();
  const ZipEntry* entry = name.empty() ? nullptr : zip.find(name);
  if (entry == nullptr) return required ? damagedLine(name) : std::string();
  if (zip.extract(*entry, xml, kMaxSheetSize)) return {};
  return zipFaultLine(zip, request_.fileName);
}

bool XlsxRead::readWorkbookParts(Workbook& workbook) {
  std::string workbookXml;
  std::string relationshipsXml;
  std::string failure = extract(zip_, kWorkbookPart, true, workbookXml);
  if (failure.empty()) failure = extract(zip_, kWorkbookRelationships, true, relationshipsXml);
  if (!failure.empty()) return fail(std::move(failure));
  if (!readWorkbook(workbookXml, relationshipsXml, workbook)) return damaged(kWorkbookPart);
  // Writers that leave out a relationship still put the part in its usual place.
  if (workbook.sharedStrings.empty()) workbook.sharedStrings = "xl/sharedStrings.xml";
  if (workbook.styles.empty()) workbook.styles = "xl/styles.xml";
  return true;
}

bool XlsxRead::readStyles(const Workbook& workbook, CellStyles& styles) {
  std::string xml;
  std::string failure = extract(zip_, workbook.styles, false, xml);
  if (!failure.empty()) return fail(std::move(failure));
  return xml.empty() || styles.read(xml) || damaged(workbook.styles);
}

// Beside the worksheet, with an archive of its own (an archive remembers its last fault).
std::string XlsxRead::readStrings(const ZipArchive& zip, const std::string& part, std::string& xml,
                                  SharedStrings& strings) const {
  std::string failure = extract(zip, part, false, xml);
  if (failure.empty() && !xml.empty() && !strings.read(xml, taskThreadCount())) {
    failure = damagedLine(part);
  }
  return failure;
}

bool XlsxRead::failCell(WorksheetCells& cells, const SharedStrings& strings,
                        const WorksheetFault& fault, const std::string& part) {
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
  CellGrid::fillParts(cells.grids, strings.all(), taskThreadCount(), table_);
  failSpreadsheetCell(table_, fault.cell, std::move(reason));
  return false;
}

bool XlsxRead::fillTable(WorksheetCells& cells, const SharedStrings& strings,
                         const std::string& part) {
  using Result = CellGrid::PartsFill::Result;
  const CellGrid::PartsFill fill =
      CellGrid::fillParts(cells.grids, strings.all(), taskThreadCount(), table_);
  if (fill.result == Result::OutOfOrder) return damaged(part);
  if (fill.result == Result::TooLarge) {
    failSpreadsheetCell(
        table_, {static_cast<int32_t>(fill.rows - 1), static_cast<int32_t>(fill.columns - 1)},
        messageText(kMsgSheetGridTooLarge, {argUInt(fill.rows), argUInt(fill.columns)}));
    return false;
  }
  return true;
}

bool XlsxRead::readSheet(const std::string& sheetPart, const std::string& stringsPart,
                         const CellStyles& styles) {
  // The strings stand in their part's XML, which is kept until the table has them.
  std::string stringsXml;
  SharedStrings strings;
  std::string stringsFailure;
  BackgroundTask background;
  const ZipArchive stringsZip = zip_;
  background.start(
      [&] { stringsFailure = readStrings(stringsZip, stringsPart, stringsXml, strings); });
  std::string sheetXml;
  const std::string sheetFailure = extract(zip_, sheetPart, true, sheetXml);
  WorksheetCells cells;
  if (sheetFailure.empty()) readWorksheetCells(sheetXml, styles, taskThreadCount(), cells);
  std::string().swap(sheetXml);
  background.wait();
  if (!stringsFailure.empty()) return fail(std::move(stringsFailure));
  if (!sheetFailure.empty()) return fail(sheetFailure);
  WorksheetFault fault;
  std::vector<CellNote> notes;
  if (firstWorksheetFault(cells, strings.size(), fault, notes)) {
    return failCell(cells, strings, fault, sheetPart);
  }
  if (!fillTable(cells, strings, sheetPart)) return false;
  table_.readNotes = std::move(notes);
  return true;
}

bool XlsxRead::read() {
  Workbook workbook;
  if (!readWorkbookParts(workbook)) return false;
  const WorkbookSheet* sheet = findWorksheet(workbook, request_.worksheet);
  if (sheet == nullptr) {
    if (workbook.worksheets.empty()) return damaged(kWorkbookPart);
    return fail(getMessage(kMsgWorksheetNotFound,
                           {argString(request_.fileName), argString(request_.worksheet),
                            argString(worksheetNames(workbook))}));
  }
  table_.worksheet = sheet->name;
  CellStyles styles;
  if (!readStyles(workbook, styles)) return false;
  return readSheet(sheet->part, workbook.sharedStrings, styles);
}

}  // namespace

bool readXlsx(const ZipArchive& zip, const SpreadsheetRequest& request, CsvTable& table) {
  return XlsxRead(zip, request, table).read();
}

}  // namespace korvane
