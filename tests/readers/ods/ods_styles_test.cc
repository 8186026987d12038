/*
 * Builds small style parts as XML, adds them to an OdsStyles and asks for the format code of a
 * cell style by name. Adding collects styles across calls, so a cell style from a later part can
 * reach a data style from an earlier one through its parent. The format comes back as a
 * spreadsheet format code, or as an empty string where no particular format applies. A part that
 * cannot be parsed makes the add return false and fill the error text.
 */
#include "readers/ods/ods_styles.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// The format of a cell style whose data style is `dataStyle` (named "N"), as written by
// the spreadsheet program that writes most of these files.
std::string formatOf(const std::string& dataStyle) {
  // Wraps the data style in a part together with one cell style, "ce1", that refers to it by the
  // name "N". A case must therefore call its main data style "N", or the lookup has nothing to
  // find. The parent "Default" is not defined in this part, which must not keep the cell's own
  // data style from being used.
  OdsStyles styles;
  std::string error;
  // EXPECT and not ASSERT, because the fatal form returns without a value and does not compile in
  // a function that returns a string.
  EXPECT_TRUE(styles.add("<office:automatic-styles>" + dataStyle +
                             "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
                             "style:parent-style-name=\"Default\" style:data-style-name=\"N\"/>"
                             "</office:automatic-styles>",
                         error))
      << error;
  // Makes a string of its own, so the result does not depend on the local styles object that ends
  // with this call.
  return std::string(styles.format("ce1"));
}

TEST(OdsStyles, DataStylesAreNamedByTheirFormatCodes) {
  const struct {
    // In the case with a condition, the map sends values of 0 and above to NP0, so the code of NP0
    // comes first and the style's own code, with its minus sign, becomes the section for negative
    // numbers: "0.00;-0.00". The red colour leaves no trace in the code.
    std::string style;
    // A date style without any parts yields the word "date" and not an empty code, so its cells
    // are still told apart from cells without a format.
    const char* code;
  } cases[] = {
      {"<number:number-style style:name=\"N\"><number:number number:min-integer-digits=\"1\"/>"
       "</number:number-style>",
       ""},
      {"<number:number-style style:name=\"N\"><style:text-properties fo:color=\"#000000\"/>"
       "<number:number number:min-integer-digits=\"1\"/></number:number-style>",
       ""},
      {"<number:number-style style:name=\"N\"><number:number number:decimal-places=\"2\" "
       "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:number-style>",
       "0.00"},
      {"<number:number-style style:name=\"N\"><number:number number:decimal-places=\"0\" "
       "number:min-decimal-places=\"0\" number:min-integer-digits=\"1\"/></number:number-style>",
       "0"},
      {"<number:number-style style:name=\"N\"><number:number number:decimal-places=\"3\" "
       "number:min-decimal-places=\"1\" number:min-integer-digits=\"1\"/></number:number-style>",
       "0.0##"},
      {"<number:number-style style:name=\"N\"><number:number number:decimal-places=\"3\" "
       "number:min-decimal-places=\"3\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
       "</number:number-style>",
       "#,##0.000"},
      {"<number:percentage-style style:name=\"N\"><number:number number:decimal-places=\"0\" "
       "number:min-decimal-places=\"0\" "
       "number:min-integer-digits=\"1\"/><number:text>%</number:text>"
       "</number:percentage-style>",
       "0%"},
      {"<number:currency-style style:name=\"N\"><number:currency-symbol number:language=\"en\" "
       "number:country=\"US\">$</number:currency-symbol><number:number number:decimal-places=\"2\" "
       "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\" number:grouping=\"true\"/>"
       "</number:currency-style>",
       "$#,##0.00"},
      {"<number:date-style style:name=\"N\"><number:year "
       "number:style=\"long\"/><number:text>-</number:text>"
       "<number:month number:style=\"long\"/><number:text>-</number:text><number:day "
       "number:style=\"long\"/>"
       "</number:date-style>",
       "YYYY-MM-DD"},
      {"<number:date-style style:name=\"N\"><number:day/><number:text> </number:text>"
       "<number:month number:textual=\"true\"/></number:date-style>",
       "D MMM"},
      {"<number:time-style style:name=\"N\"><number:hours "
       "number:style=\"long\"/><number:text>:</number:text>"
       "<number:minutes number:style=\"long\"/><number:text>:</number:text><number:seconds "
       "number:style=\"long\" "
       "number:decimal-places=\"2\"/><number:text> "
       "</number:text><number:am-pm/></number:time-style>",
       "HH:MM:SS.00 AM/PM"},
      {"<number:boolean-style style:name=\"N\"><number:boolean/></number:boolean-style>",
       "BOOLEAN"},
      {"<number:number-style style:name=\"N\"><number:scientific-number "
       "number:decimal-places=\"2\" "
       "number:min-integer-digits=\"1\" number:min-exponent-digits=\"2\"/></number:number-style>",
       "0.00E+00"},
      {"<number:number-style style:name=\"N\"><number:fraction number:min-integer-digits=\"0\" "
       "number:min-numerator-digits=\"1\" "
       "number:min-denominator-digits=\"2\"/></number:number-style>",
       "# ?/??"},
      {"<number:text-style style:name=\"N\"><number:text-content/></number:text-style>", "@"},
      // A format with a condition: negative numbers in red.
      {"<number:number-style style:name=\"NP0\" style:volatile=\"true\"><number:number "
       "number:decimal-places=\"2\" number:min-decimal-places=\"2\" "
       "number:min-integer-digits=\"1\"/>"
       "</number:number-style><number:number-style style:name=\"N\"><style:text-properties "
       "fo:color=\"#ff0000\"/><number:text>-</number:text><number:number "
       "number:decimal-places=\"2\" "
       "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\"/><style:map "
       "style:condition=\"value()&gt;=0\" style:apply-style-name=\"NP0\"/></number:number-style>",
       "0.00;-0.00"},
      {"<number:date-style style:name=\"N\"/>", "date"},
  };
  // The style's XML is printed on failure, as the expected code alone would not identify the case.
  for (const auto& c : cases) EXPECT_EQ(formatOf(c.style), c.code) << c.style;
}

