#include "readers/csv/csv_parse.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/table_grid.h"
#include "readers/csv/sheet_text.h"
#include "readers/csv/utf8_validation.h"
#include "sheet/csv_table.h"

namespace korvane {
namespace {

using test_data::Grid;
using test_data::gridOf;

using test_text::encode;

bool parseBytes(CsvTable& table, const std::string& bytes, TextEncoding encoding) {
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(bytes.data());
  reader.size = bytes.size();
  reader.encoding = encoding;
  return table.parse(reader);
}

const TextEncoding kEncodings[] = {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                   TextEncoding::Utf32LE, TextEncoding::Utf32BE};

const char* name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return "UTF-8";
    case TextEncoding::Utf16LE:
      return "UTF-16LE";
    case TextEncoding::Utf16BE:
      return "UTF-16BE";
    case TextEncoding::Utf32LE:
      return "UTF-32LE";
    case TextEncoding::Utf32BE:
      return "UTF-32BE";
  }
  return "?";
}

struct ParseCase {
  std::string text;  // UTF-8; re-encoded for the other encodings
  bool ok;
  Grid cells;  // when ok: every row padded to the column count
  int32_t columnCount;
  int32_t rowCount;
};

void expectInEveryEncoding(const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) {
    for (TextEncoding encoding : kEncodings) {
      CsvTable table;
      const bool ok = parseBytes(table, encode(c.text, encoding), encoding);
      const std::string where = std::string(name(encoding)) + ": " + c.text;
      EXPECT_EQ(ok, c.ok) << where;
      if (!ok) continue;
      EXPECT_EQ(table.columnCount, c.columnCount) << where;
      EXPECT_EQ(table.rowCount, c.rowCount) << where;
      EXPECT_EQ(gridOf(table), c.cells) << where;
    }
  }
}

const std::string Q = "\"";

