#pragma once
// The team stage of a run, right after the sheet is read: its header sorted into the team's
// own "#" columns and the languages, and the table rearranged to hold the languages alone,
// with the generated language asked for after them (sheet/team_columns.h). A sheet without
// "#" columns in a run without a generated language is left as it was read.

#include "options/options.h"
#include "sheet/csv_table.h"
#include "sheet/team_columns.h"

namespace korvane {

// Sorts the header of `sheet` into `team` and rearranges the table when the team's columns
// need it; false after the lines that say why it could not.
bool teamStage(const Options& options, CsvTable& sheet, TeamColumns& team);

}  // namespace korvane
