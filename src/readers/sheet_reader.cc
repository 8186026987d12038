#include "readers/sheet_reader.h"

#include "readers/csv/csv_reader.h"

namespace korvane {

bool readSheet(const std::filesystem::path& path, const SheetReadSettings& settings,
               CsvTable& table) {
  // The one place that picks a sheet's reader.
  return readCsvSheet(path, settings, table);
}

}  // namespace korvane
