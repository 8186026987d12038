#pragma once
// Name tables over a sheet made in memory, for the tests of the binary output's pools, which
// read each text from the sheet at its identifier's row and its language's column.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/binary/name_tables.h"
#include "sheet/csv_table.h"

namespace korvane::test_data {

struct TextTables {
  std::unique_ptr<CsvTable> sheet;  // held apart, so that the tables' view of it survives moves
  NameTables tables;
};

// Tables of `columns` - 1 languages and `rows` - 1 identifiers over a sheet of `rows` records
// of `columns` cells each, `cells` record by record, spans of `text`. The names, which no pool
// reads, are all alike, in sheet order.
inline TextTables tablesOf(std::string text, std::vector<CsvTable::CellSpan> cells, int32_t rows,
                           int32_t columns) {
  TextTables made;
  made.sheet = std::make_unique<CsvTable>();
  std::unique_ptr<CsvTable::Record[]> records(new CsvTable::Record[rows > 0 ? rows : 1]);
  for (int32_t r = 0; r < rows; ++r) {
    records[r] = {static_cast<uint32_t>(r * columns), static_cast<uint32_t>(columns)};
  }
  made.sheet->setDecodedCells(std::move(text), std::move(cells), std::move(records), rows, columns);
  for (int32_t l = 1; l < columns; ++l) made.tables.languages.push_back({"L", 0, l});
  for (int32_t i = 1; i < rows; ++i) {
    made.tables.identifiers.push_back({"I", 0, i});
    made.tables.rows.push_back(made.sheet->rowPlace(i));
  }
  made.tables.sheet = made.sheet.get();
  return made;
}

// Tables that hold `texts[language][identifier]` (a language shorter than the first is
// empty at its end).
inline TextTables withTexts(const std::vector<std::vector<std::string_view>>& texts) {
  const size_t identifiers = texts.empty() ? 0 : texts[0].size();
  const auto columns = static_cast<int32_t>(texts.size() + 1);
  std::string text;
  std::vector<CsvTable::CellSpan> cells;
  auto add = [&](std::string_view cell) {
    cells.push_back({static_cast<uint32_t>(text.size()), static_cast<uint32_t>(cell.size())});
    text.append(cell);
  };
  for (int32_t c = 0; c < columns; ++c) add(c == 0 ? "" : "L");
  for (size_t i = 0; i < identifiers; ++i) {
    add("I");
    for (const std::vector<std::string_view>& language : texts) {
      add(i < language.size() ? language[i] : std::string_view());
    }
  }
  return tablesOf(std::move(text), std::move(cells), static_cast<int32_t>(identifiers + 1),
                  texts.empty() ? 0 : columns);
}

// The tables' offset pool, sized for their texts.
inline PoolOffsets offsetPoolFor(const NameTables& tables) {
  return PoolOffsets(static_cast<size_t>(tables.textCount()));
}

}  // namespace korvane::test_data