TEST(CsvParse, Grammar) {
  expectInEveryEncoding({
      {"", true, {{""}}, 1, 1},
      {"id,en\r\nHELLO,Hi", true, {{"id", "en"}, {"HELLO", "Hi"}}, 2, 2},
      // A final CR LF leaves one more record of one empty cell.
      {"id,en\r\nHELLO,Hi\r\n", true, {{"id", "en"}, {"HELLO", "Hi"}, {"", ""}}, 2, 3},
      {"a,,b", true, {{"a", "", "b"}}, 3, 1},
      {",", true, {{"", ""}}, 2, 1},
      {"\r\n", true, {{""}, {""}}, 1, 2},
      {"\r\n\r\n", true, {{""}, {""}, {""}}, 1, 3},
      // After a first line break of CR LF, a lone LF is an ordinary character; a lone CR is
      // an error.
      {"a\r\nb\nc", true, {{"a"}, {"b\nc"}}, 1, 2},
      {Q + "x\ny" + Q + "\r\nb\nc", true, {{"x\ny"}, {"b\nc"}}, 1, 2},
      // A lone LF as the first line break outside quotes: LF ends records, and so does CR LF.
      {"a\nb", true, {{"a"}, {"b"}}, 1, 2},
      {"\n", true, {{""}, {""}}, 1, 2},
      {"id,en\nHELLO,Hi\n", true, {{"id", "en"}, {"HELLO", "Hi"}, {"", ""}}, 2, 3},
      {"id,en\nA,x\r\nB,y", true, {{"id", "en"}, {"A", "x"}, {"B", "y"}}, 2, 3},
      {"id,en\nA," + Q + "x\r\ny" + Q + "\nB," + Q + "z" + Q + "\r\n",
       true,
       {{"id", "en"}, {"A", "x\r\ny"}, {"B", "z"}, {"", ""}},
       2,
       4},
      {Q + "a" + Q + "\nb", true, {{"a"}, {"b"}}, 1, 2},
      {"id,en\nA,x\ry", false, {}, 0, 0},
      {"id,en\nA," + Q + "x" + Q + "\ry", false, {}, 0, 0},
      {"a\rb", false, {}, 0, 0},
      {"a\r", false, {}, 0, 0},
      {"a\r\r\n", false, {}, 0, 0},
      {"\r", false, {}, 0, 0},
      // A quote opens a section wherever it stands; the text before it stays.
      {"x" + Q + "y,z" + Q, true, {{"xy,z"}}, 1, 1},
      {Q + "ab" + Q + "d", false, {}, 0, 0},
      {"ab" + Q + "c,d" + Q + "e", false, {}, 0, 0},
      {Q + "ab", false, {}, 0, 0},
      {Q, false, {}, 0, 0},
      {Q + "a" + Q + Q + "b,\r\nd" + Q, true, {{"a\"b,\r\nd"}}, 1, 1},
      {Q + Q, true, {{""}}, 1, 1},
      {Q + Q + Q + Q, true, {{"\""}}, 1, 1},
      {Q + "a" + Q + Q + Q, true, {{"a\""}}, 1, 1},
      {Q + Q + Q, false, {}, 0, 0},
      {Q + "a" + Q + ",b", true, {{"a", "b"}}, 2, 1},
      {Q + "a" + Q + "\r\nb", true, {{"a"}, {"b"}}, 1, 2},
      {Q + "a" + Q + "\rb", false, {}, 0, 0},
      {Q + "a" + Q + "\r", false, {}, 0, 0},
      {Q + "a" + Q + " ", false, {}, 0, 0},
      {Q + "a\nb\rc" + Q, true, {{"a\nb\rc"}}, 1, 1},
      {Q + "a" + Q + "b" + Q + "c" + Q, false, {}, 0, 0},
      // No trimming.
      {" a , b ", true, {{" a ", " b "}}, 2, 1},
      {" " + Q + "a" + Q, true, {{" a"}}, 1, 1},
      // Every cell is stored as UTF-8, whatever the encoding of the sheet.
      {"id,\xE6\x97\xA5\xE6\x9C\xAC\r\nX," + Q + "\xC3\xA9,\xC3\xBC" + Q,
       true,
       {{"id", "\xE6\x97\xA5\xE6\x9C\xAC"}, {"X", "\xC3\xA9,\xC3\xBC"}},
       2,
       2},
      {"\xF0\x9F\x98\x80," + Q + "\xF4\x8F\xBF\xBF" + Q + "\xEF\xBF\xBF", false, {}, 0, 0},
      {"\xF0\x9F\x98\x80," + Q + "\xF4\x8F\xBF\xBF" + Q,
       true,
       {{"\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"}},
       2,
       1},
      {"\xEF\xBB\xBF"
       "a",
       true,
       {{"\xEF\xBB\xBF"
         "a"}},
       1,
       1},  // a later mark is a character
  });
}

TEST(CsvParse, RaggedRecordsAddressTheirOwnFields) {
  expectInEveryEncoding({
      // A short record in the middle reads empty cells; the next row is not shifted.
      {"id,en,ja\r\nA,1\r\nB,2,3\r\nC",
       true,
       {{"id", "en", "ja"}, {"A", "1", ""}, {"B", "2", "3"}, {"C", "", ""}},
       3,
       4},
      // A long record's extra fields are ignored.
      {"id,en,ja\r\nA,1,2,extra,more\r\nB,3,4",
       true,
       {{"id", "en", "ja"}, {"A", "1", "2"}, {"B", "3", "4"}},
       3,
       3},
      {"id,en\r\n\r\nB,2", true, {{"id", "en"}, {"", ""}, {"B", "2"}}, 2, 3},
      {"id\r\nA,1,2\r\nB", true, {{"id"}, {"A"}, {"B"}}, 1, 3},
  });
  CsvTable table;
  ASSERT_TRUE(parseBytes(table, "id,en\r\nA,1,2,3\r\nB,4", TextEncoding::Utf8));
  EXPECT_EQ(table.cell(1, 2), "");  // beyond the header's count
  EXPECT_EQ(table.cell(2, 0), "B");
  EXPECT_EQ(table.cell(2, 1), "4");
}

