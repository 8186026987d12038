#include "readers/xlsx/xlsx_strings.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

std::string sharedStrings(const std::string& items) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"9\">" +
         items + "</sst>";
}

struct ItemCase {
  const char* item;
  const char* text;
};

// Each item first and last in a part, parsed where it lies and in a copy: the text a
// spreadsheet shows for it.
TEST(SharedStrings, ItemsReadAsTheTextTheCellShows) {
  const ItemCase cases[] = {
      {"<si><t>Hello</t></si>", "Hello"},
      {"<si><t>a &amp; b &lt;c&gt; &quot;q&quot; &apos;</t></si>", "a & b <c> \"q\" '"},
      {"<si><t>&#233;&#x1F600;</t></si>", "\xC3\xA9\xF0\x9F\x98\x80"},
      // Rich text: the runs joined, their properties and the phonetic guide left out.
      {"<si><r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space=\"preserve\"> </t></r>"
       "<r><t>plain</t></r></si>",
       "Bold plain"},
      {"<si><t>\xE6\xBC\xA2\xE5\xAD\x97</t><rPh sb=\"0\" eb=\"2\"><t>\xE3\x81\x8B\xE3\x82\x93"
       "</t></rPh><phoneticPr fontId=\"1\"/></si>",
       "\xE6\xBC\xA2\xE5\xAD\x97"},
      // Spaces are text, whatever xml:space says, also where they are all there is.
      {"<si><t xml:space=\"preserve\">  two  </t></si>", "  two  "},
      {"<si><t> </t></si>", " "},
      {"<si><t>\t</t></si>", "\t"},
      // Escapes of UTF-16 code units; _x005F_ is the underscore itself.
      {"<si><t>a_x000D__x000A_b</t></si>", "a\nb"},
      {"<si><t>_x005F_x0041_</t></si>", "_x0041_"},
      {"<si><t>_x0041__x00e9_</t></si>", "A\xC3\xA9"},
      {"<si><t>_xD83D__xDE00_</t></si>", "\xF0\x9F\x98\x80"},
      {"<si><t>_xD83D_ _x12_ _xZZZZ_ x_</t></si>", "_xD83D_ _x12_ _xZZZZ_ x_"},
      // Line breaks as LF, however stored.
      {"<si><t>1\r\n2\r3\n4&#13;&#10;5</t></si>", "1\n2\n3\n4\n5"},
      {"<si><t><![CDATA[<b> & ]]>text</t></si>", "<b> & text"},
      {"<si/>", ""},
      {"<si><t/></si>", ""},
  };
  std::string filler;
  for (int k = 0; k < 500; ++k) filler += "<si><t>f</t></si>";
  for (const ItemCase& c : cases) {
    SharedStrings strings;
    std::string xml = sharedStrings(c.item + filler + c.item);
    ASSERT_TRUE(strings.read(xml, 1)) << c.item;
    ASSERT_EQ(strings.size(), 502u) << c.item;
    EXPECT_EQ(strings[0], c.text) << c.item;
    EXPECT_EQ(strings[1], "f") << c.item;
    EXPECT_EQ(strings[501], c.text) << c.item;
  }
}

TEST(SharedStrings, PrefixedNamesAndElementsAroundTheItems) {
  SharedStrings strings;
  std::string xml =
      "<x:sst xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"
      "  <x:si><x:t>one</x:t></x:si>\n  <x:si><x:r><x:t>t</x:t></x:r><x:r><x:t>wo</x:t></x:r>"
      "</x:si>\n<x:extLst><x:ext uri=\"{0}\"/></x:extLst></x:sst>";
  ASSERT_TRUE(strings.read(xml, 1));
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings[0], "one");
  EXPECT_EQ(strings[1], "two");
}

// A part large enough to be read in many pieces side by side gives every item in order.
TEST(SharedStrings, PiecesReadSideBySideKeepTheOrder) {
  std::string items;
  for (int k = 0; k < 200000; ++k) {
    items += k % 3 == 0 ? "<si><r><t>r" + std::to_string(k) + "</t></r></si>"
                        : "<si><t>s" + std::to_string(k) + "&amp;</t></si>";
  }
  SharedStrings strings;
  std::string xml = sharedStrings(items);
  ASSERT_TRUE(strings.read(xml, 8));
  ASSERT_EQ(strings.size(), 200000u);
  for (int k = 0; k < 200000; k += 997) {
    EXPECT_EQ(strings[k], (k % 3 == 0 ? "r" : "s") + std::to_string(k) + (k % 3 ? "&" : ""));
  }
  EXPECT_EQ(strings[199999], "s199999&");
}

TEST(SharedStrings, DamagedPartsAreRefused) {
  const char* parts[] = {
      "<sst><si><t>open</si></sst>",
      "<sst><si><t>a</t></si>",
      "<notsst/>",
      "<sst><si><t>&#x110000;</t></si></sst>",
      "<sst><si><t>\xC3</t></si></sst>",
      "<sst><si><t>&#xD800;</t></si></sst>",
  };
  for (const char* part : parts) {
    SharedStrings strings;
    std::string xml = part;
    EXPECT_FALSE(strings.read(xml, 1)) << part;
  }
}

}  // namespace
}  // namespace korvane
