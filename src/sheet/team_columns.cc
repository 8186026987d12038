/*
 * Sorts a sheet's header into languages and "#" columns, then turns the length cells into a grid
 * of limits by row and table column. classifyTeamColumns() needs the table as read, because it
 * records sheet columns; readLimits() needs it rearranged, because it reads through keptCell() and
 * takes its stride from the new columnCount. TeamColumns carries the result of the first step to
 * the second.
 */
#include "sheet/team_columns.h"

namespace korvane {

namespace {

constexpr std::string_view kMaxLength = "#maxlen";

// `language` is written only for a "#maxlen:" header. The character after the prefix decides:
// "#maxlen:ja" gives "ja", while "#maxlength" is a plain comment.
TeamColumnKind kindOf(std::string_view header, std::string& language) {
  if (header == "#note" || header == "#notes") return TeamColumnKind::Note;
  if (header == "#context") return TeamColumnKind::Context;
  if (header.compare(0, kMaxLength.size(), kMaxLength) != 0) return TeamColumnKind::Comment;
  const std::string_view rest = header.substr(kMaxLength.size());
  if (rest.empty()) return TeamColumnKind::MaxLength;
  if (rest[0] != ':') return TeamColumnKind::Comment;
  language.assign(rest.substr(1));
  return TeamColumnKind::MaxLength;
}

}  // namespace

TeamColumns classifyTeamColumns(const CsvTable& table, const std::string& pseudoLanguage) {
  TeamColumns team;
  team.pseudoLanguage = pseudoLanguage;
  for (int32_t column = 1; column < table.columnCount; ++column) {
    const std::string_view header = table.cell(0, column);
    if (header.empty() || header[0] != '#') {
      team.languages.push_back(column);
      continue;
    }
    TeamColumn found;
    found.sheetColumn = column;
    found.kind = kindOf(header, found.language);
    // The slot counts "#" columns alone, so the rearrangement must keep them in this same order
    // for keptCell() to find them.
    found.kept = static_cast<int32_t>(team.columns.size());
    const auto index = static_cast<int32_t>(team.columns.size());
    if (found.kind == TeamColumnKind::Note && team.note < 0) team.note = index;
    if (found.kind == TeamColumnKind::Context && team.context < 0) team.context = index;
    team.columns.push_back(std::move(found));
  }
  for (int32_t column = 1; column < table.columnCount && !pseudoLanguage.empty(); ++column) {
    if (table.cell(0, column) == pseudoLanguage) {
      team.pseudoClash = column;
      break;
    }
  }
  // A "#maxlen:LANG" names its language by the header, as the outputs do.
  for (TeamColumn& column : team.columns) {
    if (column.kind != TeamColumnKind::MaxLength || column.language.empty()) continue;
    for (size_t k = 0; k < team.languages.size(); ++k) {
      if (table.cell(0, team.languages[k]) == column.language) {
        // Table column 0 holds the identifiers, hence the 1 added. With the header id, #note, en,
        // ja the languages are {2, 3}, and "ja" gets table column 2, not its sheet column 3.
        column.languageColumn = static_cast<int32_t>(k + 1);
        break;
      }
    }
  }
  return team;
}

bool parseLimit(std::string_view cell, TextLimit& limit) {
  limit = 0;
  if (cell.empty()) return true;
  uint64_t value = 0;
  for (char c : cell) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after every digit, so the 64-bit value cannot overflow however long the cell is.
    if (value > UINT32_MAX) return false;
  }
  if (value == 0) return false;
  limit = static_cast<TextLimit>(value);
  return true;
}

void readLimits(const CsvTable& table, TeamColumns& team) {
  team.limits.clear();
  team.stride = table.columnCount;
  const size_t width = static_cast<size_t>(team.stride);
  // "#maxlen" first, then each "#maxlen:LANG" over it.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TeamColumn& column : team.columns) {
      if (column.kind != TeamColumnKind::MaxLength) continue;
      const bool all = column.language.empty();
      // An unmatched language has column 0 and is skipped; its limits would otherwise land in the
      // identifiers' column.
      if ((pass == 0) != all || (!all && column.languageColumn == 0)) continue;
      if (team.limits.empty()) team.limits.assign(static_cast<size_t>(table.rowCount) * width, 0);
      for (int32_t row = 1; row < table.rowCount; ++row) {
        TextLimit limit = 0;
        // An empty or unreadable cell leaves the first pass's limit standing: with "#maxlen" 20,
        // an empty "#maxlen:ja" cell still gives 20.
        if (!parseLimit(table.keptCell(row, column.kept), limit) || limit == 0) continue;
        TextLimit* at = team.limits.data() + static_cast<size_t>(row) * width;
        if (!all) {
          at[column.languageColumn] = limit;
          continue;
        }
        // Stops at the last language, so a generated column after it keeps 0, no limit.
        for (int32_t k = 1; k <= static_cast<int32_t>(team.languages.size()); ++k) at[k] = limit;
      }
    }
  }
}

}  // namespace korvane
