#pragma once
// The read stage of a run: the sheet, noted as an input of the run before it is read, loaded
// into the one table every later stage reads.

#include "options/options.h"
#include "output_set/output_set.h"
#include "sheet/csv_table.h"

namespace korvane {

// Reads the sheet the options name into `sheet`; false after the lines that say why it
// could not be read. Warns about a header row that names no language.
bool readSheetStage(const Options& options, OutputSet& outputs, CsvTable& sheet);

}  // namespace korvane
