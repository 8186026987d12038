/*
 * Feeds small pieces of OpenDocument table XML to readOdsTable and checks what arrives in the
 * CsvTable: cell text, positions, notes about number formats, and the load status after a failure.
 * The helpers nest: text and number build a cell, row wraps cells, tableOf wraps rows, and
 * readTable runs the reader with a document from documentWith. Failures come in two kinds, those
 * tied to one cell and those of damaged XML, which name the file instead. Checks for NUL
 * characters run as a separate step after a successful read.
 */
#include "readers/ods/ods_content.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/table_grid.h"
#include "console/messages.h"
#include "readers/csv/sheet_locator.h"
#include "readers/spreadsheet.h"

namespace korvane {
namespace {

using test_data::Grid;
using test_data::gridOf;

// The content goes in as raw XML without escaping. Tests rely on this to close the paragraph and
// open another, as in "one</text:p><text:p>two", or to insert entities, comments and CDATA.
// Literal markup characters must therefore be escaped by the caller.
std::string text(const std::string& content) {
  return "<table:table-cell office:value-type=\"string\"><text:p>" + content +
         "</text:p></table:table-cell>";
}

// A row that needs attributes, such as a repeat count or a default style, is written out by hand
// in its test, since this start tag has none.
std::string row(const std::string& cells) {
  return "<table:table-row>" + cells + "</table:table-row>";
}

// Column declarations may stand before the rows in `rows`, because the string is inserted as it
// is.
std::string tableOf(const std::string& rows) {
  return "<table:table table:name=\"Texts\">" + rows + "</table:table>";
}

// Leaves the null date at its default, so a test of another date system sets it on the result.
// Styles are parsed only when given. A failure to parse them is recorded with EXPECT, since ASSERT
// cannot be used in a function that returns a value.
OdsDocument documentWith(const std::string& styles = "") {
  OdsDocument document;
  document.fileName = "ui.ods";
  std::string error;
  if (!styles.empty()) {
    EXPECT_TRUE(document.styles.add(
        "<office:automatic-styles>" + styles + "</office:automatic-styles>", error))
        << error;
  }
  return document;
}

// Returns the reader's own result and asserts nothing, so that tests of failures can use it as
// well. The table is the caller's, which lets them look at its load status and notes afterwards.
bool readTable(const std::string& rows, CsvTable& table,
               const OdsDocument& document = documentWith()) {
  table.worksheet = "Texts";
  return readOdsTable(tableOf(rows), 0, document, table);
}

// The one cell of a table of one row.
std::string cellText(const std::string& cellXml, const OdsDocument& document = documentWith()) {
  CsvTable table;
  EXPECT_TRUE(readTable(row(cellXml), table, document)) << table.loadStatus().reason;
  // The text is copied into a string of its own because the table is destroyed when this function
  // returns.
  return std::string(table.cell(0, 0));
}

// Several cases hold text that looks like structure. A row's end tag inside CDATA and a row's
// start tag inside a comment would mislead a reader that merely searched for tag names. Others
// settle which text wins: a stored string value comes before the paragraph shown, and "#N/A" stays
// plain text when there is no formula or when the cell is marked as a string.
TEST(OdsContent, TextCellsReadAsTheSpreadsheetShowsThem) {
  const struct {
    const char* name;
    std::string cell;
    std::string expected;
  } cases[] = {
      {"paragraphs joined by LF", text("one</text:p><text:p>two</text:p><text:p>three"),
       "one\ntwo\nthree"},
      {"runs and links",
       text("a<text:span text:style-name=\"T1\">b</text:span><text:a xlink:href=\"x\">c</text:a>"),
       "abc"},
      {"white space between runs",
       text("<text:span>Bold</text:span> <text:span>italic</text:span>"), "Bold italic"},
      {"spaces, tab and line break",
       text("a<text:s text:c=\"3\"/>b<text:s/>c<text:tab/>d<text:line-break/>e"), "a   b c\td\ne"},
      {"white space of the text kept", text("  lead and trail  "), "  lead and trail  "},
      {"entities and references", text("&amp;&lt;&gt;&quot;&apos;&#x1F600;&#233;"),
       "&<>\"'\xF0\x9F\x98\x80\xC3\xA9"},
      {"ruby as its base text",
       text("<text:ruby><text:ruby-base>漢字</text:ruby-base><text:ruby-text>かんじ</"
            "text:ruby-text></text:ruby>です"),
       "漢字です"},
      {"CDATA", text("<![CDATA[<b>]]>"), "<b>"},
      {"a row's end in a CDATA section", text("<![CDATA[</table:table-row>]]>"),
       "</table:table-row>"},
      {"a row's start in a comment", text("a<!-- <table:table-row> -->b"), "ab"},
      {"a string value stored apart",
       "<table:table-cell office:value-type=\"string\" "
       "office:string-value=\"stored\"><text:p>shown</text:p></table:table-cell>",
       "stored"},
      {"annotations left out",
       "<table:table-cell "
       "office:value-type=\"string\"><office:annotation><text:p>note</text:p></"
       "office:annotation><text:p>x</text:p></table:table-cell>",
       "x"},
      {"a heading paragraph",
       "<table:table-cell office:value-type=\"string\"><text:h>h</text:h></table:table-cell>", "h"},
      {"a cell without a type", "<table:table-cell><text:p>plain</text:p></table:table-cell>",
       "plain"},
      {"an error's text without a formula", text("#N/A"), "#N/A"},
      {"a formula's text result",
       "<table:table-cell table:formula=\"of:=&quot;a&quot;&amp;&quot;b&quot;\" "
       "office:value-type=\"string\" office:string-value=\"ab\" "
       "calcext:value-type=\"string\"><text:p>ab</text:p></table:table-cell>",
       "ab"},
      {"a formula whose text looks like an error, marked as text",
       "<table:table-cell table:formula=\"of:=&quot;#N/A&quot;\" office:value-type=\"string\" "
       "calcext:value-type=\"string\"><text:p>#N/A</text:p></table:table-cell>",
       "#N/A"},
      {"a quote and a comma", text("Hello, \"world\""), "Hello, \"world\""},
      {"a '>' in a formula",
       "<table:table-cell table:formula=\"of:=IF([.A1]>0;1;0)\" office:value-type=\"float\" "
       "office:value=\"1\"/>",
       "1"},
  };
  // EXPECT lets the remaining cases run after a failure, and the name tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(cellText(c.cell), c.expected) << c.name;
}

// The element closes itself and has no paragraph, so the expected text can come only from the type
// and the attributes, not from a displayed value.
std::string number(const char* type, const std::string& attributes) {
  return std::string("<table:table-cell office:value-type=\"") + type + "\" " + attributes + "/>";
}

// Dates become days since 1899-12-30 and times become fractions of a day. Noon on 2024-01-15 is
// 45306 + 12/24 = 45306.5, PT10H30M00S is 10.5/24 = 0.4375, and PT36H passes one day to give 1.5.
// Large numbers keep an exponent without leading zeros, so 1E+020 reads as 1E+20, while the small
// ones here are spelled out, so 1.5e-8 reads as 0.000000015. Negative zero loses its sign.
TEST(OdsContent, ValuesReadAsTheirShortestDecimal) {
  const struct {
    std::string cell;
    const char* expected;
  } cases[] = {
      {number("float", "office:value=\"1\""), "1"},
      {number("float", "office:value=\"2.5\""), "2.5"},
      {number("float", "office:value=\"-3\""), "-3"},
      {number("float", "office:value=\"0.1\""), "0.1"},
      {number("float", "office:value=\"0.30000000000000004\""), "0.30000000000000004"},
      {number("float", "office:value=\"1E+020\""), "1E+20"},
      {number("float", "office:value=\"1.23456789012346E+017\""), "1.23456789012346E+17"},
      {number("float", "office:value=\"1e21\""), "1E+21"},
      {number("float", "office:value=\"0.0000001\""), "0.0000001"},
      {number("float", "office:value=\"1.5e-8\""), "0.000000015"},
      {number("float", "office:value=\"-0\""), "0"},
      {number("boolean", "office:boolean-value=\"true\""), "TRUE"},
      {number("boolean", "office:boolean-value=\"false\""), "FALSE"},
      {"<table:table-cell table:formula=\"of:=1+1\" office:value-type=\"float\" "
       "office:value=\"2\"><text:p>2</text:p></table:table-cell>",
       "2"},
      // Dates and times as serial numbers, as a spreadsheet calculates with them.
      {number("date", "office:date-value=\"2024-01-15\""), "45306"},
      {number("date", "office:date-value=\"2024-01-15T12:00:00\""), "45306.5"},
      {number("date", "office:date-value=\"1899-12-30\""), "0"},
      {number("date", "office:date-value=\"1900-03-01\""), "61"},
      {number("time", "office:time-value=\"PT10H30M00S\""), "0.4375"},
      {number("time", "office:time-value=\"PT36H\""), "1.5"},
      {number("percentage", "office:value=\"0.25\""), "0.25"},
      {number("currency", "office:currency=\"USD\" office:value=\"12.5\""), "12.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(cellText(c.cell), c.expected) << c.cell;
}

TEST(OdsContent, DatesCountFromTheDocumentsNullDate) {
  OdsDocument document = documentWith();
  // The count is in days from 1899-12-30, the same base as the serial numbers above. The date
  // 1904-01-02 is day 1463 on that base, and 1463 - 1462 = 1.
  document.nullDate = 1462;  // 1904-01-01
  EXPECT_EQ(cellText(number("date", "office:date-value=\"1904-01-02\""), document), "1");
}

// Four cell styles over two number formats. "general" leads to N0, which gives no warning. "fixed"
// leads to N2, whose one integer digit and two decimals are reported as 0.00. "inherits" has no
// data style itself and reaches N2 through its parent, while "bold" names a parent that is not
// defined here and so ends without a format.
const char kStyles[] =
    "<number:number-style style:name=\"N0\"><number:number "
    "number:min-integer-digits=\"1\"/></number:number-style>"
    "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" "
    "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:number-style>"
    "<style:style style:name=\"general\" style:family=\"table-cell\" style:data-style-name=\"N0\"/>"
    "<style:style style:name=\"bold\" style:family=\"table-cell\" "
    "style:parent-style-name=\"Default\"/>"
    "<style:style style:name=\"fixed\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
    "<style:style style:name=\"inherits\" style:family=\"table-cell\" "
    "style:parent-style-name=\"fixed\"/>";

// The warnings of a table of one row: the format each names, by column.
std::vector<std::pair<int32_t, std::string>> warnings(const std::string& columns,
                                                      const std::string& rowXml) {
  // The columns go ahead of the row in the same table, so their default styles are known when its
  // cells are read. The read must succeed, as a format is reported in a note and not as a failure.
  CsvTable table;
  EXPECT_TRUE(readTable(columns + rowXml, table, documentWith(kStyles)))
      << table.loadStatus().reason;
  std::vector<std::pair<int32_t, std::string>> found;
  for (const CellNote& note : table.readNotes) {
    // The table has one row, so a note elsewhere would mean a wrong position. The row is checked
    // here and left out of the returned pairs.
    EXPECT_EQ(note.cell.row, 0);
    found.emplace_back(note.cell.column, note.reason);
  }
  return found;
}

// The expected reason is built from the same message as the reader's note, so a change to its
// wording does not break these tests, while a wrong format or value still does.
std::string formatted(const char* format, const char* value) {
  return messageText(kMsgCellFormattedNumber, {argString(format), argString(value)});
}

// A style is looked for on the cell, then on the row, then on the column, and the first one named
// settles the matter even if it has no data style: "bold" on a cell or row silences the column's
// "fixed". In the case of a column's default style, the first declaration covers columns 0 and 1,
// so "fixed" applies to column 2 and only that cell is noted. A percentage without a data style is
// reported under its type's name. Text is not warned about, whatever its column's format.
TEST(OdsContent, NumbersInOtherFormatsThanGeneralAreWarnedAbout) {
  using Warnings = std::vector<std::pair<int32_t, std::string>>;
  // With five decimals the value differs from what a 0.00 format would show, and the note must
  // carry it in full, not as 3.14.
  const std::string value = "office:value-type=\"float\" office:value=\"3.14159\"";
  const struct {
    const char* name;
    std::string columns;
    std::string row;
    Warnings expected;
  } cases[] = {
      {"no style", "", row("<table:table-cell " + value + "/>"), {}},
      {"a style without a data style",
       "",
       row("<table:table-cell table:style-name=\"bold\" " + value + "/>"),
       {}},
      {"General's data style",
       "",
       row("<table:table-cell table:style-name=\"general\" " + value + "/>"),
       {}},
      {"a style that is not there",
       "",
       row("<table:table-cell table:style-name=\"gone\" " + value + "/>"),
       {}},
      {"a data style",
       "",
       row("<table:table-cell table:style-name=\"fixed\" " + value + "/>"),
       {{0, formatted("0.00", "3.14159")}}},
      {"a data style of the parent style",
       "",
       row("<table:table-cell table:style-name=\"inherits\" " + value + "/>"),
       {{0, formatted("0.00", "3.14159")}}},
      {"a column's default style",
       "<table:table-column table:number-columns-repeated=\"2\"/><table:table-column "
       "table:default-cell-style-name=\"fixed\"/>",
       row("<table:table-cell table:number-columns-repeated=\"2\" " + value +
           "/><table:table-cell " + value + "/>"),
       {{2, formatted("0.00", "3.14159")}}},
      {"the cell's own style over its column's",
       "<table:table-column table:default-cell-style-name=\"fixed\"/>",
       row("<table:table-cell table:style-name=\"bold\" " + value + "/>"),
       {}},
      {"the row's default style over its column's",
       "<table:table-column table:default-cell-style-name=\"fixed\"/>",
       "<table:table-row table:default-cell-style-name=\"bold\"><table:table-cell " + value +
           "/></table:table-row>",
       {}},
      {"a percentage without a data style",
       "",
       row(number("percentage", "office:value=\"0.5\"")),
       {{0, formatted("percentage", "0.5")}}},
      {"a repeated cell, once",
       "",
       row("<table:table-cell table:number-columns-repeated=\"3\" table:style-name=\"fixed\" " +
           value + "/>"),
       {{0, formatted("0.00", "3.14159")}}},
      {"text in a formatted column",
       "<table:table-column table:default-cell-style-name=\"fixed\"/>",
       row(text("3.14")),
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(warnings(c.columns, c.row), c.expected) << c.name;
}

// Empty cells and rows move the position on but are stored only when something follows them. The
// padding case declares 1 + 1023 further columns and 1048575 further rows, and must still yield
// one cell. Repeated cells with text are really copied, so one element with a count of 3 fills
// three columns. The rows of a table nested in a cell must not count as rows of the outer table,
// and the outer cell reads as empty.
TEST(OdsContent, CellsArePlacedByTheirColumnsAndRows) {
  const std::string x = text("x");
  const struct {
    const char* name;
    std::string rows;
    Grid expected;
  } cases[] = {
      {"a covered cell keeps its column",
       row("<table:table-cell table:number-columns-spanned=\"2\" "
           "office:value-type=\"string\"><text:p>a</text:p></"
           "table:table-cell><table:covered-table-cell/>" +
           text("b")),
       {{"a", "", "b"}}},
      {"empty repeated cells move the column on",
       row("<table:table-cell table:number-columns-repeated=\"3\"/>" + x),
       {{"", "", "", "x"}}},
      {"a repeated cell with text fills its columns",
       row("<table:table-cell table:number-columns-repeated=\"3\" "
           "office:value-type=\"string\"><text:p>r</text:p></table:table-cell>"),
       {{"r", "r", "r"}}},
      {"empty repeated rows move the row on",
       "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>"
       "<table:table-row table:number-rows-repeated=\"1\"/>" +
           row(x),
       {{""}, {""}, {""}, {"x"}}},
      {"a repeated row with text fills its rows",
       "<table:table-row table:number-rows-repeated=\"2\">" + x + "</table:table-row>",
       {{"x"}, {"x"}}},
      {"the padding of a whole sheet makes no cells",
       row(x + "<table:table-cell table:number-columns-repeated=\"1023\"/>") +
           "<table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell "
           "table:number-columns-repeated=\"1024\"/></table:table-row>",
       {{"x"}}},
      {"a short row reads as empty cells", row(x + x) + row(x), {{"x", "x"}, {"x", ""}}},
      {"rows in groups and header rows",
       "<table:table-header-rows>" + row(x) + "</table:table-header-rows><table:table-row-group>" +
           row(text("y")) + "</table:table-row-group>",
       {{"x"}, {"y"}}},
      {"a comment, a page break and shapes between rows",
       row(x) + "<!-- <table:table-row>" + x +
           "</table:table-row> --><text:soft-page-break/>"
           "<table:shapes><draw:frame><draw:text-box><text:p>shape</text:p></draw:text-box></"
           "draw:frame></table:shapes>" +
           row(text("y")),
       {{"x"}, {"y"}}},
      {"a table inside a cell",
       row("<table:table-cell><table:table><table:table-row>" + text("inner") +
           "</table:table-row><table:table-row/></table:table></table:table-cell>" + x) +
           row(x),
       {{"", "x"}, {"x", ""}}},
      {"a cell at the last column",
       row("<table:table-cell table:number-columns-repeated=\"16383\"/>" + x),
       Grid(1,
            [] {
              // 16383 empty cells put the text at index 16383, the last column a sheet may have.
              // The row is built in a lambda because writing out its 16384 strings is not
              // practical.
              std::vector<std::string> r(16384);
              r.back() = "x";
              return r;
            }())},
      {"no rows", "", {}},
  };
  for (const auto& c : cases) {
    CsvTable table;
    EXPECT_TRUE(readTable(c.rows, table)) << c.name << ": " << table.loadStatus().reason;
    // The whole grid is compared, so surplus empty rows or columns fail the case as surely as
    // misplaced text.
    EXPECT_EQ(gridOf(table), c.expected) << c.name;
  }
}

TEST(OdsContent, AnEmptyTableHasNoCells) {
  CsvTable table;
  OdsDocument document = documentWith();
  // Calls the reader directly, because tableOf writes separate start and end tags and this case
  // needs a table element that closes itself.
  EXPECT_TRUE(readOdsTable("<table:table table:name=\"Empty\"/>", 0, document, table));
  EXPECT_EQ(table.rowCount, 0);
}

// A failure is reported at the first cell that cannot be taken, not where its repeat began. A text
// repeated twice from index 16383 fails at 16384, which is XFE. Likewise, after the header and
// 1048574 empty rows, a row repeated twice starts at index 1048575, and its second copy fails at
// 1048576, which is A1048577. Each cell must also be well-formed by itself: E3 in one cell and 81
// 82 in the next would join into a valid character, yet the first cell is refused.
TEST(OdsContent, CellsThatCannotBeTakenFailAtTheirCell) {
  const std::string header = row(text("id") + text("en") + text("ja"));
  const std::string id = text("HELLO");
  const struct {
    const char* name;
    std::string rows;
    // Counts from 0, unlike the references inside the messages: {1, 16384} appears there as XFE2.
    CellIndex cell;
    // For the repeat limit, the original cell is not counted as a copy. With 100 cells a row from
    // row 2 on, the first such row uses 99 copies and each later one 100, so (limit - 99) / 100
    // more rows fit and the next one, at 3 + that number, is refused. With 16384 cells a row from
    // row 1 on, rows 1 to 1024 use 1024 * 16384 - 1 = 16777215 copies, and row 1025 goes past the
    // limit.
    std::string reason;
  } cases[] = {
      {"a formula without a value",
       header + row(id + "<table:table-cell table:formula=\"of:=[.A1]+1\"/>"),
       {1, 1},
       messageText(kMsgCellFormulaWithoutValue)},
      {"a number formula without a value",
       header + row(id + text("t") +
                    "<table:table-cell table:formula=\"of:=1\" office:value-type=\"float\"/>"),
       {1, 2},
       messageText(kMsgCellFormulaWithoutValue)},
      {"a boolean formula without a value",
       header +
           row(id +
               "<table:table-cell table:formula=\"of:=TRUE()\" office:value-type=\"boolean\"/>"),
       {1, 1},
       messageText(kMsgCellFormulaWithoutValue)},
      {"an error value, marked",
       header +
           row(id + "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"string\" "
                    "office:string-value=\"\" "
                    "calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>"),
       {1, 1},
       messageText(kMsgCellErrorValue, {argString("#DIV/0!")})},
      {"an error value, known by its text",
       header +
           row(id + "<table:table-cell table:formula=\"of:=SQRT(-1)\" office:value-type=\"string\">"
                    "<text:p>Err:502</text:p></table:table-cell>"),
       {1, 1},
       messageText(kMsgCellErrorValue, {argString("Err:502")})},
      {"a column beyond the last",
       header + row("<table:table-cell table:number-columns-repeated=\"16384\"/>" + id),
       {1, 16384},
       messageText(kMsgCellReferenceBeyondLimits, {argString("XFE2")})},
      {"a repeated cell that reaches beyond the last column",
       header + row("<table:table-cell table:number-columns-repeated=\"16383\"/>"
                    "<table:table-cell table:number-columns-repeated=\"2\" "
                    "office:value-type=\"string\"><text:p>r</text:p></table:table-cell>"),
       {1, 16384},
       messageText(kMsgCellReferenceBeyondLimits, {argString("XFE2")})},
      {"a row beyond the last",
       header + "<table:table-row table:number-rows-repeated=\"1048575\"/>" + row(id),
       {1048576, 0},
       messageText(kMsgCellReferenceBeyondLimits, {argString("A1048577")})},
      {"a repeated row that reaches beyond the last",
       header +
           "<table:table-row table:number-rows-repeated=\"1048574\"/>"
           "<table:table-row table:number-rows-repeated=\"2\">" +
           id + "</table:table-row>",
       {1048576, 0},
       messageText(kMsgCellReferenceBeyondLimits, {argString("A1048577")})},
      // A few bytes that would fill billions of cells are refused at the first row past
      // the copies a sheet may hold, before any of them costs memory.
      {"repeated cells past the copies a sheet holds",
       header +
           "<table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell "
           "table:number-columns-repeated=\"16384\" "
           "office:value-type=\"string\"><text:p>r</text:p></table:table-cell></table:table-row>",
       {1025, 0},
       messageText(kMsgOdsRepeatsTooMany, {argUInt(kOdsMaxRepeatedCells)})},
      {"repeated rows of a few repeated cells past the copies",
       header + row(id) +
           "<table:table-row table:number-rows-repeated=\"200000\"><table:table-cell "
           "table:number-columns-repeated=\"100\" "
           "office:value-type=\"string\"><text:p>r</text:p></table:table-cell></table:table-row>",
       {static_cast<int32_t>(3 + (kOdsMaxRepeatedCells - 99) / 100), 0},
       messageText(kMsgOdsRepeatsTooMany, {argUInt(kOdsMaxRepeatedCells)})},
      {"a reference to a surrogate",
       header + row(id + text("&#xD800;")),
       {1, 1},
       messageText(kMsgSheetIllFormed, {argString("UTF-8"), argString("ED A0 80")})},
      {"a character cut off, completed by the next cell",
       header + row(id + text("a\xE3") + text("\x81\x82")),
       {1, 1},
       messageText(kMsgSheetIllFormed, {argString("UTF-8"), argString("E3")})},
  };
  // The status is compared field by field, so that a failure for the right reason at the wrong
  // cell is caught too.
  for (const auto& c : cases) {
    CsvTable table;
    EXPECT_FALSE(readTable(c.rows, table)) << c.name;
    const LoadStatus& status = table.loadStatus();
    EXPECT_EQ(status.failure, LoadFailure::Spreadsheet) << c.name;
    EXPECT_TRUE(status.inCell) << c.name;
    EXPECT_EQ(status.cell.row, c.cell.row) << c.name;
    EXPECT_EQ(status.cell.column, c.cell.column) << c.name;
    EXPECT_EQ(status.reason, c.reason) << c.name;
    // The header was read before the cell, so that the report names its language.
    EXPECT_EQ(table.cell(0, 1), "en") << c.name;
  }
}

// A character reference to U+0000 puts a NUL in a cell, where every later stage would end
// its text: followed by more it fails the read at its cell; at the end it is dropped, with
// a note. The check is the readers' shared one, which .xlsx cells pass through too.
TEST(OdsContent, ANulInACellFailsUnlessOnlyNulsFollow) {
  const std::string header = row(text("id") + text("en"));
  CsvTable table;
  // The read itself succeeds with the NUL in the cell. It is acceptsCellNuls, called on the
  // finished table, that turns this into a failure and fills the load status, so it has to run
  // after the read.
  ASSERT_TRUE(readTable(header + row(text("HELLO") + text("a&#0;bc")), table));
  EXPECT_FALSE(acceptsCellNuls(table));
  EXPECT_EQ(table.loadStatus().failure, LoadFailure::Spreadsheet);
  EXPECT_EQ(table.loadStatus().cell.row, 1);
  EXPECT_EQ(table.loadStatus().cell.column, 1);
  EXPECT_EQ(table.loadStatus().reason, messageText(kMsgNulInCell, {argUInt(2)}));

  CsvTable padded;
  ASSERT_TRUE(
      readTable(header + row(text("HELLO") + text("a&#0;&#0;")) + row(text("B&#0;")), padded));
  EXPECT_TRUE(acceptsCellNuls(padded));
  EXPECT_EQ(padded.cell(1, 1), "a");
  EXPECT_EQ(padded.cell(2, 0), "B");
  // Three NULs are dropped but two notes are left, one for each cell: the pair after "a" counts
  // once. The notes follow the order of the cells, so the second belongs to "B" in column 0.
  ASSERT_EQ(padded.readNotes.size(), 2u);
  EXPECT_EQ(padded.readNotes[0].cell.row, 1);
  EXPECT_EQ(padded.readNotes[0].reason, messageText(kMsgNulEndsCell));
  EXPECT_EQ(padded.readNotes[1].cell.column, 0);
}

// Damage fails the file even where it lies inside a cell. A float whose value is "many" belongs
// here, whereas a formula with no value at all fails at its cell. The nested case opens 100000
// elements: a reader that called itself for each of them could run out of stack, so it has to come
// back with an ordinary failure.
TEST(OdsContent, DamagedXmlFailsTheFile) {
  const std::string x = text("x");
  const struct {
    const char* name;
    std::string xml;
  } cases[] = {
      {"a row not closed", tableOf("<table:table-row>" + x)},
      {"a table not closed", "<table:table table:name=\"Texts\">" + row(x)},
      {"a cell not closed", tableOf(row("<table:table-cell><text:p>x</text:p>"))},
      {"tags that do not match",
       tableOf(row("<table:table-cell><text:p>x</text:span></table:table-cell>"))},
      {"a tag without a name", tableOf(row(x) + "<>" + row(x))},
      {"a tag cut off", tableOf(row("<table:table-cell office:value-type=\"string"))},
      {"a number without a value", tableOf(row(number("float", "office:value=\"many\"")))},
      {"elements nested past any cell",
       tableOf(row("<table:table-cell office:value-type=\"string\"><text:p>" +
                   [] {
                     std::string deep;
                     for (int k = 0; k < 100000; ++k) deep += "<text:span>";
                     return deep;
                   }() +
                   "</text:p></table:table-cell>"))},
  };
  for (const auto& c : cases) {
    CsvTable table;
    // Repeats what readTable does, since readTable would wrap the XML in a complete table and the
    // case of an unclosed table could not be written.
    table.worksheet = "Texts";
    OdsDocument document = documentWith();
    EXPECT_FALSE(readOdsTable(c.xml, 0, document, table)) << c.name;
    EXPECT_EQ(table.loadStatus().failure, LoadFailure::Spreadsheet) << c.name;
    // Callers tell the two kinds of failure apart by this flag. When it is false, the cell in the
    // status has no meaning for the report, and the reason names the file instead.
    EXPECT_FALSE(table.loadStatus().inCell) << c.name;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // What follows "content.xml: " differs from case to case and is left open, but it is printed
    // when the check fails.
    EXPECT_EQ(
        table.loadStatus().reason.rfind(
            getMessage(kMsgSpreadsheetDamaged, {argString("ui.ods"), argString("content.xml: ")}),
            0),
        0u)
        << c.name << ": " << table.loadStatus().reason;
  }
}

}  // namespace
}  // namespace korvane
