/*
 * Turns places in a CSV sheet's bytes into lines, columns and cell references, and checks the
 * faults reported when a sheet is malformed. Sheets are literals wrapped by readerOf and handed to
 * locateCells or findSheetFault, which fill an out parameter. CsvTable goes the same way through
 * its own methods, after a parse. The last tests check the wording of located messages. Cell rows
 * and columns count from 0, while lines and columns of a place count from 1.
 */
#include "readers/csv/sheet_locator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/csv_table.h"

namespace korvane {
namespace {

// The reader only points into `bytes`, so the string must outlive each use of it. A literal passed
// here becomes a temporary that lives to the end of the full expression, which covers a call made
// in the same statement.
CharacterReader readerOf(const std::string& bytes, TextEncoding encoding = TextEncoding::Utf8) {
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(bytes.data());
  reader.size = bytes.size();
  reader.encoding = encoding;
  return reader;
}

// Each unit goes out low byte first, without a byte order mark: U+65E5 becomes E5 65.
std::string utf16le(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Letters count in base 26 without a zero digit, so 701 is ZZ and 702 starts the three-letter
// names. The last row is one below the largest int32_t, so its number from one still fits.
TEST(CellReference, NamesColumnsByLettersAndRowsFromOne) {
  struct Case {
    int32_t row, column;
    const char* name;
  } cases[] = {{0, 0, "A1"},    {11, 2, "C12"},   {0, 25, "Z1"},
               {1, 26, "AA2"},  {0, 51, "AZ1"},   {0, 52, "BA1"},
               {4, 701, "ZZ5"}, {0, 702, "AAA1"}, {2147483646, 0, "A2147483647"}};
  for (const Case& c : cases) {
    EXPECT_EQ(cellReference(c.row, c.column), c.name) << c.row << "," << c.column;
  }
}

TEST(LocateCells, PlacesCellsInCharactersAcrossQuotedLineBreaks) {
  // Row 1's text holds a line break, so row 2 starts two lines on; "é" and "日本" are one
  // character each, whatever their bytes.
  const std::string sheet = "id,en,ja\r\nA,\"x\r\ny\",日本\r\nB,é,\"\"\r\n";
  // Out of sheet order on purpose: places must come back in the order asked for. The missing cell
  // stands last and must not spoil the others.
  const std::vector<CellIndex> cells = {{2, 2}, {0, 0}, {1, 2}, {2, 1}, {1, 1}, {9, 0}};
  std::vector<SheetPlace> places;
  EXPECT_FALSE(locateCells(readerOf(sheet), CsvSyntax{}, cells, places));  // (9, 0) is no cell
  ASSERT_EQ(places.size(), cells.size());
  auto at = [&](size_t k) {
    return std::to_string(places[k].line) + ":" + std::to_string(places[k].column);
  };
  EXPECT_EQ(at(0), "4:5");
  EXPECT_EQ(at(1), "1:1");
  EXPECT_EQ(at(2), "3:4");
  EXPECT_EQ(at(3), "4:3");
  EXPECT_EQ(at(4), "2:3");

  // The same sheet in UTF-16: columns are still characters, not bytes.
  const std::string wide = utf16le(u"id,en,ja\r\nA,\"x\r\ny\",\u65E5\u672C\r\nB,\u00E9,\"\"\r\n");
  std::vector<SheetPlace> widePlaces;
  locateCells(readerOf(wide, TextEncoding::Utf16LE), CsvSyntax{}, cells, widePlaces);
  // The last cell is left out, since (9, 0) has no place to compare.
  for (size_t k = 0; k + 1 < cells.size(); ++k) {
    EXPECT_EQ(widePlaces[k].line, places[k].line) << k;
    EXPECT_EQ(widePlaces[k].column, places[k].column) << k;
  }
}

TEST(LocateCells, LfRecordsEndAtALoneLf) {
  const std::string sheet = "id,en\nA,x\r\nB,y\n";
  std::vector<SheetPlace> places;
  ASSERT_TRUE(locateCells(readerOf(sheet), CsvSyntax{kCsvComma, true}, {{2, 1}}, places));
  EXPECT_EQ(places[0].line, 3u);
  EXPECT_EQ(places[0].column, 3u);
  // The answer follows the first line break outside quotes in these three sheets: breaks inside
  // quotes are passed over, and a later lone LF does not undo an earlier CRLF.
  EXPECT_TRUE(endsRecordsWithLf(readerOf(sheet)));
  EXPECT_FALSE(endsRecordsWithLf(readerOf("id,\"a\nb\"\r\nx\ny")));
  EXPECT_TRUE(endsRecordsWithLf(readerOf(utf16le(u"\"a\r\nb\",c\nd"), TextEncoding::Utf16LE)));
}

TEST(FindSheetFault, NamesTheFirstFaultItsPlaceAndCell) {
  struct Case {
    const char* sheet;
    SheetFault fault;
    uint64_t line, column;
    int32_t row, cell;
  } cases[] = {
      {"id,en\r\nA,\"ab\"c\r\n", SheetFault::TextAfterQuote, 2, 7, 1, 1},
      {"id,en\r\nA,x\r\nB,\"never\r\nclosed", SheetFault::UnclosedQuote, 3, 3, 2, 1},
      {"id,en\rA", SheetFault::LoneCr, 1, 6, 0, 1},
      {"id,en\r\nA,\"q\"\rB", SheetFault::LoneCr, 2, 6, 1, 1},
      {"id,en\r\nA,\xC3(\r\n", SheetFault::IllFormed, 2, 3, 1, 1},
      {"id,en\r\nA,x\r\n", SheetFault::None, 0, 0, 0, 0},
  };
  // Text after a quote is placed at the first stray character: in A,"ab"c that is c, column 7. An
  // unclosed quote is placed where it opens, not where the sheet ends.
  for (const Case& c : cases) {
    SheetFaultReport report;
    const bool found = findSheetFault(readerOf(c.sheet), CsvSyntax{}, report);
    EXPECT_EQ(found, c.fault != SheetFault::None) << c.sheet;
    EXPECT_EQ(report.fault, c.fault) << c.sheet;
    if (!found) continue;
    EXPECT_EQ(report.place.line, c.line) << c.sheet;
    EXPECT_EQ(report.place.column, c.column) << c.sheet;
    EXPECT_EQ(report.cell.row, c.row) << c.sheet;
    EXPECT_EQ(report.cell.column, c.cell) << c.sheet;
  }
}

TEST(FindSheetFault, KeepsTheBytesOfAnIllFormedUnit) {
  SheetFaultReport report;
  ASSERT_TRUE(findSheetFault(readerOf("a,\xE3\x81\x41"), CsvSyntax{}, report));
  ASSERT_EQ(report.byteCount, 2);  // the sequence up to the byte that breaks it
  EXPECT_EQ(report.bytes[0], 0xE3);
  EXPECT_EQ(report.bytes[1], 0x81);
  EXPECT_EQ(report.offset, 2u);
  // A UTF-16 text cut off in its last unit: the one byte that is left.
  const std::string odd = utf16le(u"a,b") + "x";
  ASSERT_TRUE(findSheetFault(readerOf(odd, TextEncoding::Utf16LE), CsvSyntax{}, report));
  ASSERT_EQ(report.byteCount, 1);
  EXPECT_EQ(report.bytes[0], 'x');
  // Three whole units take columns 1 to 3, so the leftover byte stands at 4.
  EXPECT_EQ(report.place.column, 4u);
}

TEST(CsvTableLocate, FindsTheFaultOfASheetThatFailedAndPlacesCellsOfOneThatParsed) {
  const std::string bad = "id,en\r\nA,\"x\"y\r\n";
  CsvTable table;
  ASSERT_FALSE(table.parse(readerOf(bad)));
  SheetFaultReport report;
  ASSERT_TRUE(table.findFault(report));
  EXPECT_EQ(report.fault, SheetFault::TextAfterQuote);
  EXPECT_EQ(table.placeOfOffset(report.offset).column, 6u);

  const std::string good = utf16le(u"id,en\r\nA,x\r\n");
  // The same table is parsed again, so the fault of the failed sheet must be gone afterwards.
  ASSERT_TRUE(table.parse(readerOf(good, TextEncoding::Utf16LE)));
  EXPECT_FALSE(table.findFault(report));
  std::vector<SheetPlace> places;
  ASSERT_TRUE(table.locateCells({{1, 1}}, places));
  EXPECT_EQ(places[0].line, 2u);
  EXPECT_EQ(places[0].column, 3u);
}

TEST(LocatedLine, FormsFileLineColumnReasonAndTheCell) {
  const std::string reason = withCell("bad", {11, 2}, "ja");
  EXPECT_EQ(reason, "bad (cell C12, ja)");
  EXPECT_EQ(locatedLine("m.csv", {12, 4, {}}, reason), "m.csv:12:4: bad (cell C12, ja)");
}

TEST(LocatedLine, NamesASpreadsheetsCellByItsWorksheet) {
  // A CSV sheet's cell at its line and column, a spreadsheet's by worksheet and reference,
  // the language beside the reference; a header cell has no language.
  EXPECT_EQ(cellLine("m.csv", {12, 4, {}}, {11, 2}, "ja", "bad"), "m.csv:12:4: bad (cell C12, ja)");
  EXPECT_EQ(cellLine("m.csv", {1, 4, {}}, {0, 2}, "", "bad"), "m.csv:1:4: bad (cell C1)");
  EXPECT_EQ(cellLine("ui.xlsx", {12, 3, "Texts"}, {11, 2}, "ja", "bad"),
            "ui.xlsx: sheet \"Texts\", cell C12 (ja): bad");
  EXPECT_EQ(cellLine("ui.xlsx", {1, 3, "Texts"}, {0, 2}, "", "bad"),
            "ui.xlsx: sheet \"Texts\", cell C1: bad");
  // No cell is passed here: with a worksheet named, the place's own line and column become the
  // reference, so {1, 1} reads as A1.
  EXPECT_EQ(locatedLine("ui.ods", {1, 1, "Sheet1"}, "bad"),
            "ui.ods: sheet \"Sheet1\", cell A1: bad");
}

}  // namespace
}  // namespace korvane
