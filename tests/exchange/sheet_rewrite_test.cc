#include "exchange/sheet_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

std::string rewritten(const std::string& bytes, const CsvLayout& layout,
                      const std::vector<CellChange>& changes) {
  std::string out;
  RewriteFault fault;
  EXPECT_TRUE(rewriteCsv(bytes, layout, changes, out, fault)) << bytes;
  return out;
}

CsvLayout layoutOf(char separator, bool lfRecords) {
  CsvLayout layout;
  layout.separator = separator;
  layout.lfRecords = lfRecords;
  return layout;
}

// Every byte but the changed cell's stays: quotes the grammar did not need, doubled quotes,
// line breaks inside cells, a last record without a line end.
TEST(SheetRewrite, OnlyTheChangedCellsAreNew) {
  struct Case {
    const char* sheet;
    char separator;
    bool lfRecords;
    std::vector<CellChange> changes;
    const char* expected;
  };
  const Case cases[] = {
      {"id,en,de\r\nA,\"x\",\"y\"\r\nB,\"q\"\"\",\r\n",
       ',',
       false,
       {},
       "id,en,de\r\nA,\"x\",\"y\"\r\nB,\"q\"\"\",\r\n"},
      {"id,en,de\r\nA,\"x\",\"y\"\r\nB,\"q\"\"\",\r\n",
       ',',
       false,
       {{2, 2, "neu"}},
       "id,en,de\r\nA,\"x\",\"y\"\r\nB,\"q\"\"\",neu\r\n"},
      // A changed cell is quoted only where the grammar needs it.
      {"id,en,de\r\nA,x,\"old\"\r\n", ',', false, {{1, 2, "plain"}}, "id,en,de\r\nA,x,plain\r\n"},
      {"id,en,de\r\nA,x,y\r\n",
       ',',
       false,
       {{1, 2, "a,\"b\""}},
       "id,en,de\r\nA,x,\"a,\"\"b\"\"\"\r\n"},
      {"id,en,de\r\nA,x,y\r\n", ',', false, {{1, 2, "a\r\nb"}}, "id,en,de\r\nA,x,\"a\r\nb\"\r\n"},
      // In a sheet of CR LF records a lone LF is an ordinary character; in an LF sheet not.
      {"id,en,de\r\nA,x,y\r\n", ',', false, {{1, 2, "a\nb"}}, "id,en,de\r\nA,x,a\nb\r\n"},
      {"id,en,de\nA,x,y\n", ',', true, {{1, 2, "a\nb"}}, "id,en,de\nA,x,\"a\nb\"\n"},
      {"id;en;de\nA;x;y", ';', true, {{1, 1, "a,b"}, {1, 2, "c;d"}}, "id;en;de\nA;a,b;\"c;d\""},
      // A short record gets the fields up to the changed cell.
      {"id,en,de,fr\r\nA,x\r\nB,y,z,w\r\n",
       ',',
       false,
       {{1, 3, "t"}},
       "id,en,de,fr\r\nA,x,,t\r\nB,y,z,w\r\n"},
      {"id,en,de,fr\r\nA,x\r\n",
       ',',
       false,
       {{1, 2, "d"}, {1, 3, "f"}},
       "id,en,de,fr\r\nA,x,d,f\r\n"},
      {"id,en,de\r\nA,x,y\r\nB,z,w", ',', false, {{2, 2, ""}}, "id,en,de\r\nA,x,y\r\nB,z,"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rewritten(c.sheet, layoutOf(c.separator, c.lfRecords), c.changes), c.expected)
        << c.sheet;
  }
}

TEST(SheetRewrite, KeepsTheEncodingAndItsMark) {
  CsvLayout utf8 = layoutOf(',', false);
  utf8.textStart = 3;
  EXPECT_EQ(rewritten("\xEF\xBB\xBFid,en\r\nA,x\r\n", utf8, {{1, 1, "\xC3\xA9"}}),
            "\xEF\xBB\xBFid,en\r\nA,\xC3\xA9\r\n");

  CsvLayout utf16 = layoutOf(',', false);
  utf16.encoding = TextEncoding::Utf16LE;
  utf16.textStart = 2;
  const std::string sheet(
      "\xFF\xFE"
      "A\0,\0x\0\r\0\n\0",
      12);
  // "é" and U+1F600, a surrogate pair, in quotes for the comma.
  const std::string expected(
      "\xFF\xFE"
      "A\0,\0\"\0\xE9\0,\0\x3D\xD8\x00\xDE\"\0\r\0\n\0",
      22);
  EXPECT_EQ(rewritten(sheet, utf16, {{0, 1, "\xC3\xA9,\xF0\x9F\x98\x80"}}), expected);
}

TEST(SheetRewrite, ShiftJisHoldsWhatItCanAndRefusesTheRest) {
  CsvLayout sjis = layoutOf(',', false);
  sjis.shiftJis = true;
  // "表" is 0x95 0x5C: its trail byte is a backslash, no field mark.
  const std::string sheet = "id,ja\r\nA,\x95\x5C\r\nB,x\r\n";
  EXPECT_EQ(rewritten(sheet, sjis, {{2, 1, "\xE3\x81\x82\xEF\xBD\xB1"}}),
            "id,ja\r\nA,\x95\x5C\r\nB,\x82\xA0\xB1\r\n");
  std::string out;
  RewriteFault fault;
  EXPECT_FALSE(rewriteCsv(sheet, sjis, {{1, 1, "ok"}, {2, 1, "\xF0\x9F\x98\x80"}}, out, fault));
  EXPECT_FALSE(fault.grammar);
  EXPECT_EQ(fault.change, 1u);
  EXPECT_EQ(fault.codePoint, 0x1F600u);
}

TEST(SheetRewrite, ABrokenSheetIsNoRewrite) {
  std::string out;
  RewriteFault fault;
  EXPECT_FALSE(
      rewriteCsv("id,en\r\nA,\"open\r\n", layoutOf(',', false), {{1, 1, "x"}}, out, fault));
  EXPECT_TRUE(fault.grammar);
}

}  // namespace
}  // namespace korvane
