// A failed load has one cause, recorded by the load itself (the cheap ones) or found by
// walking the text again (a grammar fault), so that the parser's fast path carries no
// bookkeeping for the rare failure.

#include "readers/sheet_report.h"

#include <cerrno>
#include <string>

#include "console/file_errors.h"
#include "console/messages.h"
#include "options/option_table.h"
#include "platform/platform.h"
#include "platform/replacing.h"
#include "readers/csv/sheet_locator.h"

namespace korvane {

namespace {

std::string hexBytes(const SheetFaultReport& report) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int k = 0; k < report.byteCount; ++k) {
    if (k != 0) text.push_back(' ');
    text.push_back(kDigits[report.bytes[k] >> 4]);
    text.push_back(kDigits[report.bytes[k] & 0xF]);
  }
  return text;
}

// Whether every byte fits code page 932, which Japanese spreadsheets save "CSV" in: single
// bytes (ASCII, half-width katakana) and lead bytes followed by a trail byte.
bool readsAsShiftJis(const uint8_t* p, const uint8_t* end) {
  while (p < end) {
    const uint8_t b = *p++;
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
    if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) return false;
    if (p == end) return false;
    const uint8_t t = *p++;
    if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
  }
  return true;
}

void reportFault(const CsvTable& table, const std::string& file) {
  // A Shift_JIS sheet whose bytes the table does not map never reached the parser.
  if (table.undecodable.found) {
    SheetPlace place;
    place.line = table.undecodable.line;
    place.column = table.undecodable.column;
    printError(locatedLine(
        file, place, messageText(kMsgShiftJisUnmapped, {argString(table.undecodable.bytes)})));
    return;
  }
  SheetFaultReport report;
  if (!table.findFault(report)) return;
  std::string reason;
  switch (report.fault) {
    case SheetFault::TextAfterQuote:
      reason = messageText(kMsgSheetTextAfterQuote);
      break;
    case SheetFault::UnclosedQuote:
      reason = messageText(kMsgSheetUnclosedQuote);
      break;
    case SheetFault::LoneCr:
      reason = messageText(kMsgSheetLoneCr);
      break;
    case SheetFault::IllFormed:
      reason = messageText(kMsgSheetIllFormed, {argString(encodingName(table.sheetText().encoding)),
                                                argString(hexBytes(report))});
      break;
    case SheetFault::None:
      return;
  }
  const size_t column = static_cast<size_t>(report.cell.column);
  if (report.cell.row > 0 && column < report.header.size() && !report.header[column].empty()) {
    reason = withCell(reason, report.cell, report.header[column]);
  } else {
    reason = messageText(
        kMsgWithHeaderCell,
        {argString(reason), argString(cellReference(report.cell.row, report.cell.column))});
  }
  printError(locatedLine(file, report.place, reason));
  if (report.fault != SheetFault::IllFormed || table.loadStatus().byteOrderMark ||
      table.sheetText().encoding != TextEncoding::Utf8) {
    return;
  }
  const CharacterReader text = table.sheetText();
  const uint8_t* begin = text.data + text.position;
  printError(getMessage(readsAsShiftJis(begin, text.data + text.size) ? kMsgHintShiftJis
                                                                      : kMsgHintEncoding));
}

// The one line for a sheet whose first record shows another separator than the comma.
void reportOtherSeparator(const LoadStatus& status, const std::string& file) {
  const bool tabs = status.separatorFound == '\t';
  const std::string found = tabs ? messageText(kMsgSeparatorTabs) : "\";\"";
  const std::string reason =
      messageText(kMsgOtherSeparator, {argString(found), argString(tabs ? "tab" : "semicolon")});
  printError(locatedLine(
      file, status.place,
      messageText(
          kMsgWithHeaderCell,
          {argString(reason), argString(cellReference(status.cell.row, status.cell.column))})));
}

}  // namespace

void warnAboutNul(const CsvTable& table, const std::filesystem::path& path) {
  const LoadStatus& status = table.loadStatus();
  if (status.nulOffset == kNoNul) return;
  printWarning(locatedLine(pathToUtf8(path), status.nulPlace,
                           messageText(kMsgNulPadding, {argUInt(status.bytesAfterNul)})));
}

