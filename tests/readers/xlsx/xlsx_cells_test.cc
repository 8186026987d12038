/*
 * Runs worksheet XML through the whole path from text to table and compares the outcome as one
 * string. A helper prepares shared strings and cell styles first, since cells refer to both by
 * index, then reads the cells, asks for the first fault and the notes, and fills a table from the
 * grids. The same path serves good sheets and faulty ones: after a fault, the table is expected to
 * hold the cells that came before it. Row and column numbers in results count from 0, while the
 * references in the XML count from 1.
 */
#include "readers/xlsx/xlsx_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/messages.h"
#include "readers/csv/sheet_locator.h"
#include "readers/xlsx/xlsx_strings.h"
#include "sheet/csv_table.h"

namespace korvane {
namespace {

using Kind = WorksheetFault::Kind;

// The outcome of one run: read is true when no fault was found, and fault has a meaning just when
// it is false.
struct SheetRead {
  bool read = false;
  std::string cells;  // rows by line, cells separated by '|'
  std::vector<CellNote> notes;
  WorksheetFault fault;
};

// Puts the rows between the elements that surround sheetData in a real worksheet, so reading must
// skip what comes before and after. The dimension is fixed at A1:C3 and often disagrees with the
// rows; the expected cells follow the rows.
std::string worksheet(const std::string& rows) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
         "<dimension ref=\"A1:C3\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
         "<sheetData>" +
         rows + "</sheetData><rowBreaks count=\"1\"><brk id=\"1\"/></rowBreaks></worksheet>";
}

// Cells under test can use string 0, "zero", and string 1, "one", whose runs are joined and whose
// phonetic text is dropped. Styles are 0 for general, 1 for "0.00" and 2 for "mm-dd-yy". Tests
// rely on these numbers, so changing the lists changes their meaning.
SheetRead readCells(std::string xml, size_t threads = 1) {
  SharedStrings strings;
  std::string stringsXml =
      "<sst><si><t>zero</t></si><si><r><t>o</t></r><r><t>ne</t></r><rPh><t>x</t></rPh></si>"
      "</sst>";
  EXPECT_TRUE(strings.read(stringsXml, 1));
  CellStyles styles;
  EXPECT_TRUE(
      styles.read("<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/>"
                  "<xf numFmtId=\"14\"/></cellXfs></styleSheet>"));
  SheetRead result;
  WorksheetCells cells;
  readWorksheetCells(xml, styles, threads, cells);
  // The number of strings is needed to detect a cell whose index lies past the last string: with
  // two strings, index 2 is a fault.
  result.read = !firstWorksheetFault(cells, strings.size(), result.fault, result.notes);
  CsvTable table;
  // Filling must succeed even after a fault, because the fault tests compare the cells read before
  // it.
  EXPECT_EQ(CellGrid::fillParts(cells.grids, strings.all(), threads, table).result,
            CellGrid::PartsFill::Result::Filled);
  // A table without rows and a table of one empty cell both give an empty string here.
  for (int32_t r = 0; r < table.rowCount; ++r) {
    if (r > 0) result.cells += '\n';
    for (int32_t c = 0; c < table.columnCount; ++c) {
      if (c > 0) result.cells += '|';
      result.cells += table.cell(r, c);
    }
  }
  return result;
}

struct ValueCase {
  const char* cell;  // the XML of the one cell in row 1
  const char* text;
};

// Rows of cells without text, after a row a case is in, make that row one the parser reads
// where it lies.
std::string emptyRows() {
  std::string rows;
  // The cells have a style but no value, so they must not lengthen the table: a case followed by
  // these 298 rows still expects a single cell.
  for (int r = 2; r < 300; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c s=\"1\"/></row>";
  return rows;
}

TEST(WorksheetCells, EachKindOfValueAsTheCellShowsIt) {
  const ValueCase cases[] = {
      {"<c r=\"A1\"><v>1</v></c>", "1"},
      {"<c r=\"A1\" t=\"n\"><v>2.5</v></c>", "2.5"},
      {"<c r=\"A1\"><v>1E+20</v></c>", "1E+20"},
      {"<c r=\"A1\"><v>-0</v></c>", "0"},
      {"<c r=\"A1\"><v>0.30000000000000004</v></c>", "0.30000000000000004"},
      {"<c r=\"A1\" s=\"0\"><v> 100000 </v></c>", "100000"},
      {"<c r=\"A1\" t=\"s\"><v>0</v></c>", "zero"},
      {"<c r=\"A1\" t=\"s\"><v>1</v></c>", "one"},
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>in &amp; line_x000D__x000A_</t></is></c>",
       "in & line\n"},
      {"<c r=\"A1\" t=\"inlineStr\"><is><r><t>ri</t></r><r><t xml:space=\"preserve\"> ch"
       "</t></r></is></c>",
       "ri ch"},
      {"<c r=\"A1\" t=\"str\"><f>A2&amp;\"!\"</f><v>x_x005F_y\r\nz</v></c>", "x_y\nz"},
      {"<c r=\"A1\" t=\"str\"><f>\"\"</f><v></v></c>", ""},
      {"<c r=\"A1\" t=\"str\"><f>\" \"</f><v> </v></c>", " "},
      {"<c r=\"A1\" t=\"b\"><v>1</v></c>", "TRUE"},
      {"<c r=\"A1\" t=\"b\"><f>1=2</f><v>0</v></c>", "FALSE"},
      {"<c r=\"A1\"><f>1+1</f><v>2</v></c>", "2"},
      {"<c r=\"A1\" s=\"1\"/>", ""},
  };
  // The expected texts show what is changed and what is kept: "-0" becomes "0" and spaces around a
  // number go, while 1E+20 and 0.30000000000000004 stay as stored. In texts, _x005F_ becomes an
  // underscore and CR LF becomes LF. A string formula with an empty v element is an empty text,
  // not a missing value.
  for (const ValueCase& c : cases) {
    const std::string row = std::string("<row r=\"1\">") + c.cell + "</row>";
    for (const std::string& rows : {row, row + emptyRows()}) {
      const SheetRead read = readCells(worksheet(rows));
      EXPECT_TRUE(read.read) << rows;
      EXPECT_EQ(read.cells, c.text) << rows;
      EXPECT_TRUE(read.notes.empty()) << rows;
    }
  }
}

TEST(WorksheetCells, CellsPlacedByTheirReferencesOrInTurn) {
  // Sparse references; a row and cells without one follow those before them.
  EXPECT_EQ(readCells(worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                "<c r=\"C1\"><v>3</v></c></row>"
                                "<row r=\"3\" spans=\"2:2\"><c r=\"B3\"><v>4</v></c></row>"
                                "<row><c><v>5</v></c><c/><c><v>6</v></c></row><row r=\"6\"/>"))
                .cells,
            "zero||3\n||\n|4|\n5||6");
  // Elements are matched without their namespace prefix. B2 alone gives a table of two rows and
  // two columns, with the unused cells before it empty.
  EXPECT_EQ(readCells("<x:worksheet xmlns:x=\"main\"><x:sheetData><x:row r=\"2\"><x:c r=\"B2\">"
                      "<x:v>7</x:v></x:c></x:row></x:sheetData></x:worksheet>")
                .cells,
            "|\n|7");
  EXPECT_EQ(readCells(worksheet("")).cells, "");
  EXPECT_EQ(readCells("<worksheet><sheetData/></worksheet>").cells, "");
}

