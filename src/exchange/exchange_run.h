#pragma once
// A run that works with translators' files in place of the outputs: one that exports writes
// an XLIFF or PO file per target language and nothing else, one that imports merges such
// files into the sheet and writes the sheet alone. Either reads and checks the sheet as
// every run does, and puts its files in place all together or not at all.

#include <filesystem>
#include <string>
#include <vector>

#include "checks/check_stage.h"
#include "options/options.h"
#include "output_set/output_set.h"
#include "sheet/csv_table.h"
#include "sheet/team_columns.h"

namespace korvane {

// Whether the options ask for an export or an import.
inline bool exportsExchangeFiles(const Options& options) {
  return !options.exportXliff.empty() || !options.exportPo.empty();
}
inline bool importsExchangeFiles(const Options& options) { return !options.importFiles.empty(); }

// The check settings of an exchange run: no generated code, no table file names.
SheetCheckSettings exchangeCheckSettings(const Options& options);

// Writes the exchange files of the read and checked sheet into `outputs`; false after
// reporting.
bool exportExchangeFiles(const Options& options, const CsvTable& sheet, const TeamColumns& team,
                         OutputSet& outputs);

// Reads the files to import, merges their targets into the sheet and writes it into
// `outputs`; false after reporting.
bool importExchangeFiles(const Options& options, const CsvTable& sheet, const TeamColumns& team,
                         OutputSet& outputs);

// Adds to `paths` the files the run would write for the read sheet: the exchange files of
// an export, the sheet (or --import-output) of an import.
void exchangeOutputPaths(const Options& options, const CsvTable& sheet, const TeamColumns& team,
                         std::vector<std::filesystem::path>& paths);

// Writes `bytes` as the output at `path` in `outputs`, first saying so with message
// `writing`; false after reporting message `failed` and why. `overSheet`: the output takes
// the place of the sheet that was read.
bool writeExchangeOutput(OutputSet& outputs, const std::filesystem::path& path,
                         const std::string& bytes, int writing, int failed, bool overSheet = false);

// Every identifier of `rows` that an earlier row has too, each a located error (the files
// name units by their identifiers alone). False when there is one.
bool checkUniqueIdentifiers(const Options& options, const CsvTable& sheet,
                            const std::vector<int32_t>& rows);

// The message rows of the sheet (an identifier that does not begin with "#") and the
// languages a run exchanges (every named language column, the generated one left out).
std::vector<int32_t> exchangeRows(const CsvTable& sheet);
std::vector<int32_t> exchangeLanguages(const CsvTable& sheet, const TeamColumns& team);

}  // namespace korvane
