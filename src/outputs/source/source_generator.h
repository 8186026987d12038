#pragma once
// The source output: the identifier list and one message table per language.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "outputs/generator.h"

namespace korvane {

class SourceGenerator : public Generator {
 public:
  void begin(const Options&) override {}
  SheetCheckSettings checkSettings(const Options& options) const override;
  bool take(const CsvTable& sheet, const Options& options, OutputSet& outputs) override;
  // The files are the sheet's own cells: nothing is built before they are written.
  bool build(const Options&) override { return true; }
  // Writes the files of the checked sheet (the source files, or the replaced copies) into
  // `outputs`; false after a failure it has reported.
  bool generate(const Options& options, OutputSet& outputs) override;
  // The identifier list and a table per language column that has a file, or the copies;
  // reads the files to replace.
  bool outputPaths(const CsvTable& sheet, const Options& options,
                   std::vector<std::filesystem::path>& paths) override;

  // What writing one message table printed, in order, and whether the table was written
  // (or needed no file).
  struct Report {
    std::vector<std::pair<bool, std::string>> lines;  // (error, text)
    bool written = true;
    void print() const;
  };
  // Writes the message table of column k as an output, with the messages kept in `report`
  // instead of printed; reads only the sheet, so columns of different files can be written
  // side by side. False when it cannot.
  bool writeMessageTable(OutputSet& outputs, const std::filesystem::path& baseName, int32_t column,
                         Report& report) const;

  bool processCommand(File& out, const TextReplaceCommand& command,
                      const std::filesystem::path& fileToReplace) override;

 private:
  // The language columns by the table file they write, each group in column order.
  std::vector<std::vector<int32_t>> tableGroups() const;
  // The identifier list and one message table per language, side by side.
  bool writeSourceFiles(const std::filesystem::path& baseName, OutputSet& outputs) const;

  const CsvTable* sheet_ = nullptr;
};

}  // namespace korvane
