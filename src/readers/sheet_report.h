#pragma once
// The lines that explain why a sheet could not be loaded.

#include <filesystem>

#include "sheet/csv_table.h"

namespace korvane {

// Prints message 8 for the sheet at `path`, then why `table`'s load failed: the system's
// reason, the size and its limit, or the grammar fault at its line, column and cell, with a
// hint for a sheet saved in another encoding.
void reportSheetFailure(const CsvTable& table, const std::filesystem::path& path);

// Warns when the loaded CSV sheet at `path` ends with NULs, which end its text.
void warnAboutNul(const CsvTable& table, const std::filesystem::path& path);

// Warns when the header row of the loaded sheet at `path` names no language, with a hint
// when it holds another separator than the comma.
void warnAboutHeader(const CsvTable& table, const std::filesystem::path& path);

// Warns about every cell the reader of the loaded sheet at `path` took with a doubt, at its
// place.
void warnAboutCells(const CsvTable& table, const std::filesystem::path& path);

}  // namespace korvane
