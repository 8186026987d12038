#pragma once
// The workbook part of an .xlsx file (xl/workbook.xml) and its relationships
// (xl/_rels/workbook.xml.rels): the worksheets in the workbook's order, each with its name
// and the ZIP entry that holds it, and the entries of the parts that every worksheet shares.

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct WorkbookSheet {
  std::string name;
  std::string part;  // the ZIP entry, as "xl/worksheets/sheet1.xml"
};

struct Workbook {
  // In the workbook's order, hidden ones included; chart sheets, which hold no cells, left
  // out.
  std::vector<WorkbookSheet> worksheets;
  std::string sharedStrings;  // the entry of the shared strings, or empty when there are none
  std::string styles;         // the entry of the styles, or empty
};

// Reads the workbook from its part and its relationships; false when either is not well
// formed, or a worksheet has no part.
bool readWorkbook(std::string_view workbookXml, std::string_view relationshipsXml,
                  Workbook& workbook);

// The worksheet named `name` (exactly), or the first when `name` is empty; nullptr when
// there is none.
const WorkbookSheet* findWorksheet(const Workbook& workbook, std::string_view name);

// The names of the worksheets as a message lists them: quoted, separated by commas.
std::string worksheetNames(const Workbook& workbook);

// The ZIP entry that a relationship's `target` names, relative to the folder of the part
// `from` ("xl/workbook.xml") or, starting with "/", to the package's root.
std::string resolvePartName(std::string_view from, std::string_view target);

}  // namespace korvane
