#pragma once
// The source output: the identifier list and one message table per language.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "options/options.h"
#include "output_set/output_set.h"
#include "replace/text_replace_command.h"
#include "sheet/csv_table.h"

namespace korvane {

class SourceGenerator : public TextReplaceCommandProcessor {
 public:
  // Runs the whole source output into `outputs` (which the caller commits); false after a
  // failure it has reported.
  bool generate(const Options& options, OutputSet& outputs);
  // Writes the files of a checked sheet (the source files, or the replaced copies) into
  // `outputs`; false after a failure it has reported.
  bool writeOutputs(const Options& options, OutputSet& outputs);

  // Writes the message table of column k as an output; false (after its message) when it
  // cannot.
  bool writeMessageTableFile(OutputSet& outputs, const std::filesystem::path& baseName,
                             int32_t column);

  // What writing one message table printed, in order, and whether the table was written
  // (or needed no file).
  struct Report {
    std::vector<std::pair<bool, std::string>> lines;  // (error, text)
    bool written = true;
    void print() const;
  };
  // writeMessageTableFile, with the messages kept in `report` instead of printed; reads
  // only the table, so columns of different files can be written side by side.
  bool writeMessageTable(OutputSet& outputs, const std::filesystem::path& baseName, int32_t column,
                         Report& report) const;

  bool processCommand(File& out, const TextReplaceCommand& command,
                      const std::filesystem::path& fileToReplace) override;

  CsvTable table;
};

}  // namespace korvane
