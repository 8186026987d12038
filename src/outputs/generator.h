#pragma once
// What an output format answers to the stages of a run (see driver/run.cc). The driver reads
// the sheet and hands it to the generator of the run's output kind, checks it with the
// generator's settings, then asks the generator to build what its files need and to write
// them into the output set, which the driver commits. A run that only lists its outputs asks
// the generator for their names instead.

#include <cstddef>
#include <filesystem>
#include <vector>

#include "checks/sheet_checks.h"
#include "options/options.h"
#include "output_set/output_set.h"
#include "replace/text_replace_command.h"
#include "sheet/csv_table.h"

namespace korvane {

class Generator : public TextReplaceCommandProcessor {
 public:
  // Prints the run's opening lines, before the sheet is read.
  virtual void begin(const Options& options) = 0;
  // Where the sheet's names go in this output, which decides what is a mistake.
  virtual SheetCheckSettings checkSettings(const Options& options) const = 0;
  // Takes the read sheet, which outlives the generator, notes the files the output reads
  // besides it as inputs of `outputs`, and makes from the sheet what checking its names
  // needs; false after the lines that say why it cannot.
  virtual bool take(const CsvTable& sheet, const Options& options, OutputSet& outputs) = 0;
  // The errors in the names that only this output finds; printed by reportNameErrors.
  virtual size_t nameErrorCount() const { return 0; }
  virtual void reportNameErrors() const {}
  // Builds what the files need from the checked sheet; a run that only checks builds too,
  // to find what the build would fail on. False after reporting.
  virtual bool build(const Options& options) = 0;
  // Writes the output's files into `outputs`; false after reporting.
  virtual bool generate(const Options& options, OutputSet& outputs) = 0;

  // Adds to `paths` the files generate() would write for the read (unchecked) sheet, in the
  // order it opens them, a file it writes twice each time; reads what their names come from
  // as generate() would, writing nothing. False after reporting.
  virtual bool outputPaths(const CsvTable& sheet, const Options& options,
                           std::vector<std::filesystem::path>& paths) = 0;
};

}  // namespace korvane
