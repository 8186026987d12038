#pragma once
// The lines of the source output, shared by its files and by the replace commands: row n
// of the identifier list and of every message table belong to the same message.

#include <cstdint>
#include <string_view>

#include "sheet/csv_table.h"

namespace korvane {

class File;

// Writes "<indent><identifier>,\n" for every row whose identifier is not empty.
bool writeIdentifierLines(File& out, const CsvTable& table, std::string_view indent);

// Writes "<indent>/* <identifier> */ \"\xNN...\",\n" for every row whose identifier is not
// empty, with the text of `column` (or of column 1 where that one is empty) as escapes.
bool writeMessageLines(File& out, const CsvTable& table, int32_t column, std::string_view indent);

}  // namespace korvane
