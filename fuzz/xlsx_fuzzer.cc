// Raw bytes as the XML parts of an .xlsx workbook, read by the xlsx reader.
//
// The input is cut at 0xFF bytes into the worksheet, the shared strings, the styles, the
// workbook, the workbook's relationships, and the name of the worksheet to read, stored in
// a ZIP container as a writer places them. A part not given (or empty) is left out, but for
// the workbook and its relationships, which then name two worksheets, "Texts" the fuzzed one
// and "Notes" one that is not in the file, and the usual places of the other parts.
//
// Invariants, beyond running clean under the sanitizers: those of checkSpreadsheetResult
// (spreadsheet_fuzz.h), and a worksheet read as the first reads again, by its name, to the
// same table, so that the reader's parts run side by side give one answer.

#include "readers/xlsx/xlsx_reader.h"
#include "spreadsheet_fuzz.h"

using namespace korvane;

namespace {

constexpr std::string_view kWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"Texts\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Notes\" sheetId=\"2\" "
    "r:id=\"rId2\"/></sheets></workbook>";

constexpr std::string_view kRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";

bool read(const ZipArchive& zip, const std::string& worksheet, CsvTable& table) {
  const SpreadsheetRequest request{"sheet.xlsx", worksheet};
  const bool read = readXlsx(zip, request, table);
  fuzz::checkSpreadsheetResult(table, read);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts =
      fuzz::splitParts<6>(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<fuzz::ZipPart> entries = {
      {"xl/workbook.xml", parts[3].empty() ? kWorkbook : parts[3]},
      {"xl/_rels/workbook.xml.rels", parts[4].empty() ? kRelationships : parts[4]},
      {"xl/worksheets/sheet1.xml", parts[0]},
  };
  if (!parts[1].empty()) entries.push_back({"xl/sharedStrings.xml", parts[1]});
  if (!parts[2].empty()) entries.push_back({"xl/styles.xml", parts[2]});
  return fuzz::readTwiceByName(entries, parts[5], read);
}
