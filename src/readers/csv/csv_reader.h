#pragma once
// The CSV reader: a sheet's bytes read whole, their encoding told by a byte order mark,
// and their text parsed into the table.

#include <cstdint>
#include <filesystem>

#include "readers/sheet_reader.h"
#include "sheet/csv_table.h"
#include "text/decode.h"

namespace korvane {

// Reads and parses the CSV sheet at `path` (by byte order mark: UTF-8, UTF-16, UTF-32;
// without one UTF-8, or Shift_JIS by `settings`). Prints nothing; false when the file
// cannot be read or is no well-formed CSV, table.loadStatus() telling why. A file that
// cannot be read leaves the table's cells as they were.
bool readCsvSheet(const std::filesystem::path& path, const SheetReadSettings& settings,
                  CsvTable& table);

// The two halves of readCsvSheet, for a reader that looks at the bytes before it knows the
// format: the file read whole into the table's bytes (false when it cannot be, `status`
// telling why), then the bytes parsed as CSV. Neither sets the table's load status.
bool readSheetFile(const std::filesystem::path& path, CsvTable& table, LoadStatus& status);
bool parseCsvSheet(CsvTable& table, const SheetReadSettings& settings, LoadStatus& status);

// readCsvSheet for a sheet's `size` bytes at `data`, of which the table takes a copy.
bool readCsvBytes(const uint8_t* data, uint64_t size, const SheetReadSettings& settings,
                  CsvTable& table);

// The encoding a byte order mark at the start of `reader`'s data announces (UTF-8 when
// there is none); `bomFound` tells whether one was recognised.
TextEncoding detectEncoding(const CharacterReader& reader, bool& bomFound);

// The byte length of the mark of an encoding.
uint64_t byteOrderMarkLength(TextEncoding encoding);

}  // namespace korvane