TEST(WorksheetCells, FormattedNumbersAreNoted) {
  // The third cell has the date style but holds a string, so it gets no note; the two numbers do,
  // and their stored digits are what the table keeps.
  const SheetRead read = readCells(worksheet(
      "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1.5</v></c><c r=\"B1\" s=\"2\"><v>45000</v></c>"
      "<c r=\"C1\" s=\"2\" t=\"s\"><v>0</v></c></row>"));
  EXPECT_TRUE(read.read);
  EXPECT_EQ(read.cells, "1.5|45000|zero");
  // Fatal on a mismatch, since the lines below index both notes.
  ASSERT_EQ(read.notes.size(), 2u);
  EXPECT_EQ(read.notes[0].cell.column, 0);
  EXPECT_EQ(read.notes[0].reason,
            messageText(kMsgCellFormattedNumber, {argString("0.00"), argString("1.5")}));
  EXPECT_EQ(read.notes[1].cell.column, 1);
  EXPECT_EQ(read.notes[1].reason,
            messageText(kMsgCellFormattedNumber, {argString("mm-dd-yy"), argString("45000")}));
}

// Row and column count from 0, so B2 is 1 and 1. The value is the error text for an error cell,
// empty for a formula without a value, and the cell's reference for a cell beyond the limits.
struct FaultCase {
  const char* rows;
  Kind kind;
  int32_t row;
  int32_t column;
  const char* value;
  const char* before;  // the cells read before the fault
};

