#include "sheet/team_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/table_grid.h"
#include "sheet/csv_table.h"

namespace korvane {
namespace {

using test_data::Grid;
using test_data::gridOf;

void parse(CsvTable& table, const std::string& text) {
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(text.data());
  reader.size = text.size();
  ASSERT_TRUE(table.parse(reader));
}

TEST(TeamColumns, SortsTheHeaderIntoLanguagesAndTheTeamsColumns) {
  CsvTable table;
  parse(table, "id,#notes,en,#context,de,#maxlen,#maxlen:de,#maxlen:fr,#todo,#maxlength,,ja\r\n");
  const TeamColumns team = classifyTeamColumns(table, "");
  // The first language is the first column after the identifiers that is no "#" column;
  // a nameless column stays a column.
  EXPECT_EQ(team.languages, (std::vector<int32_t>{2, 4, 10, 11}));
  ASSERT_EQ(team.columns.size(), 7u);
  const TeamColumnKind kinds[] = {TeamColumnKind::Note,      TeamColumnKind::Context,
                                  TeamColumnKind::MaxLength, TeamColumnKind::MaxLength,
                                  TeamColumnKind::MaxLength, TeamColumnKind::Comment,
                                  TeamColumnKind::Comment};
  for (size_t k = 0; k < team.columns.size(); ++k) {
    EXPECT_EQ(team.columns[k].kind, kinds[k]) << k;
    EXPECT_EQ(team.columns[k].kept, static_cast<int32_t>(k));
  }
  EXPECT_EQ(team.note, 0);
  EXPECT_EQ(team.context, 1);
  EXPECT_EQ(team.columns[2].language, "");
  EXPECT_EQ(team.columns[3].language, "de");
  EXPECT_EQ(team.columns[3].languageColumn, 2);  // de is the table's second language
  EXPECT_EQ(team.columns[4].languageColumn, 0);  // no column fr
  EXPECT_TRUE(team.rearranges());
}

TEST(TeamColumns, ASheetWithoutThemIsLeftAsItIs) {
  CsvTable table;
  parse(table, "id,en,de\r\nA,a,b\r\n");
  const TeamColumns team = classifyTeamColumns(table, "");
  EXPECT_FALSE(team.rearranges());
  EXPECT_EQ(classifyTeamColumns(table, "de").pseudoClash, 2);
  EXPECT_EQ(classifyTeamColumns(table, "en_XA").pseudoClash, 0);
}

TEST(TeamColumns, ParsesLimits) {
  const struct {
    const char* cell;
    bool valid;
    TextLimit limit;
  } cases[] = {{"", true, 0},           {"1", true, 1},
               {"024", true, 24},       {"0", false, 0},
               {"-3", false, 0},        {"2.5", false, 0},
               {" 3", false, 0},        {"3 ", false, 0},
               {"x", false, 0},         {"4294967295", true, 4294967295u},
               {"4294967296", false, 0}};
  for (const auto& c : cases) {
    TextLimit limit = 7;
    EXPECT_EQ(parseLimit(c.cell, limit), c.valid) << c.cell;
    EXPECT_EQ(limit, c.limit) << c.cell;
  }
}

// The rearranged table holds the languages alone, reads the team's cells through their
// slots, and names the sheet's columns; cells that needed unescaping and a short record
// read as they did.
TEST(TeamColumns, RearrangedTableHoldsTheLanguagesAndKeepsTheRest) {
  CsvTable table;
  parse(table,
        "id,#note,en,#maxlen,de\r\n"
        "A,\"say \"\"hi\"\"\",Hi,5,Hallo\r\n"
        "B,n\r\n");
  TeamColumns team = classifyTeamColumns(table, "xx");
  CsvTable::GeneratedColumn generated;
  generated.text = "xxGEN";
  generated.cells = {{0, 2}, {2, 3}, {5, 0}};
  ASSERT_TRUE(table.rearrange({0, 2, 4}, {1, 3}, &generated));
  team.pseudoColumn = 3;
  readLimits(table, team);
  EXPECT_EQ(gridOf(table), (Grid{{"id", "en", "de", "xx"},
                                 {"A", "Hi", "Hallo", "GEN"},
                                 {"B", "", "", ""},
                                 {"", "", "", ""}}));
  EXPECT_EQ(team.noteOf(table, 1), "say \"hi\"");
  EXPECT_EQ(team.noteOf(table, 2), "n");
  EXPECT_EQ(table.keptCell(1, 1), "5");
  EXPECT_EQ(table.keptCell(1, 2), "");  // no such slot
  EXPECT_EQ(table.cell(1, 4), "");      // the kept cells are no columns
  EXPECT_EQ(team.limitOf(1, 1), 5u);
  EXPECT_EQ(team.limitOf(1, 2), 5u);
  EXPECT_EQ(team.limitOf(1, 3), 0u);  // never the generated language
  EXPECT_EQ(team.limitOf(2, 1), 0u);
  // Sheet columns: en is C, de is E, the generated one after the last, the kept ones theirs.
  EXPECT_EQ(table.sheetColumn(1), 2);
  EXPECT_EQ(table.sheetColumn(2), 4);
  EXPECT_EQ(table.sheetColumn(3), 5);
  EXPECT_EQ(table.sheetColumn(table.columnCount + 1), 3);
  EXPECT_EQ(table.fieldCount(1), 3);
  EXPECT_EQ(table.fieldCount(2), 1);  // row B holds its identifier alone among the columns
  // Reports place the table's cells at the sheet's.
  std::vector<SheetPlace> places;
  ASSERT_TRUE(table.locateCells({{1, 2}, {1, 3}, {0, table.columnCount}}, places));
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].line, 2u);
  EXPECT_EQ(places[0].column, 21u);  // "Hallo"
  EXPECT_EQ(places[1].column, 1u);   // the generated text: its row's first cell
  EXPECT_EQ(places[2].column, 4u);   // "#note"
}

// A sheet whose every cell was decoded (UTF-16) takes its generated texts after its own.
TEST(TeamColumns, DecodedTableTakesAGeneratedColumn) {
  const std::string utf8 = "id,#n,en\r\nA,x,Hi\r\nB,y,Ok\r\n";
  std::string utf16;
  for (char c : utf8) utf16 += std::string{c, '\0'};
  CsvTable table;
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(utf16.data());
  reader.size = utf16.size();
  reader.encoding = TextEncoding::Utf16LE;
  ASSERT_TRUE(table.parse(reader));
  CsvTable::GeneratedColumn generated;
  generated.text = "xxONE";
  generated.cells = {{0, 2}, {2, 1}, {3, 2}};
  ASSERT_TRUE(table.rearrange({0, 2}, {1}, &generated));
  EXPECT_EQ(gridOf(table),
            (Grid{{"id", "en", "xx"}, {"A", "Hi", "O"}, {"B", "Ok", "NE"}, {"", "", ""}}));
  EXPECT_EQ(table.keptCell(2, 0), "y");
}

}  // namespace
}  // namespace korvane