TEST(OdsStyles, CellStylesInheritDataStylesAcrossParts) {
  // One object takes both parts, the common styles first, as the lookups below depend on what the
  // two calls add together.
  OdsStyles styles;
  std::string error;
  // The common styles (styles.xml): a user's named style with a number format.
  ASSERT_TRUE(styles.add(
      "<office:styles><number:number-style style:name=\"N121\"><number:number "
      "number:decimal-places=\"1\" number:min-decimal-places=\"1\" "
      "number:min-integer-digits=\"1\"/>"
      "</number:number-style><style:style style:name=\"Default\" style:family=\"table-cell\"/>"
      "<style:style style:name=\"Named\" style:family=\"table-cell\" "
      "style:parent-style-name=\"Default\" "
      "style:data-style-name=\"N121\"/><style:style style:name=\"Loop\" "
      "style:family=\"table-cell\" "
      "style:parent-style-name=\"Loop\"/></office:styles>",
      error));
  // The automatic ones (content.xml): a look of a cell, on top of them.
  ASSERT_TRUE(styles.add(
      "<office:automatic-styles><style:style style:name=\"ce1\" style:family=\"table-cell\" "
      "style:parent-style-name=\"Named\"><style:text-properties "
      "fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"ce2\" style:family=\"table-cell\" "
      "style:parent-style-name=\"Default\"/>"
      "<style:style style:name=\"co1\" style:family=\"table-column\" "
      "style:data-style-name=\"N121\"/>"
      "</office:automatic-styles>",
      error));
  // Found in two steps: ce1 has no data style of its own, its parent Named refers to N121, and
  // that one has 1 decimal place, all of it required, hence "0.0".
  EXPECT_EQ(styles.format("ce1"), "0.0");
  EXPECT_EQ(styles.format("Named"), "0.0");
  // The chain ends at Default, which names no data style, so there is no format to report.
  EXPECT_EQ(styles.format("ce2"), "");
  // Loop is its own parent. The walk up the parents has to end here rather than go round forever.
  EXPECT_EQ(styles.format("Loop"), "");
  // A column style is not a cell style, even though it names N121 directly; looking it up gives
  // the same empty result as an unknown name.
  EXPECT_EQ(styles.format("co1"), "");
  EXPECT_EQ(styles.format("missing"), "");
  // The inner element is still open when the outer one closes, so the XML is not well formed and
  // the add must fail with a message.
  EXPECT_FALSE(styles.add("<office:styles><style:style></office:styles>", error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace korvane
