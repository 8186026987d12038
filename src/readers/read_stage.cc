#include "readers/read_stage.h"

#include <new>

#include "console/messages.h"
#include "platform/platform.h"
#include "readers/sheet_reader.h"
#include "readers/sheet_report.h"

namespace korvane {

bool readSheetStage(const Options& options, OutputSet& outputs, CsvTable& sheet) {
  // Every file the run reads is noted before it is read: no output may be put in its place.
  outputs.addInput(InputRole::Sheet, options.inputFile);
  bool loaded = false;
  bool outOfMemory = false;
  try {
    loaded = readSheet(options.inputFile, SheetReadSettings{options.sheetShiftJis}, sheet);
  } catch (const std::bad_alloc&) {
    // A sheet too large for the machine fails the run with a word, not without one.
    outOfMemory = true;
  }
  if (!loaded) {
    if (outOfMemory) {
      printError(getMessage(kMsgReadCsvFailed, {argString(pathToUtf8(options.inputFile))}));
    } else {
      reportSheetFailure(sheet, options.inputFile);
    }
    reportInputKind(options.inputFile);
    return false;
  }
  warnAboutHeader(sheet, options.inputFile);
  return true;
}

}  // namespace korvane
