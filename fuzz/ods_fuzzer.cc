// Raw bytes as the XML parts of an .ods spreadsheet, read by the ods reader.
//
// The input is cut at 0xFF bytes into content.xml, styles.xml and the name of the worksheet
// to read, stored in a ZIP container as a writer places them; styles.xml is left out when
// it is not given (or empty).
//
// Invariants, beyond running clean under the sanitizers: those of checkSpreadsheetResult
// (spreadsheet_fuzz.h), and a worksheet read as the first reads again, by its name, to the
// same table.

#include "readers/ods/ods_reader.h"
#include "spreadsheet_fuzz.h"

using namespace korvane;

namespace {

bool read(const ZipArchive& zip, const std::string& worksheet, CsvTable& table) {
  const SpreadsheetRequest request{"sheet.ods", worksheet};
  const bool read = readOds(zip, request, table);
  fuzz::checkSpreadsheetResult(table, read);
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts =
      fuzz::splitParts<3>(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<fuzz::ZipPart> entries = {
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
      {"content.xml", parts[0]},
  };
  if (!parts[1].empty()) entries.push_back({"styles.xml", parts[1]});
  return fuzz::readTwiceByName(entries, parts[2], read);
}
