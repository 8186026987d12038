#include "readers/ods/ods_reader.h"

#include "console/messages.h"

namespace korvane {

bool readOds(const ZipArchive&, const SpreadsheetRequest& request, CsvTable& table) {
  failSpreadsheet(table, getMessage(kMsgSpreadsheetDamaged,
                                    {argString(request.fileName), argString("not read yet")}));
  return false;
}

}  // namespace korvane
