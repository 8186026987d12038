#pragma once
// The lines of the source output, shared by its files and by the replace commands: row n
// of the identifier list and of every message table belong to the same message.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sheet/csv_table.h"

namespace korvane {

class File;

// Writes the `size` bytes at `in` to `out` as "\xNN" escapes with upper-case digits, four
// characters per byte.
void escapeBytes(const uint8_t* in, size_t size, char* out);

// Writes "<indent><identifier>,\n" for every row whose identifier is neither empty nor a
// comment (beginning with "#").
void writeIdentifierLines(File& out, const CsvTable& table, std::string_view indent);

// Writes "<indent>/* <identifier> */ \"\xNN...\",\n" for every row whose identifier is
// neither empty nor a comment, with the text of `column` (or of column 1 where that one is empty)
// as escapes.
void writeMessageLines(File& out, const CsvTable& table, int32_t column, std::string_view indent);

}  // namespace korvane