TEST(WorksheetCells, CellsThatCannotBeTakenAreFaultsAtTheirCell) {
  const char* first = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
  // XFE is 24 * 676 + 6 * 26 + 5 = 16385, so its index 16384 is the first one past the last
  // column, XFD. In the case of row 1048577 the cell has no reference of its own, and the reported
  // A1048577 is made up from its position.
  const FaultCase cases[] = {
      {"<row r=\"2\"><c r=\"B2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>", Kind::ErrorValue, 1,
       1, "#DIV/0!", "1"},
      {"<row r=\"3\"><c r=\"C3\"><f>SUM(A1:A2)</f></c></row>", Kind::FormulaWithoutValue, 2, 2, "",
       "1"},
      {"<row r=\"3\"><c r=\"C3\" t=\"str\"><f>A1</f></c></row>", Kind::FormulaWithoutValue, 2, 2,
       "", "1"},
      // As a writer that does not compute stores a formula.
      {"<row r=\"3\"><c r=\"C3\"><f>1+1</f><v></v></c></row>", Kind::FormulaWithoutValue, 2, 2, "",
       "1"},
      {"<row r=\"3\"><c r=\"C3\" t=\"s\"><f>A1</f></c></row>", Kind::FormulaWithoutValue, 2, 2, "",
       "1"},
      {"<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row>", Kind::BeyondLimits, 1, 16384, "XFE2", "1"},
      {"<row r=\"1048577\"><c><v>1</v></c></row>", Kind::BeyondLimits, 1048576, 0, "A1048577", "1"},
  };
  for (const FaultCase& c : cases) {
    // The rows added at the end start again at 2 and so repeat or go behind the case's row. The
    // expected fault is still that of the case, as it comes first in the sheet.
    const SheetRead read = readCells(worksheet(std::string(first) + c.rows + emptyRows()));
    EXPECT_FALSE(read.read) << c.rows;
    EXPECT_EQ(read.fault.kind, c.kind) << c.rows;
    EXPECT_EQ(read.cells, c.before) << c.rows;
    EXPECT_TRUE(read.fault.placed) << c.rows;
    EXPECT_EQ(read.fault.cell.row, c.row) << c.rows;
    EXPECT_EQ(read.fault.cell.column, c.column) << c.rows;
    EXPECT_EQ(read.fault.value, c.value) << c.rows;
  }
  // Cells that name no cell, string or value, and XML that is not well formed.
  const char* damaged[] = {
      "<row r=\"2\"><c r=\"A2\"><v>x</v></c></row>",
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c></row>",
      "<row r=\"2\"><c r=\"A2\" t=\"b\"><v>2</v></c></row>",
      "<row r=\"2\"><c r=\"A2\" t=\"q\"><v>2</v></c></row>",
      "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>",
      "<row r=\"2\"><c r=\"2\"><v>2</v></c></row>",
      "<row r=\"0\"><c><v>2</v></c></row>",
      "<row r=\"2\"><c r=\"A2\"><v>2</v></row>",
      // Texts that are no UTF-8: a cut-off character and the bytes that would complete it,
      // in two cells; and a cell before a fault, which the fault's report would show.
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a\xE3</t></is></c>"
      "<c r=\"B2\" t=\"str\"><v>\x81\x82</v></c></row>",
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a\xE3</t></is></c>"
      "<c r=\"B2\" t=\"e\"><v>#N/A</v></c></row>",
  };
  for (const char* rows : damaged) {
    for (const std::string& after : {std::string(), emptyRows()}) {
      // The inner parentheses are needed: first and rows are both plain pointers, which cannot be
      // added, so one of them has to meet the std::string first.
      EXPECT_EQ(readCells(worksheet(first + (rows + after))).fault.kind, Kind::Damaged) << rows;
    }
  }
  // Past what a cell index holds, the fault is not placed; the reference says where.
  const SheetRead far = readCells(worksheet("<row><c r=\"ZZZZZZZ1\"><v>1</v></c></row>"));
  EXPECT_EQ(far.fault.kind, Kind::BeyondLimits);
  // Seven letters Z make column 8353082582, more than a 32-bit index can hold, so there is no cell
  // to point at. With eight letters, as below, the reference itself counts as damaged.
  EXPECT_FALSE(far.fault.placed);
  EXPECT_EQ(far.fault.value, "ZZZZZZZ1");
  EXPECT_EQ(readCells(worksheet("<row><c r=\"AAAAAAAA1\"/></row>")).fault.kind, Kind::Damaged);
  // A missing sheetData is damage, whereas an empty one is a sheet without cells.
  EXPECT_EQ(readCells("<worksheet/>").fault.kind, Kind::Damaged);
}

