/*
 * Finds mistakes in the limit columns a team adds to its sheet, in the texts those limits govern
 * and in the name of a generated language, and turns them into console lines. checkHeader() and
 * checkTexts() both report through add(), which counts each finding by kind and column but keeps
 * just the first few of each pair. lines() words the kept findings with reason() and derives the
 * number of the rest from the same counters. A finding's column is a table column: a kept column
 * is columnCount plus its slot, and reason() subtracts columnCount again to read the cell.
 */
#include "checks/team_checks.h"

#include <algorithm>
#include <map>

#include "checks/sheet_checks.h"
#include "console/messages.h"
#include "platform/platform.h"
#include "readers/csv/sheet_locator.h"
#include "text/text_characters.h"

namespace korvane {

namespace {

// Relies on the order of the enum: a new error kind has to stand before BadLimit, or it would be
// counted as a warning.
constexpr bool isError(TeamFindingKind kind) { return kind < TeamFindingKind::BadLimit; }

// Rows without an identifier and rows whose identifier starts with '#' carry no message, so
// neither their limits nor their texts are checked.
bool isMessageRow(std::string_view identifier) {
  return !identifier.empty() && identifier[0] != '#';
}

std::string reason(const TeamFinding& f, const CsvTable& table, const TeamColumns& team) {
  switch (f.kind) {
    case TeamFindingKind::LimitNoLanguage:
      return messageText(kMsgLimitNoLanguage,
                         {argString(table.keptCell(0, f.column - table.columnCount))});
    case TeamFindingKind::LimitTwice: {
      const std::string_view header = table.keptCell(0, f.column - table.columnCount);
      // "#maxlen:de" gives "de"; a header without a colon limits every language.
      const size_t colon = header.find(':');
      const std::string language = colon == std::string_view::npos
                                       ? messageText(kMsgLimitEveryLanguage)
                                       : std::string(header.substr(colon + 1));
      return messageText(kMsgLimitTwice, {argString(language),
                                          argString(columnName(static_cast<int32_t>(f.limit)))});
    }
    case TeamFindingKind::PseudoIsColumn:
      return messageText(kMsgPseudoLanguageIsColumn, {argString(team.pseudoLanguage)});
    case TeamFindingKind::BadLimit:
      return messageText(kMsgBadLimit,
                         {argString(table.keptCell(f.row, f.column - table.columnCount))});
    case TeamFindingKind::TooLong:
      return messageText(kMsgTextTooLong, {argUInt(f.length), argUInt(f.limit)});
  }
  return {};
}

}  // namespace

// Column 0 of the table holds the identifiers, hence the + 1: with languages taken from sheet
// columns 2 and 5, sheet column 5 is table column 2. With a columnCount of 3, a column kept in
// slot 0 is table column 3.
int32_t tableColumnOf(const CsvTable& table, const TeamColumns& team, int32_t sheetColumn) {
  const auto language = std::find(team.languages.begin(), team.languages.end(), sheetColumn);
  if (language != team.languages.end()) {
    return static_cast<int32_t>(language - team.languages.begin()) + 1;
  }
  for (const TeamColumn& column : team.columns) {
    if (column.sheetColumn == sheetColumn) return table.columnCount + column.kept;
  }
  return -1;
}

void TeamChecks::add(const TeamFinding& finding) {
  (isError(finding.kind) ? errors_ : warnings_) += 1;
  for (auto& [key, count] : counts_) {
    if (key.first == finding.kind && key.second == finding.column) {
      // The count goes on past the shown findings, because lines() subtracts kShownPerColumn from
      // it to tell how many were left out.
      if (++count <= SheetChecks::kShownPerColumn) findings.push_back(finding);
      return;
    }
  }
  counts_.push_back({{finding.kind, finding.column}, 1});
  findings.push_back(finding);
}

void TeamChecks::checkHeader(const CsvTable& table, const TeamColumns& team) {
  std::map<std::string, int32_t> firstLimit;  // by language ("" for every one): its column
  for (const TeamColumn& column : team.columns) {
    if (column.kind != TeamColumnKind::MaxLength) continue;
    const int32_t at = table.columnCount + column.kept;
    if (!column.language.empty() && column.languageColumn == 0) {
      add({TeamFindingKind::LimitNoLanguage, 0, at});
      continue;
    }
    // emplace() leaves an existing entry alone, so a third limit column for a language is still
    // reported against the first. A limit for every language has the key "" and does not clash
    // with one for a single language.
    const auto first = firstLimit.emplace(column.language, column.sheetColumn);
    if (!first.second) {
      add({TeamFindingKind::LimitTwice, 0, at, 0, static_cast<uint64_t>(first.first->second)});
    }
  }
  if (team.pseudoClash > 0) {
    add({TeamFindingKind::PseudoIsColumn, 0, tableColumnOf(table, team, team.pseudoClash)});
  }
}

void TeamChecks::checkTexts(const CsvTable& table, const TeamColumns& team) {
  std::vector<int32_t> limitColumns;
  for (const TeamColumn& column : team.columns) {
    if (column.kind == TeamColumnKind::MaxLength) limitColumns.push_back(column.kept);
  }
  if (limitColumns.empty()) return;
  const auto languages = static_cast<int32_t>(team.languages.size());
  for (int32_t row = 1; row < table.rowCount; ++row) {
    if (!isMessageRow(table.cell(row, 0))) continue;
    for (int32_t kept : limitColumns) {
      TextLimit limit = 0;
      if (!parseLimit(table.keptCell(row, kept), limit)) {
        add({TeamFindingKind::BadLimit, row, table.columnCount + kept});
      }
    }
    // The limit cells are checked before this test, so bad ones are reported even when no usable
    // limit remains.
    if (!team.hasLimits()) continue;
    for (int32_t column = 1; column <= languages; ++column) {
      const TextLimit limit = team.limitOf(row, column);
      if (limit == 0) continue;
      // An empty text falls back to the first language's, which has its own limit.
      const uint64_t length = countedLength(table.cell(row, column));
      if (length > limit) add({TeamFindingKind::TooLong, row, column, length, limit});
    }
  }
}

std::vector<std::pair<bool, std::string>> TeamChecks::lines(const std::filesystem::path& sheetPath,
                                                            const CsvTable& table,
                                                            const TeamColumns& team) const {
  // Every cell found is in the file: a header cell, a limit that is no number, a text.
  std::vector<CellIndex> cells;
  cells.reserve(findings.size());
  // Same order as findings, so that places[k] below belongs to findings[k].
  for (const TeamFinding& f : findings) cells.push_back({f.row, f.column});
  std::vector<SheetPlace> places;
  table.locateCells(cells, places);
  const std::string file = pathToUtf8(sheetPath);
  std::vector<std::pair<bool, std::string>> result;
  for (size_t k = 0; k < findings.size(); ++k) {
    const TeamFinding& f = findings[k];
    result.emplace_back(isError(f.kind), locatedText(file, places[k], table, f.row, f.column,
                                                     reason(f, table, team)));
  }
  for (const auto& [key, count] : counts_) {
    // Five long texts in one column give three lines of their own and one line here that counts 2
    // more.
    if (count <= SheetChecks::kShownPerColumn) continue;
    const int kind = key.first == TeamFindingKind::BadLimit  ? kMsgKindBadLimit
                     : key.first == TeamFindingKind::TooLong ? kMsgKindTextTooLong
                                                             : -1;
    result.emplace_back(isError(key.first),
                        moreLikeThisLine(file, count - SheetChecks::kShownPerColumn,
                                         table.sheetColumn(key.second), kind));
  }
  return result;
}

}  // namespace korvane
