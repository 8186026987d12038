/*
 * Checks the step that turns a workbook's XML and its relationships into a list of worksheets with
 * their part names, along with the lookups on that list and the reading of cell styles. A sheet
 * names its part indirectly: its r:id selects a relationship, whose type says whether it is a
 * worksheet and whose target is resolved against the workbook's folder. The two constants belong
 * together, so an id changed in one has to be changed in the other.
 */
#include "readers/xlsx/xlsx_workbook.h"

#include <gtest/gtest.h>

#include <string>

#include "readers/xlsx/xlsx_styles.h"

namespace korvane {
namespace {

// The ids are deliberately out of step with the sheet order, which makes an order taken from the
// relationships visible. The first sheet is hidden and activeTab points at the second, so neither
// may influence which worksheet comes first.
const char kWorkbook[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"
    "<sheet name=\"Hidden &amp; first\" sheetId=\"3\" state=\"hidden\" r:id=\"rId3\"/>"
    "<sheet name=\"Chart\" sheetId=\"4\" r:id=\"rId4\"/>"
    "<sheet name=\"Texts\" sheetId=\"1\" r:id=\"rId1\"/>"
    "<sheet name=\"Notes\" sheetId=\"2\" r:id=\"rId2\"/>"
    "</sheets></workbook>";

// The three worksheet targets are a relative path, an absolute one and one with dot segments. The
// type of rId3 has a different base address from the others but the same ending, and it must count
// as a worksheet too.
const char kRelationships[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"/xl/worksheets/sheet2.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet\" "
    "Target=\"./sub/../worksheets/sheet3.xml\"/>"
    "<Relationship Id=\"rId4\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" "
    "Target=\"chartsheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId5\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId6\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "</Relationships>";

TEST(Workbook, WorksheetsInTheWorkbooksOrderWithTheirParts) {
  Workbook workbook;
  ASSERT_TRUE(readWorkbook(kWorkbook, kRelationships, workbook));
  // Four sheets are listed but three remain, as Chart leads to a chartsheet. The check is fatal
  // because the lines below index the list.
  ASSERT_EQ(workbook.worksheets.size(), 3u);
  EXPECT_EQ(workbook.worksheets[0].name, "Hidden & first");
  // The target "./sub/../worksheets/sheet3.xml" loses its dot segments and gains the folder xl.
  EXPECT_EQ(workbook.worksheets[0].part, "xl/worksheets/sheet3.xml");
  EXPECT_EQ(workbook.worksheets[1].name, "Texts");
  EXPECT_EQ(workbook.worksheets[1].part, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(workbook.worksheets[2].part, "xl/worksheets/sheet2.xml");
  EXPECT_EQ(workbook.sharedStrings, "xl/sharedStrings.xml");
  EXPECT_EQ(workbook.styles, "xl/styles.xml");

  // An empty name selects the first worksheet, hidden or not. The result is a pointer that is null
  // when nothing matches, as for the two names checked below.
  EXPECT_EQ(findWorksheet(workbook, "")->name, "Hidden & first");
  EXPECT_EQ(findWorksheet(workbook, "Notes")->part, "xl/worksheets/sheet2.xml");
  // Names are compared with their case, so "notes" does not find "Notes".
  EXPECT_EQ(findWorksheet(workbook, "notes"), nullptr);
  EXPECT_EQ(findWorksheet(workbook, "Chart"), nullptr);
  EXPECT_EQ(worksheetNames(workbook), "\"Hidden & first\", \"Texts\", \"Notes\"");
}

TEST(Workbook, DamagedPartsAreRefused) {
  Workbook workbook;
  EXPECT_FALSE(readWorkbook("<workbook><sheets>", kRelationships, workbook));
  // Well-formed XML is not enough: a workbook that lists no sheets is refused as well.
  EXPECT_FALSE(readWorkbook("<workbook/>", kRelationships, workbook));
  EXPECT_FALSE(readWorkbook(kWorkbook, "<Relationships>", workbook));
  // A sheet whose relationship is not there.
  EXPECT_FALSE(readWorkbook(kWorkbook, "<Relationships/>", workbook));
}

TEST(Workbook, PartNamesResolvedAgainstTheFolder) {
  EXPECT_EQ(resolvePartName("xl/workbook.xml", "worksheets/a.xml"), "xl/worksheets/a.xml");
  EXPECT_EQ(resolvePartName("xl/workbook.xml", "/xl/b.xml"), "xl/b.xml");
  EXPECT_EQ(resolvePartName("xl/workbook.xml", "../c.xml"), "c.xml");
  // A second ".." has no folder left to leave and is dropped, so the name stays within the
  // package.
  EXPECT_EQ(resolvePartName("xl/workbook.xml", "../../d.xml"), "d.xml");
  EXPECT_EQ(resolvePartName("xl/workbook.xml", "./e/./f.xml"), "xl/e/f.xml");
}

TEST(CellStyles, FormatsByNumberAndSpelledOut) {
  CellStyles styles;
  // Before anything is read, a style index has no format and the answer is null.
  EXPECT_EQ(styles.numberFormat(0), nullptr);
  ASSERT_TRUE(styles.read(
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"0.000&quot;x&quot;\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"GENERAL\"/>"
      "<numFmt numFmtId=\"14\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"2\"/></cellStyleXfs>"
      "<cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/><xf numFmtId=\"164\"/>"
      "<xf numFmtId=\"165\"/><xf numFmtId=\"14\"/><xf numFmtId=\"10\"/><xf numFmtId=\"27\"/>"
      "<xf/></cellXfs></styleSheet>"));
  // Entry k belongs to the k-th xf of cellXfs; the xf in cellStyleXfs must not be counted, or the
  // list would shift by one. Null means the general format, also when spelled GENERAL. A format
  // spelled out in the part replaces the built-in one, as 14 shows, and 27, which has no code
  // here, is given as its number.
  const char* expected[] = {nullptr, "0.00", "0.000\"x\"", nullptr, "yyyy-mm-dd",
                            "0.00%", "27",   nullptr,      nullptr};
  // Index 8 is one past the last xf and must give null instead of reading beyond the list.
  for (uint32_t k = 0; k < 9; ++k) {
    const std::string* format = styles.numberFormat(k);
    if (expected[k] == nullptr) {
      EXPECT_EQ(format, nullptr) << k;
    } else {
      // Fatal, because the next line dereferences the pointer.
      ASSERT_NE(format, nullptr) << k;
      EXPECT_EQ(*format, expected[k]) << k;
    }
  }
  EXPECT_FALSE(styles.read("<styleSheet><cellXfs>"));
}

}  // namespace
}  // namespace korvane
