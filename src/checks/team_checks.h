#pragma once
// The checks of the team's own columns (sheet/team_columns.h): the header's errors (a
// "#maxlen:LANG" naming no language, two limit columns for one language, a generated
// language whose name is a column already), and the warnings of the texts (a "#maxlen" cell
// that is no limit, a text longer than its limit). They run only for a sheet that has such
// columns, beside the sheet's own checks, and are shown as theirs are.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sheet/csv_table.h"
#include "sheet/team_columns.h"

namespace korvane {

enum class TeamFindingKind : uint8_t {
  LimitNoLanguage,  // a "#maxlen:LANG" whose LANG is no language column
  LimitTwice,       // a second limit column for one language (or for every language)
  PseudoIsColumn,   // the generated language's name is the header of a column
  // Warnings from here on.
  BadLimit,  // a "#maxlen" cell that is neither empty nor a whole number from 1 up
  TooLong,   // a text longer than its limit
};

struct TeamFinding {
  TeamFindingKind kind;
  int32_t row;     // of the cell, 0 for the header
  int32_t column;  // of the cell in the table, a kept column's as columnCount + its slot
  // TooLong: the length and the limit; LimitTwice: the sheet's column of the first.
  uint64_t length = 0;
  uint64_t limit = 0;
};

class TeamChecks {
 public:
  // The header's errors. Prints nothing.
  void checkHeader(const CsvTable& table, const TeamColumns& team);
  // The limits of every text. Prints nothing; safe beside the outputs.
  void checkTexts(const CsvTable& table, const TeamColumns& team);

  // The console lines, (error, text): the first few of each kind per column, each at its
  // cell of the sheet, then a count of the rest.
  std::vector<std::pair<bool, std::string>> lines(const std::filesystem::path& sheetPath,
                                                  const CsvTable& table,
                                                  const TeamColumns& team) const;

  size_t errorCount() const { return errors_; }
  size_t warningCount() const { return warnings_; }

  std::vector<TeamFinding> findings;  // the ones shown, header first, then in row order

 private:
  void add(const TeamFinding& finding);

  // Every finding counted by kind and table column, for the lines of the rest.
  std::vector<std::pair<std::pair<TeamFindingKind, int32_t>, uint64_t>> counts_;
  size_t errors_ = 0;
  size_t warnings_ = 0;
};

// The table column of the sheet's column `sheetColumn` in a table rearranged for `team`: a
// language's, or a kept column's (columnCount + its slot); -1 when it holds none.
int32_t tableColumnOf(const CsvTable& table, const TeamColumns& team, int32_t sheetColumn);

}  // namespace korvane
