#pragma once
// The sheet written back with translated texts merged in. A CSV sheet is rewritten from its
// own bytes: every cell that does not change, every separator, quote and line end, the byte
// order mark and the encoding stay byte for byte, and a changed cell is written in the
// sheet's encoding, in quotes only where the sheet's grammar needs them. Any other sheet is
// written as a new CSV sheet in UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sheet/csv_table.h"
#include "sheet/team_columns.h"

namespace korvane {

// A cell's new text (UTF-8), by its place in the table.
struct CellChange {
  int32_t row = 0;
  int32_t column = 0;
  std::string text;
};

// How a CSV sheet's bytes are written.
struct CsvLayout {
  bool shiftJis = false;  // Shift_JIS bytes; otherwise `encoding`
  TextEncoding encoding = TextEncoding::Utf8;
  size_t textStart = 0;  // the byte order mark's length, or 0
  char separator = ',';
  bool lfRecords = false;
};

// Why a rewrite failed: the change whose text the encoding cannot hold, and the character.
struct RewriteFault {
  size_t change = 0;
  uint32_t codePoint = 0;
  bool grammar = false;  // the bytes no longer read as the sheet did
};

// Writes the sheet's `bytes` to `out` with `changes` (in row, then column order, each cell
// once) merged in; false with the fault.
bool rewriteCsv(std::string_view bytes, const CsvLayout& layout,
                const std::vector<CellChange>& changes, std::string& out, RewriteFault& fault);

// Writes the sheet `table` was read from (its "#" columns in their places, a generated
// language left out), with `changes` (by the sheet's cells) merged in, as a new CSV sheet:
// UTF-8 without a byte order mark, commas, CR LF after every record, a field in quotes when
// it holds a comma, a quote or a line break.
void writeCsvTable(const CsvTable& table, const TeamColumns& team,
                   const std::vector<CellChange>& changes, std::string& out);

}  // namespace korvane
