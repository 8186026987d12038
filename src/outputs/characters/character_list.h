#pragma once
// The character list of a run (--characters): every character the texts of the output use,
// once each, in code point order, as UTF-8 with one final line break: the character set a
// bitmap font tool takes, so that the font of indexed strings holds what the texts draw.
// Placeholders are left out, as the application chooses their arguments; what it prints
// through them is added by --characters-extra. Control characters are left out, as a font
// draws none. The list is an output of the run like the others (output_set/).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "options/options.h"
#include "output_set/output_set.h"
#include "sheet/csv_table.h"

namespace korvane {

// The list of the texts of `columns` (table columns) of `sheet`, an empty text read as the
// first language's, as the outputs do; `commentRows` when the output writes the rows whose
// identifier begins with "#" too (the source output). `extra` is added as it stands.
std::string characterList(const CsvTable& sheet, const std::vector<int32_t>& columns,
                          bool commentRows, std::string_view extra);

class CharacterListOutput {
 public:
  // Takes the rearranged sheet and the languages the list is made of; false after
  // reporting a --characters-language that names no language of the sheet.
  bool take(const CsvTable& sheet, const Options& options);
  // Writes the list into `outputs` when one is asked for; false after reporting.
  bool write(const Options& options, OutputSet& outputs) const;
  // Adds the list's path to `paths` when one is asked for.
  static void outputPaths(const Options& options, std::vector<std::filesystem::path>& paths);

 private:
  const CsvTable* sheet_ = nullptr;
  std::vector<int32_t> columns_;
};

}  // namespace korvane
