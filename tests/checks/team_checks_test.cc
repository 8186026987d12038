/*
 * Runs the team column checks on a small CSV sheet with a limit column and compares the counts,
 * the kept findings and the printed lines. The columns are classified first, then rearranged, then
 * the limits are read, and the checks come last.
 */
#include "checks/team_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "checks/sheet_checks.h"
#include "sheet/team_columns.h"

namespace korvane {
namespace {

// A long run of one mistake shows its first few cells and counts the rest, at the sheet's
// column, as the sheet's own checks do.
TEST(TeamChecks, ShowsTheFirstFewAndCountsTheRest) {
  std::string text = "id,#maxlen,en\r\n";
  for (int row = 0; row < 5; ++row) text += "ROW" + std::to_string(row) + ",2,long\r\n";
  text += "BAD,x,ok\r\n";
  CsvTable table;
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(text.data());
  reader.size = text.size();
  ASSERT_TRUE(table.parse(reader));
  TeamColumns team = classifyTeamColumns(table, "");
  ASSERT_TRUE(table.rearrange({0, 2}, {1}, nullptr));
  readLimits(table, team);
  TeamChecks checks;
  checks.checkHeader(table, team);
  checks.checkTexts(table, team);
  EXPECT_EQ(checks.errorCount(), 0u);
  // Five texts over their limit and one limit that is no number: 5 + 1.
  EXPECT_EQ(checks.warningCount(), 6u);
  ASSERT_EQ(checks.findings.size(), SheetChecks::kShownPerColumn + 1);
  EXPECT_EQ(checks.findings[0].kind, TeamFindingKind::TooLong);
  EXPECT_EQ(checks.findings[0].length, 4u);
  EXPECT_EQ(checks.findings[0].limit, 2u);
  EXPECT_EQ(checks.findings.back().kind, TeamFindingKind::BadLimit);
  const auto lines = checks.lines("ui.csv", table, team);
  // Three long texts, the bad limit, and one line for the other 5 - 3 = 2.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].second, "ui.csv:2:8: 4 characters, the limit is 2 (cell C2, en)");
  EXPECT_EQ(lines[4].second, "ui.csv: 2 more like this in column C: texts longer than their limit");
}

}  // namespace
}  // namespace korvane
