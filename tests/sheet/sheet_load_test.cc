/*
 * Tests how a CSV file's bytes become a grid of UTF-8 cells. The fixture writes the bytes to a
 * file in its own directory, CsvTable loads it, and gridOf turns the table into nested vectors to
 * compare. A byte order mark picks the encoding, a file without one is read as UTF-8, and bytes
 * that do not decode make the load fail. The last test calls detectEncoding directly on bytes in
 * memory.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/table_grid.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "readers/csv/csv_reader.h"
#include "sheet/csv_table.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test_data::Grid;
using test_data::gridOf;

class SheetLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    // The counter separates the tests of one process, the clock value separates one run from
    // another.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir_ = fs::temp_directory_path() /
           ("korvane-sheet-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    // create_directories returns false for a directory that already exists, so a name clash stops
    // the test instead of mixing files.
    ASSERT_TRUE(fs::create_directories(dir_));
  }
  void TearDown() override {
    std::error_code ignored;
    // With an error code the call does not throw, so a file that cannot be removed does not fail
    // the test.
    fs::remove_all(dir_, ignored);
  }

  // The name is UTF-8 whatever the platform's own path encoding. Writing the same name again
  // replaces the file, which the case loops rely on.
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = joinPath(dir_, pathFromUtf8(name));
    File file;
    EXPECT_TRUE(openFile(file, path, "wb"));
    file.write(bytes);
    EXPECT_TRUE(file.close());
    return path;
  }

  fs::path dir_;
};

TEST_F(SheetLoadTest, ByteOrderMarks) {
  struct Case {
    const char* what;
    std::string bytes;
    Grid cells;
  };
  // Strings with NUL bytes need their length: the UTF-16LE case is 2 bytes of mark and 3 units of
  // 2, so 8. The literals are split before "a" because it is a hex digit and would join the escape
  // in front of it.
  const Case cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF" "a,\xC3\xA9", {{"a", "\xC3\xA9"}}},
      {"no mark", "a,\xC3\xA9", {{"a", "\xC3\xA9"}}},
      {"UTF-16LE", std::string("\xFF\xFE" "a\0,\0\xE9\0", 8), {{"a", "\xC3\xA9"}}},
      {"UTF-16BE", std::string("\xFE\xFF\0a\0,\0\xE9", 8), {{"a", "\xC3\xA9"}}},
      {"UTF-32LE", std::string("\xFF\xFE\0\0" "a\0\0\0,\0\0\0\xE9\0\0\0", 16), {{"a", "\xC3\xA9"}}},
      {"UTF-32BE", std::string("\0\0\xFE\xFF\0\0\0a\0\0\0,\0\0\0\xE9", 16), {{"a", "\xC3\xA9"}}},
      // FF FE 00 00 is always UTF-32LE, even when meant as UTF-16LE starting with U+0000.
      {"FF FE 00 00", std::string("\xFF\xFE\0\0", 4), {{""}}},
      // Only the first mark is one; a second is the character U+FEFF.
      {"two UTF-8 marks", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", {{"\xEF\xBB\xBF" "a"}}},
      {"UTF-16LE mark then U+FEFF", std::string("\xFF\xFE\xFF\xFE", 4), {{"\xEF\xBB\xBF"}}},
      {"UTF-16LE with CR LF",
       std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), {{"a"}, {"b"}}},
  };
  for (const Case& c : cases) {
    // A new table for each case, so no cells carry over from the one before.
    CsvTable table;
    EXPECT_TRUE(table.load(write("sheet.csv", c.bytes))) << c.what;
    EXPECT_EQ(gridOf(table), c.cells) << c.what;
  }
}

TEST_F(SheetLoadTest, ShortAndEmptyFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"UTF-8 mark only", "\xEF\xBB\xBF", true},
      {"UTF-16LE mark only", "\xFF\xFE", true},
      {"UTF-16BE mark only", "\xFE\xFF", true},
      {"UTF-32LE mark only", std::string("\xFF\xFE\0\0", 4), true},
      {"UTF-32BE mark only", std::string("\0\0\xFE\xFF", 4), true},
      // Without a full mark the bytes are UTF-8, and these lead bytes do not decode.
      {"cut-off UTF-8 mark", "\xEF\xBB", false},
      {"one byte FF", "\xFF", false},
      {"one byte FE", "\xFE", false},
      {"FE then a letter", "\xFE" "a", false},
      // UTF-16 with an odd number of bytes after the mark fails at the last byte.
      {"UTF-16LE odd", std::string("\xFF\xFE" "a\0b", 5), false},
      {"UTF-16BE odd", std::string("\xFE\xFF\0", 3), false},
      {"UTF-32LE short tail", std::string("\xFF\xFE\0\0" "a\0", 6), false},
  };
  for (const Case& c : cases) {
    CsvTable table;
    EXPECT_EQ(table.load(write("sheet.csv", c.bytes)), c.ok) << c.what;
    if (c.ok) {
      // A file without text, with or without a mark, is one row with one empty cell, not a grid
      // without rows.
      EXPECT_EQ(gridOf(table), (Grid{{""}})) << c.what;
    }
  }
  CsvTable table;
  EXPECT_TRUE(table.load(write("one.csv", "a")));
  EXPECT_EQ(gridOf(table), (Grid{{"a"}}));
}

TEST_F(SheetLoadTest, FilesThatCannotBeRead) {
  CsvTable table;
  const fs::path sheet = write("sheet.csv", "id,en\r\nA,1");
  // The checks below need these cells in place, so the test stops here if the load fails.
  ASSERT_TRUE(table.load(sheet));
  // A failed open leaves the table untouched.
  EXPECT_FALSE(table.load(joinPath(dir_, pathFromUtf8("missing.csv"))));
  EXPECT_EQ(gridOf(table), (Grid{{"id", "en"}, {"A", "1"}}));
  // A directory is refused like a missing file, and the cells stay as well.
  EXPECT_FALSE(table.load(dir_));
  EXPECT_EQ(gridOf(table), (Grid{{"id", "en"}, {"A", "1"}}));
  EXPECT_FALSE(table.load(fs::path()));
}

TEST_F(SheetLoadTest, NonAsciiPath) {
  CsvTable table;
  // Three katakana characters in UTF-8. A path sent through a code page that lacks them would no
  // longer name this file.
  EXPECT_TRUE(table.load(write("\xE3\x82\xB7\xE3\x83\xBC\xE3\x83\x88.csv", "id\r\nX")));
  EXPECT_EQ(gridOf(table), (Grid{{"id"}, {"X"}}));
}

TEST(DetectEncoding, MarksInOrder) {
  struct Case {
    std::string bytes;
    TextEncoding encoding;
    bool bomFound;
  };
  // The mark FF FE also begins FF FE 00 00, so the four-byte marks have to be tried before the
  // two-byte ones. FF FE 00 01 differs in its last byte and is UTF-16LE.
  const Case cases[] = {
      {"", TextEncoding::Utf8, false},
      {"\xFF", TextEncoding::Utf8, false},
      {"\xEF\xBB", TextEncoding::Utf8, false},
      {"\xEF\xBB\xBF", TextEncoding::Utf8, true},
      {"\xFF\xFE", TextEncoding::Utf16LE, true},
      {"\xFE\xFF", TextEncoding::Utf16BE, true},
      {std::string("\xFF\xFE\0", 3), TextEncoding::Utf16LE, true},  // too short for UTF-32
      {std::string("\xFF\xFE\0\0", 4), TextEncoding::Utf32LE, true},
      {std::string("\xFF\xFE\0\x01", 4), TextEncoding::Utf16LE, true},
      {std::string("\0\0\xFE\xFF", 4), TextEncoding::Utf32BE, true},
      {std::string("\0\0\xFE", 3), TextEncoding::Utf8, false},
      {std::string("\0\0\xFF\xFE", 4), TextEncoding::Utf8, false},
      {std::string("\xFE\xFF\0\0", 4), TextEncoding::Utf16BE, true},
      {"ab", TextEncoding::Utf8, false},
  };
  for (const Case& c : cases) {
    CharacterReader reader;
    reader.data = reinterpret_cast<const uint8_t*>(c.bytes.data());
    reader.size = c.bytes.size();
    reader.encoding = TextEncoding::Utf32BE;  // only data and size are read
    // Starts as the opposite of the expected value, so the check fails if detectEncoding leaves it
    // unset, also when there is no mark.
    bool bomFound = !c.bomFound;
    EXPECT_EQ(detectEncoding(reader, bomFound), c.encoding) << c.bytes.size();
    EXPECT_EQ(bomFound, c.bomFound) << c.bytes.size();
  }
  // The length depends on the encoding alone. Utf8 gives 3 even for text without a mark, so
  // bomFound has to be checked before that many bytes are skipped.
  EXPECT_EQ(byteOrderMarkLength(TextEncoding::Utf8), 3u);
  EXPECT_EQ(byteOrderMarkLength(TextEncoding::Utf16LE), 2u);
  EXPECT_EQ(byteOrderMarkLength(TextEncoding::Utf16BE), 2u);
  EXPECT_EQ(byteOrderMarkLength(TextEncoding::Utf32LE), 4u);
  EXPECT_EQ(byteOrderMarkLength(TextEncoding::Utf32BE), 4u);
}

}  // namespace
}  // namespace korvane