TEST(CsvParse, NulEndsTheText) {
  const std::string nul(1, '\0');
  expectInEveryEncoding({
      {"a,b" + nul + "c,d\r\ne", true, {{"a", "b"}}, 2, 1},
      {nul + "a,b", true, {{""}}, 1, 1},
      {"a\r\n" + nul, true, {{"a"}, {""}}, 1, 2},
      {Q + "a" + Q + nul + "junk" + Q, true, {{"a"}}, 1, 1},
      {Q + "a" + nul + Q, false, {}, 0, 0},
      {"a\r" + nul + "\n", false, {}, 0, 0},
      {Q + "a" + Q + "\r" + nul, false, {}, 0, 0},
  });
  // What follows the NUL is never read, so bytes that do not decode do not matter there.
  CsvTable table;
  EXPECT_TRUE(parseBytes(table, "a" + nul + "\xFF\xC0", TextEncoding::Utf8));
  EXPECT_EQ(gridOf(table), (Grid{{"a"}}));
  EXPECT_TRUE(parseBytes(table, std::string("a\0\0\0\x00\xDC", 6), TextEncoding::Utf16LE));
  EXPECT_EQ(gridOf(table), (Grid{{"a"}}));
}

// Long runs of ordinary text with the character that ends or breaks them at every offset,
// so that a scanner which skips several bytes at a time is caught stepping over it.
TEST(CsvParse, SpecialCharactersAtEveryOffsetOfALongRun) {
  const std::string nul(1, '\0');
  const std::string tail(11, 'y');
  for (size_t k = 0; k < 19; ++k) {
    const std::string head(k, 'x');
    SCOPED_TRACE(k);
    expectInEveryEncoding({
        {head + "," + tail, true, {{head, tail}}, 2, 1},
        {head + "\r\n" + tail, true, {{head}, {tail}}, 1, 2},
        {head + nul + tail, true, {{head}}, 1, 1},
        {head + "\n" + tail, true, {{head}, {tail}}, 1, 2},
        {head + "\r\n" + head + "\n" + tail, true, {{head}, {head + "\n" + tail}}, 1, 2},
        {head + "\n" + head + "\r\n" + tail, true, {{head}, {head}, {tail}}, 1, 3},
        {head + "\xC3\xA9" + tail, true, {{head + "\xC3\xA9" + tail}}, 1, 1},
        {head + "\xE6\x88\x90\xF0\x9F\x98\x80" + tail,
         true,
         {{head + "\xE6\x88\x90\xF0\x9F\x98\x80" + tail}},
         1,
         1},
        {head + "\r" + tail, false, {}, 0, 0},
        {head + Q + tail + Q, true, {{head + tail}}, 1, 1},
        {Q + head + "," + tail + Q, true, {{head + "," + tail}}, 1, 1},
        {Q + head + "\r\n" + tail + Q + "," + head, true, {{head + "\r\n" + tail, head}}, 2, 1},
        {Q + head + Q + Q + tail + Q, true, {{head + "\"" + tail}}, 1, 1},
        {Q + head + "\xC3\xA9" + tail + Q, true, {{head + "\xC3\xA9" + tail}}, 1, 1},
        {Q + head + nul + tail + Q, false, {}, 0, 0},
        {tail + "," + Q + head + Q + "\r\n" + head + "," + tail,
         true,
         {{tail, head}, {head, tail}},
         2,
         2},
    });
    for (const std::string& bad : {std::string("\xFF"), std::string("\xC3"),
                                   std::string("\xED\xA0\x80"), std::string("\xE6\x88")}) {
      CsvTable table;
      EXPECT_FALSE(parseBytes(table, head + bad + tail, TextEncoding::Utf8));
      EXPECT_FALSE(parseBytes(table, Q + head + bad + tail + Q, TextEncoding::Utf8));
    }
  }
}

