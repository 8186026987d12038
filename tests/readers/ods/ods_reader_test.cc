/*
 * Feeds small hand-written XML and value texts to the ODS reading functions and checks the results
 * they hand back. The table search takes the whole content text and a wanted name, returns a
 * status and fills an OdsTableFind with offsets into that same text, so the tests look at the text
 * found at an offset, not at its number. The value parsers return whether they accept a text and
 * write the value through a reference.
 */
#include "readers/ods/ods_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/ods/ods_values.h"

namespace korvane {
namespace {

// Three worksheets, so order, decoding and nesting can be told apart: the first has a style with
// display false, the second an escaped name, and the first also holds a table inside a cell.
const char kContent[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content>"
    "<office:automatic-styles><style:style style:name=\"ta1\" style:family=\"table\">"
    "<style:table-properties table:display=\"false\"/></style:style></office:automatic-styles>"
    "<office:body><office:spreadsheet><table:calculation-settings><table:null-date "
    "table:date-value=\"1904-01-01\"/></table:calculation-settings>"
    "<table:table table:name=\"Hidden\" "
    "table:style-name=\"ta1\"><table:table-row><table:table-cell>"
    "<table:table table:name=\"Inner\"/></table:table-cell></table:table-row></table:table>"
    "<table:table table:name=\"R&amp;D\"/>"
    "<table:table table:name=\"Texts\"><table:table-row/></table:table>"
    "<table:named-expressions/></office:spreadsheet></office:body></office:document-content>";

// An offset equal to the length simply does not match, but one beyond it makes compare throw
// std::out_of_range, so the find must have succeeded first.
bool startsAt(const std::string& content, size_t at, const std::string& text) {
  return content.compare(at, text.size(), text) == 0;
}

TEST(OdsReader, FindsWorksheetsInTheDocumentsOrder) {
  const std::string content = kContent;
  OdsTableFind first;
  // An empty name asks for the first worksheet, which is returned here although its style is not
  // displayed.
  ASSERT_EQ(findOdsTable(content, "", first), OdsFind::Found);
  EXPECT_EQ(first.name, "Hidden");
  EXPECT_TRUE(startsAt(content, first.start, "<table:table table:name=\"Hidden\" "));
  EXPECT_EQ(first.firstTable, first.start);
  EXPECT_LT(first.bodyStart, first.start);

  OdsTableFind named;
  ASSERT_EQ(findOdsTable(content, "Texts", named), OdsFind::Found);
  EXPECT_EQ(named.name, "Texts");
  EXPECT_TRUE(startsAt(content, named.start, "<table:table table:name=\"Texts\">"));
  // The names gathered on the way are decoded, in document order, and include the worksheet that
  // was found.
  EXPECT_EQ(named.names, (std::vector<std::string>{"Hidden", "R&D", "Texts"}));

  OdsTableFind decoded;
  EXPECT_EQ(findOdsTable(content, "R&D", decoded), OdsFind::Found);

  // A table within a cell is no worksheet.
  OdsTableFind missing;
  EXPECT_EQ(findOdsTable(content, "Inner", missing), OdsFind::NotFound);
  EXPECT_EQ(missing.names, (std::vector<std::string>{"Hidden", "R&D", "Texts"}));
}

TEST(OdsReader, ContentWithoutWorksheetsIsDamaged) {
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"no spreadsheet", "<office:document-content><office:body><office:text/></office:body>"},
      {"no table", "<office:spreadsheet></office:spreadsheet>"},
      {"a table without a name", "<office:spreadsheet><table:table/></office:spreadsheet>"},
      {"a table not closed",
       "<office:spreadsheet><table:table table:name=\"A\"><table:table-row/>"},
  };
  // The wanted name "B" occurs in none of the cases, yet the expected status is Damaged and not
  // NotFound, with an error text to go with it.
  for (const auto& c : cases) {
    OdsTableFind found;
    EXPECT_EQ(findOdsTable(c.content, "B", found), OdsFind::Damaged) << c.name;
    EXPECT_FALSE(found.error.empty()) << c.name;
  }
}

TEST(OdsValues, DatesAndDurationsAreReadOrRefused) {
  int64_t days = 0;
  double seconds = 0;
  EXPECT_TRUE(odsDateValue("2024-01-15T10:30:15.5Z", days, seconds));
  // Days count from 1899-12-30 as day 0, which is why 1899-12-29 below gives -1. The time is kept
  // apart as seconds: 10 * 3600 + 30 * 60 + 15.5 = 37815.5, exact in binary, so plain equality
  // works.
  EXPECT_EQ(days, 45306);
  EXPECT_EQ(seconds, 37815.5);
  EXPECT_TRUE(odsDateValue("1899-12-29", days, seconds));
  EXPECT_EQ(days, -1);
  for (const char* bad : {"", "2024", "2024-13-01", "2024-01-00", "2024/01/15", "2024-01-15T10",
                          "2024-01-15T10:30:xx"}) {
    EXPECT_FALSE(odsDateValue(bad, days, seconds)) << bad;
  }
  EXPECT_TRUE(odsDurationValue("P1DT2H3M4.5S", seconds));
  EXPECT_EQ(seconds, 86400 + 7200 + 180 + 4.5);
  EXPECT_TRUE(odsDurationValue("-PT1H", seconds));
  EXPECT_EQ(seconds, -3600);
  // A duration needs at least one number with its unit, and hours are accepted after the T alone:
  // "P1H" is refused where "-PT1H" is read.
  for (const char* bad : {"", "P", "PT", "10:30", "PT10X", "P1H", "PTH"}) {
    EXPECT_FALSE(odsDurationValue(bad, seconds)) << bad;
  }
  double value = 0;
  // The whole text must be one finite number, so "1x" fails for its tail and "1e999" for exceeding
  // a double. Spaces around a number and a leading plus are accepted, as the last check shows.
  for (const char* bad : {"", "x", "1x", "inf", "nan", "1e999"}) {
    EXPECT_FALSE(odsNumberValue(bad, value)) << bad;
  }
  EXPECT_TRUE(odsNumberValue(" +2.5 ", value));
  EXPECT_EQ(value, 2.5);
}

TEST(OdsValues, ErrorValuesAreKnownByTheirText) {
  for (const char* error :
       {"#N/A", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#NULL!", "Err:502"}) {
    EXPECT_TRUE(odsLooksLikeError(error)) << error;
  }
  // The match is exact: a trailing space, a missing # or an Err: code that is not three digits
  // leaves an ordinary text.
  for (const char* text : {"", "#N/A ", "N/A", "Err:5", "Err:50x", "#HELLO"}) {
    EXPECT_FALSE(odsLooksLikeError(text)) << text;
  }
}

}  // namespace
}  // namespace korvane