void warnAboutHeader(const CsvTable& table, const std::filesystem::path& path) {
  for (int32_t column = 1; column < table.columnCount; ++column) {
    if (!table.cell(0, column).empty()) return;
  }
  const std::string file = pathToUtf8(path);
  // A spreadsheet's place is its first cell; a CSV sheet's, its first character.
  SheetPlace start;
  start.worksheet = table.worksheet;
  printWarning(locatedLine(file, start, messageText(kMsgNoLanguageColumn)));
  // A sheet saved with semicolons or tabs reads as one column. (A one-cell header holding
  // either fails the read unless the separator was chosen; this header has more cells.)
  // A spreadsheet has no separator.
  if (table.separator() != ',' || !table.worksheet.empty()) return;
  std::string header;
  for (int32_t column = 0; column < table.columnCount; ++column) header += table.cell(0, column);
  const char* other = header.find(';') != std::string::npos    ? "\";\""
                      : header.find('\t') != std::string::npos ? "TAB"
                                                               : nullptr;
  if (other != nullptr) {
    printWarning(locatedLine(file, start, messageText(kMsgSeparatorHint, {argString(other)})));
  }
}

void warnAboutCells(const CsvTable& table, const std::filesystem::path& path) {
  if (table.readNotes.empty()) return;
  const std::string file = pathToUtf8(path);
  std::vector<CellIndex> cells;
  for (const CellNote& note : table.readNotes) cells.push_back(note.cell);
  std::vector<SheetPlace> places;
  table.locateCells(cells, places);
  for (size_t k = 0; k < cells.size() && k < places.size(); ++k) {
    const CellIndex& cell = cells[k];
    const std::string language =
        cell.row > 0 && cell.column > 0 ? std::string(table.cell(0, cell.column)) : std::string();
    printWarning(cellLine(file, places[k], cell, language, table.readNotes[k].reason));
  }
}

void reportSheetFailure(const CsvTable& table, const std::filesystem::path& path) {
  const std::string file = pathToUtf8(path);
  printError(getMessage(kMsgReadCsvFailed, {argString(file)}));
  const LoadStatus& status = table.loadStatus();
  switch (status.failure) {
    case LoadFailure::Open:
      // A socket does not open ("no such device or address"); the line that names it as a
      // socket follows (reportInputKind).
      if (status.errorCode == ENXIO && fileKind(path) == FileKind::Socket) break;
      printFileError(path, status.errorCode);
      // An argument that looks like an option but is none was taken as the sheet.
      printStrayOptionHint(file);
      break;
    case LoadFailure::Read:
      printFileError(path, status.errorCode);
      break;
    case LoadFailure::NotRegular: {
      std::error_code error;
      const bool directory = std::filesystem::is_directory(path, error);
      printError(getMessage(
          kMsgFileReason,
          {argString(file),
           argString(directory ? fileErrorReason(EISDIR) : messageText(kMsgErrorNotRegular))}));
      break;
    }
    case LoadFailure::TooLarge:
      printError(getMessage(kMsgSheetTooLarge,
                            {argString(file), argUInt(status.size), argUInt(status.limit)}));
      break;
    case LoadFailure::Parse:
      reportFault(table, file);
      break;
    case LoadFailure::OtherSeparator:
      reportOtherSeparator(status, file);
      break;
    case LoadFailure::OutOfMemory:
      printError(getMessage(kMsgOutOfMemory));
      break;
    case LoadFailure::Nul:
      printError(locatedLine(file, status.nulPlace,
                             messageText(kMsgNulInSheet, {argUInt(status.bytesAfterNul)})));
      break;
    case LoadFailure::Spreadsheet:
      // The reader's reason names the file itself, unless it lies in a cell.
      if (status.inCell) {
        SheetPlace place{static_cast<uint64_t>(status.cell.row) + 1,
                         static_cast<uint64_t>(status.cell.column) + 1, table.worksheet};
        const std::string language = status.cell.row > 0 && status.cell.column > 0
                                         ? std::string(table.cell(0, status.cell.column))
                                         : std::string();
        printError(cellLine(file, place, status.cell, language, status.reason));
      } else {
        printError(status.reason);
      }
      break;
    case LoadFailure::None:
      break;
  }
}

}  // namespace korvane
