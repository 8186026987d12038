// The one place that picks a sheet's reader. The format is known by the file's content, not
// its name: a spreadsheet is a ZIP container whose declared type says which one, and any
// other file is CSV.

#include "readers/sheet_reader.h"

#include <string_view>

#include "console/messages.h"
#include "platform/platform.h"
#include "readers/csv/csv_reader.h"
#include "readers/spreadsheet.h"

#ifndef KORVANE_HAVE_SPREADSHEETS
#define KORVANE_HAVE_SPREADSHEETS 0
#endif

#if KORVANE_HAVE_SPREADSHEETS
#include "readers/ods/ods_reader.h"
#include "readers/xlsx/xlsx_reader.h"
#include "readers/zip/zip_archive.h"
#endif

namespace korvane {

namespace {

// A ZIP file starts with a local file header, or, empty, with the end of its directory.
bool looksLikeZip(std::string_view bytes) {
  return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
         ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

#if KORVANE_HAVE_SPREADSHEETS
// The spreadsheet in the ZIP container of the table's bytes, by its declared type: an
// OpenDocument file names its type in its first entry, "mimetype"; a workbook of Office Open
// XML declares its main part in "[Content_Types].xml".
bool readSpreadsheet(std::string_view bytes, const SpreadsheetRequest& request, CsvTable& table,
                     LoadStatus& status) {
  ZipArchive zip;
  if (!zip.open(bytes)) {
    status.format = SheetFormat::Xlsx;
    failSpreadsheet(table, zipFaultLine(zip, request.fileName));
    return false;
  }
  std::string type;
  const ZipEntry* mimetype = zip.find("mimetype");
  if (mimetype != nullptr && mimetype->size < 256 && zip.extract(*mimetype, type, 256) &&
      type == "application/vnd.oasis.opendocument.spreadsheet") {
    status.format = SheetFormat::Ods;
    return readOds(zip, request, table) && acceptsCellNuls(table);
  }
  if (zip.find("xl/workbook.xml") != nullptr) {
    status.format = SheetFormat::Xlsx;
    return readXlsx(zip, request, table) && acceptsCellNuls(table);
  }
  failSpreadsheet(table, getMessage(kMsgNotASpreadsheet, {argString(request.fileName)}));
  return false;
}
#endif

}  // namespace

bool readsSpreadsheets() { return KORVANE_HAVE_SPREADSHEETS != 0; }

bool readSheet(const std::filesystem::path& path, const SheetReadSettings& settings,
               CsvTable& table) {
  LoadStatus status;
  if (!readSheetFile(path, table, status)) {
    table.setLoadStatus(status);
    return false;
  }
  const std::string_view bytes(reinterpret_cast<const char*>(table.bytes().data()),
                               table.bytes().size());
  if (!looksLikeZip(bytes)) {
    const bool parsed = parseCsvSheet(table, settings, status);
    table.setLoadStatus(status);
    return parsed;
  }
  table.setLoadStatus(status);
  const std::string fileName = pathToUtf8(path);
#if KORVANE_HAVE_SPREADSHEETS
  SpreadsheetRequest request{fileName, settings.worksheet};
  const bool read = readSpreadsheet(bytes, request, table, status);
  LoadStatus after = table.loadStatus();
  after.format = status.format;
  table.setLoadStatus(after);
  return read;
#else
  // Told apart from a CSV sheet all the same, so that the user learns what the build lacks
  // rather than what the sheet's bytes look like as text.
  status.format = SheetFormat::Xlsx;
  table.setLoadStatus(status);
  failSpreadsheet(table, getMessage(kMsgNoSpreadsheetSupport, {argString(fileName)}));
  return false;
#endif
}

}  // namespace korvane