TEST(CsvParse, BytesThatDoNotDecodeFail) {
  struct Case {
    std::string bytes;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"\xFF", TextEncoding::Utf8},
      {"\x80", TextEncoding::Utf8},
      {"a,\xC3", TextEncoding::Utf8},
      {"a\xE3\x81", TextEncoding::Utf8},
      {"\xC3\x41", TextEncoding::Utf8},
      {"\xC0\x80", TextEncoding::Utf8},
      {"\xE0\x80\x80", TextEncoding::Utf8},
      {"\xED\xA0\x80", TextEncoding::Utf8},
      {"\xF0\x80\x80\x80", TextEncoding::Utf8},
      {"\xF4\x90\x80\x80", TextEncoding::Utf8},
      {"\xF5\x80\x80\x80", TextEncoding::Utf8},
      {"\"\xE3\x81\"", TextEncoding::Utf8},
      {"\"a\xFF\"", TextEncoding::Utf8},
      {"\"a\"\xC3\xA9", TextEncoding::Utf8},
      {"\"a\"\xFF", TextEncoding::Utf8},
      {"a\r\xFF", TextEncoding::Utf8},
      {"id,en\r\nA,\x93\xFA", TextEncoding::Utf8},      // a legacy code page's bytes
      {std::string("a\0b", 3), TextEncoding::Utf16LE},  // odd trailing byte
      {std::string("\0", 1), TextEncoding::Utf16BE},
      {std::string("\x00\xDC", 2), TextEncoding::Utf16LE},          // lone low surrogate
      {std::string("\x3D\xD8\x41\x00", 4), TextEncoding::Utf16LE},  // high without low
      {std::string("\x3D\xD8", 2), TextEncoding::Utf16LE},
      {std::string("\0\"\xD8\x3D", 4), TextEncoding::Utf16BE},  // quote, then a cut-off pair
      {std::string("\0\x11\0\0", 4), TextEncoding::Utf32BE},    // above U+10FFFF
      {std::string("\0\x20\0\0", 4), TextEncoding::Utf32BE},
      {std::string("\0\xD8\0\0", 4), TextEncoding::Utf32LE},  // a surrogate
      {std::string("a\0\0\0b\0", 6), TextEncoding::Utf32LE},  // short tail
      {std::string("\xFF\xFF\xFF\xFF", 4), TextEncoding::Utf32LE},
  };
  for (const Case& c : cases) {
    CsvTable table;
    EXPECT_FALSE(parseBytes(table, c.bytes, c.encoding)) << name(c.encoding) << ": " << c.bytes;
  }
}

TEST(CsvParse, FailureKeepsWhatWasStoredBefore) {
  CsvTable table;
  EXPECT_FALSE(parseBytes(table, "a,b\r\nc,d\re", TextEncoding::Utf8));
  EXPECT_EQ(table.columnCount, 2);
  EXPECT_EQ(table.rowCount, 1);
  EXPECT_EQ(table.cell(0, 1), "b");
  EXPECT_EQ(table.cell(1, 0), "");  // the unfinished record is not a row
}

TEST(CsvParse, ParseReplacesThePreviousTable) {
  CsvTable table;
  ASSERT_TRUE(parseBytes(table, "a,b,c\r\nd,e,f\r\ng,h,i", TextEncoding::Utf8));
  ASSERT_TRUE(parseBytes(table, "x\r\ny", TextEncoding::Utf8));
  EXPECT_EQ(gridOf(table), (Grid{{"x"}, {"y"}}));
  EXPECT_EQ(table.cell(0, 1), "");
  EXPECT_EQ(table.cell(2, 0), "");
  EXPECT_FALSE(parseBytes(table, "\xFF", TextEncoding::Utf8));
  EXPECT_EQ(table.rowCount, 0);
  EXPECT_EQ(table.columnCount, 0);
  EXPECT_EQ(table.cell(0, 0), "");
}

