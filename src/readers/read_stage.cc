#include "readers/read_stage.h"

#include <new>

#include "console/messages.h"
#include "platform/platform.h"
#include "readers/sheet_reader.h"
#include "readers/sheet_report.h"

namespace korvane {

namespace {

// The options that only one kind of sheet takes are refused with the other, rather than
// left without effect.
bool optionsFitFormat(const Options& options, SheetFormat format) {
  const std::string file = pathToUtf8(options.inputFile);
  if (format == SheetFormat::Csv) {
    if (options.worksheet.empty()) return true;
    printError(getMessage(kMsgWorksheetWithCsv, {argString(file)}));
    return false;
  }
  const char* option = options.sheetEncodingGiven ? "--sheet-encoding"
                       : options.separatorGiven   ? "--separator"
                                                  : nullptr;
  if (option == nullptr) return true;
  printError(getMessage(kMsgCsvOptionWithSpreadsheet, {argString(option), argString(file)}));
  return false;
}

}  // namespace

bool readSheetStage(const Options& options, OutputSet& outputs, CsvTable& sheet) {
  // Every file the run reads is noted before it is read: no output may be put in its place.
  outputs.addInput(InputRole::Sheet, options.inputFile);
  bool loaded = false;
  bool outOfMemory = false;
  try {
    SheetReadSettings settings;
    settings.shiftJis = options.sheetShiftJis;
    settings.separator = options.separator;
    settings.separatorGiven = options.separatorGiven;
    settings.worksheet = options.worksheet;
    loaded = readSheet(options.inputFile, settings, sheet);
  } catch (const std::bad_alloc&) {
    // A sheet too large for the machine fails the run with a word, not without one.
    outOfMemory = true;
  }
  if (!loaded) {
    if (outOfMemory) {
      printError(getMessage(kMsgReadCsvFailed, {argString(pathToUtf8(options.inputFile))}));
      printError(getMessage(kMsgOutOfMemory));
    } else {
      reportSheetFailure(sheet, options.inputFile);
    }
    reportInputKind(options.inputFile);
    return false;
  }
  if (!optionsFitFormat(options, sheet.loadStatus().format)) return false;
  warnAboutNul(sheet, options.inputFile);
  warnAboutHeader(sheet, options.inputFile);
  warnAboutCells(sheet, options.inputFile);
  return true;
}

}  // namespace korvane