// Rows read in pieces side by side: the same cells as one piece gives, rows without numbers
// among them, and the first fault in the sheet's order.
TEST(WorksheetCells, PiecesReadSideBySideJoinInTheSheetsOrder) {
  std::string numbered;
  std::string unnumbered;
  std::string expected;
  // Row 1 becomes "one||1" and row 2 "zero||2". In the unnumbered form, a piece can know its row
  // numbers only from the count of rows in the pieces before it, which is what the second
  // comparison checks.
  for (int r = 1; r <= 60000; ++r) {
    const std::string n = std::to_string(r);
    numbered += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r % 2) +
                "</v></c><c r=\"C" + n + "\"><v>" + n + "</v></c></row>";
    unnumbered +=
        "<row><c t=\"s\"><v>" + std::to_string(r % 2) + "</v></c><c/><c><v>" + n + "</v></c></row>";
    expected += (r > 1 ? "\n" : "") + std::string(r % 2 ? "one" : "zero") + "||" + n;
  }
  // Compared whole, as a difference would be too long to show.
  EXPECT_TRUE(readCells(worksheet(numbered), 8).cells == expected);
  EXPECT_TRUE(readCells(worksheet(unnumbered), 8).cells == expected);
  const SheetRead faulty = readCells(
      worksheet(numbered + "<row r=\"70000\"><c r=\"B70000\" t=\"e\"><v>#N/A</v></c></row>" +
                "<row r=\"70001\"><c r=\"A70001\"><f>1</f></c></row>"),
      8);
  EXPECT_EQ(faulty.fault.kind, Kind::ErrorValue);
  // Two faults lie close together and the one in row 70000 must win, whichever piece finishes
  // first. The gap from row 60001 to 69999 adds no empty rows to the cells before the fault.
  EXPECT_EQ(faulty.fault.cell.row, 69999);
  EXPECT_TRUE(faulty.cells == expected);
}

TEST(WorksheetCells, References) {
  uint64_t row = 0;
  uint64_t column = 0;
  ASSERT_TRUE(parseCellReference("XFD1048576", row, column));
  EXPECT_EQ(row, 1048575u);
  // XFD is 24 * 676 + 6 * 26 + 4 = 16384, one less when counted from 0. In the same way AA is 27
  // and gives 26.
  EXPECT_EQ(column, 16383u);
  ASSERT_TRUE(parseCellReference("AA10", row, column));
  EXPECT_EQ(row, 9u);
  EXPECT_EQ(column, 26u);
  // A reference is letters and then digits with nothing around or after them, and rows start at 1,
  // so A0 names no cell.
  for (const char* bad : {"", "A", "12", "A0", "$A$1", "A1B", "A-1", "A12345678901"}) {
    EXPECT_FALSE(parseCellReference(bad, row, column)) << bad;
  }
}

}  // namespace
}  // namespace korvane