TEST(CsvParse, StartsAtTheReaderPosition) {
  const std::string bytes =
      "\xEF\xBB\xBF"
      "a,b";
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(bytes.data());
  reader.size = bytes.size();
  reader.position = 3;
  CsvTable table;
  ASSERT_TRUE(table.parse(reader));
  EXPECT_EQ(gridOf(table), (Grid{{"a", "b"}}));
  // A position past the end reads as the end of the text.
  reader.position = bytes.size() + 5;
  for (TextEncoding encoding : kEncodings) {
    reader.encoding = encoding;
    ASSERT_TRUE(table.parse(reader)) << name(encoding);
    EXPECT_EQ(gridOf(table), (Grid{{""}})) << name(encoding);
  }
}

TEST(CsvTableCell, OutOfRangeIsEmpty) {
  const CsvTable empty;
  EXPECT_EQ(empty.cell(0, 0), "");
  EXPECT_EQ(empty.rowCount, 0);
  EXPECT_EQ(empty.columnCount, 0);

  CsvTable table;
  ASSERT_TRUE(parseBytes(table, "id,en\r\nA,1\r\nB", TextEncoding::Utf8));
  const std::pair<int32_t, int32_t> outside[] = {
      {-1, 0},
      {0, -1},
      {3, 0},
      {0, 2},
      {2, 1},
      {INT32_MAX, 0},
      {0, INT32_MAX},
      {INT32_MIN, INT32_MIN},
      {INT32_MAX, INT32_MAX},
  };
  for (const auto& at : outside) {
    EXPECT_EQ(table.cell(at.first, at.second), "") << at.first << "," << at.second;
  }
  EXPECT_EQ(table.cell(2, 0), "B");
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A sheet of 9 MB is validated beside its structure scan, which runs in segments side by
// side: the result is the same as the character-by-character path's, and a bad byte at its
// very end still fails it whole.
TEST(CsvParse, LargeSheetsMatchTheDecodedPath) {
  std::string sheet = "id,en,ja\r\n";
  for (int i = 0; sheet.size() < (9u << 20); ++i) {
    sheet +=
        "ID" + std::to_string(i) + ",\"a, \"\"b\"\"\r\nc\",こんにちは" + std::to_string(i) + "\r\n";
  }
  CsvTable utf8;
  CsvTable utf16;
  ASSERT_TRUE(parseBytes(utf8, sheet, TextEncoding::Utf8));
  ASSERT_TRUE(parseBytes(utf16, encode(sheet, TextEncoding::Utf16LE), TextEncoding::Utf16LE));
  EXPECT_EQ(utf8.rowCount, utf16.rowCount);
  EXPECT_EQ(gridOf(utf8), gridOf(utf16));
  EXPECT_EQ(utf8.cell(1, 1), "a, \"b\"\r\nc");

  CsvTable bad;
  EXPECT_FALSE(parseBytes(bad, sheet + "\xC3", TextEncoding::Utf8));
  EXPECT_EQ(bad.rowCount, 0);
  EXPECT_EQ(bad.cell(1, 0), "");
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Everything a parse leaves, failed or not: the verdict, the counts and every cell.
struct ParseResult {
  bool parsed;
  int32_t rows;
  int32_t columns;
  Grid cells;
  bool operator==(const ParseResult& other) const {
    return parsed == other.parsed && rows == other.rows && columns == other.columns &&
           cells == other.cells;
  }
};

ParseResult resultOf(const std::string& bytes, TextEncoding encoding) {
  CsvTable table;
  const bool parsed = parseBytes(table, bytes, encoding);
  // Rows and columns one past the counts show what a failed parse kept of its last record.
  Grid cells;
  for (int32_t row = 0; row <= table.rowCount; ++row) {
    cells.emplace_back();
    for (int32_t column = 0; column <= table.columnCount + 1; ++column) {
      cells.back().emplace_back(table.cell(row, column));
    }
  }
  return {parsed, table.rowCount, table.columnCount, cells};
}

// Small texts cut into segments of 64-byte blocks, each scanned on its own: fields, quoted
// sections and record ends across every kind of boundary, and faults in any segment, give
// what the character-by-character path gives.
TEST(CsvParse, SegmentedScansMatchTheDecodedPath) {
  const uint64_t saved = utf8SegmentedFrom;
  utf8SegmentedFrom = 0;
  const std::string pieces[] = {"a",
                                "bc",
                                ",",
                                "\r\n",
                                "\"x,\r\ny\"",
                                "\"\"",
                                "\"q\"\"\"",
                                "こんにち",
                                "\n",
                                "\"",
                                "\r",
                                "\"a\"b",
                                "long text without any stop at all, well almost",
                                std::string(90, 's')};
  std::mt19937 random(11);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const size_t length = 64 + random() % 400;
    // Mostly well-formed sheets; every fourth may hold a lone quote or CR.
    const size_t kinds = round % 4 == 0 ? 13 : 9;
    while (text.size() < length) {
      const size_t k = random() % kinds;
      text += pieces[k < 9 ? k : k == 9 ? 12 : k - 1];
      if (random() % 8 == 0) text += pieces[13];     // a stretch longer than a block
      if (random() % 64 == 0) text.push_back('\0');  // the text ends here
    }
    // A stray quote, CR or comma in place of an ASCII byte (the text stays UTF-8).
    const size_t at = random() % text.size();
    if (round % 4 == 0 && static_cast<uint8_t>(text[at]) < 0x80) text[at] = "\"\r,"[random() % 3];
    const ParseResult utf8 = resultOf(text, TextEncoding::Utf8);
    const ParseResult utf16 = resultOf(encode(text, TextEncoding::Utf16LE), TextEncoding::Utf16LE);
    ASSERT_TRUE(utf8 == utf16) << testing::PrintToString(text) << "\nUTF-8: " << utf8.parsed << " "
                               << utf8.rows << "x" << utf8.columns << " "
                               << testing::PrintToString(utf8.cells) << "\nUTF-16: " << utf16.parsed
                               << " " << utf16.rows << "x" << utf16.columns << " "
                               << testing::PrintToString(utf16.cells);
  }
  utf8SegmentedFrom = saved;
}

// A segmented text is validated in pieces cut where no sequence continues: an ill-formed
// byte anywhere, a stray continuation byte just after a cut or a sequence cut short just
// before one, fails it as the whole text fails, and sequences across the cuts stay whole.
TEST(CsvParse, SegmentedValidationMatchesTheWholeText) {
  const uint64_t saved = utf8SegmentedFrom;
  utf8SegmentedFrom = 0;
  std::string text;
  while (text.size() < 64 * 9) text += "a,\xE3\x81\x93\xF0\x9F\x98\x80\r\n";
  for (size_t at = 0; at < text.size(); ++at) {
    for (const char bad : {'\x80', '\xE3', '\xFF'}) {
      std::string broken = text;
      broken[at] = bad;
      const auto* bytes = reinterpret_cast<const uint8_t*>(broken.data());
      const bool wellFormed = isWellFormedUtf8Scalar(bytes, bytes + broken.size());
      CsvTable table;
      EXPECT_EQ(parseBytes(table, broken, TextEncoding::Utf8), wellFormed) << at;
    }
  }
  CsvTable table;
  EXPECT_TRUE(parseBytes(table, text, TextEncoding::Utf8));
  utf8SegmentedFrom = saved;
}

}  // namespace
}  // namespace korvane
