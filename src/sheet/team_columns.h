#pragma once
// The team's own columns of a sheet: a header that begins with "#" names a column no output
// reads as a language. Some of them mean something to the tools around the sheet: a note for
// translators, the context of a text, and the most characters a text may have on screen.
//
// After the sheet is read, classifyTeamColumns() sorts its header into those columns and the
// languages. Only a sheet that has a "#" column, or a run that adds a generated language, is
// rearranged (CsvTable::rearrange): its columns 1 to n are then the languages alone, in the
// sheet's order, and the generated column follows them; the table keeps, for each of its
// columns, the sheet's column it came from, so that every report names the sheet's own
// place. A sheet without them is left as it was read and costs nothing more.
//
// The first language, whose texts the others fall back to, is the first column after the
// identifiers that is not a "#" column.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/csv_table.h"

namespace korvane {

// What a "#" column holds, by its header.
enum class TeamColumnKind : uint8_t {
  Note,       // "#note" or "#notes": a note for translators
  Context,    // "#context": what a text that alone would be ambiguous is about
  MaxLength,  // "#maxlen" (every language) or "#maxlen:LANG" (one language)
  Comment,    // any other "#" header: the team's comment, read by nothing
};

// One "#" column of the sheet.
struct TeamColumn {
  TeamColumnKind kind = TeamColumnKind::Comment;
  int32_t sheetColumn = 0;  // where it stands in the sheet
  // A "#maxlen:LANG" column: LANG as written, and the table column of that language, 0 when
  // no column of the sheet has that name (an error of the sheet, see checks/team_checks.h).
  std::string language;
  int32_t languageColumn = 0;
  // The slot the rearranged table keeps the column's cells in (CsvTable::keptCell).
  int32_t kept = 0;
};

// The most characters a text may have; 0 when it has no limit.
using TextLimit = uint32_t;

// The sheet's columns as the team wrote them.
struct TeamColumns {
  // The sheet's column of each language, in order: table column k (from 1) holds the
  // sheet's column languages[k - 1]. Without "#" columns they are 1 to n.
  std::vector<int32_t> languages;
  // The "#" columns in the sheet's order.
  std::vector<TeamColumn> columns;
  // Indices into `columns` of the first "#note" and "#context" columns, or -1.
  int32_t note = -1;
  int32_t context = -1;
  // The generated language asked for (empty: none), and its table column once added (0
  // while there is none: not asked for, or its name is already a column of the sheet).
  std::string pseudoLanguage;
  int32_t pseudoColumn = 0;
  // The sheet's column whose header is the generated language's name, or 0 (an error of the
  // sheet: the language is then not added).
  int32_t pseudoClash = 0;

  // The limits, read from the "#maxlen" cells (readLimits): limits[row * stride + column]
  // for a table column from 1; empty when the sheet has no "#maxlen" column.
  std::vector<TextLimit> limits;
  int32_t stride = 0;

  // Whether the table is rearranged for these columns: the sheet has a "#" column, or a
  // generated language is added.
  bool rearranges() const { return !columns.empty() || !pseudoLanguage.empty(); }
  bool hasLimits() const { return !limits.empty(); }

  // The note and the context of message row `row` (empty when the sheet has none); views
  // into `table`, the rearranged table.
  std::string_view noteOf(const CsvTable& table, int32_t row) const {
    return note < 0 ? std::string_view() : table.keptCell(row, columns[note].kept);
  }
  std::string_view contextOf(const CsvTable& table, int32_t row) const {
    return context < 0 ? std::string_view() : table.keptCell(row, columns[context].kept);
  }
  // The limit of the text of row `row` in table column `column`: "#maxlen:LANG" wins over
  // "#maxlen"; 0 (none) for the generated language and outside the sheet.
  TextLimit limitOf(int32_t row, int32_t column) const {
    if (limits.empty() || row < 0 || column <= 0 || column >= stride) return 0;
    const size_t at = static_cast<size_t>(row) * static_cast<size_t>(stride) + column;
    return at < limits.size() ? limits[at] : 0;
  }
};

// Sorts the header row of the table as read (before any rearrangement) into the team's
// columns and the languages; `pseudoLanguage` is the generated language asked for, or empty.
TeamColumns classifyTeamColumns(const CsvTable& table, const std::string& pseudoLanguage);

// What a "#maxlen" cell says: the limit (from 1), 0 for an empty cell; false when it is
// neither empty nor a whole number from 1 up (a warning of the sheet).
bool parseLimit(std::string_view cell, TextLimit& limit);

// Reads every "#maxlen" cell of the rearranged `table` into team.limits; a cell that is no
// limit reads as none (the checks warn about it).
void readLimits(const CsvTable& table, TeamColumns& team);

}  // namespace korvane
