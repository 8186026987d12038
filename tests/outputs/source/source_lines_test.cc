#include "outputs/source/source_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "sheet/csv_table.h"

namespace korvane {
namespace {

// Every byte value at every place of texts up to 40 bytes long (the vector form escapes 16
// bytes a step, the rest one at a time), against an escape written out by hand.
TEST(EscapeBytesTest, EveryByteAtEveryPlace) {
  const char digits[] = "0123456789ABCDEF";
  for (size_t size = 0; size <= 40; ++size) {
    for (int value = 0; value < 256; ++value) {
      for (size_t place = 0; place < size; ++place) {
        std::string text(size, 'a');
        text[place] = static_cast<char>(value);
        std::string expected;
        for (unsigned char b : text) expected += {'\\', 'x', digits[b >> 4], digits[b & 15]};
        std::string escaped(4 * size + 1, '#');
        escapeBytes(reinterpret_cast<const uint8_t*>(text.data()), size, &escaped[0]);
        ASSERT_EQ(escaped, expected + "#") << size << " " << value << " " << place;
      }
    }
  }
}

class SourceLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = std::string("korvane_source_lines_") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static CsvTable parse(std::string_view csv) {
    CsvTable table;
    CharacterReader reader;
    reader.data = reinterpret_cast<const uint8_t*>(csv.data());
    reader.size = csv.size();
    EXPECT_TRUE(table.parse(reader));
    return table;
  }

  // Runs a line writer into a real file and returns the bytes that reached it.
  template <typename Writer>
  std::string written(Writer writer) {
    const std::filesystem::path path = dir_ / "out.inc";
    File file;
    EXPECT_TRUE(openFile(file, path, "wb"));
    writer(file);
    EXPECT_TRUE(file.close());
    File in;
    EXPECT_TRUE(openFile(in, path, "rb"));
    std::string bytes, line;
    while (in.readLine(line)) bytes += line;
    return bytes;
  }

  std::filesystem::path dir_;
};

// The message rows of the sheet example, a text that needs every kind of escape, a record
// that is too short and one that is too long, and the one-cell record a final CR LF leaves.
constexpr std::string_view kSheet =
    "id,en,ja\r\n"
    "HELLO,Hi,\xE3\x81\x93\r\n"
    "BYE,Bye,\r\n"
    ",x,y\r\n"
    "EMPTY,,\r\n"
    "QUOTE,\"a\"\"b\\c\nd\",\r\n"
    "SHORT\r\n"
    "LONG,L,M,extra\r\n";

TEST_F(SourceLinesTest, IdentifierLinesPassOverEmptyIdentifiers) {
  const CsvTable table = parse(kSheet);
  const struct {
    std::string_view indent;
    std::string expected;
  } cases[] = {
      {"", "HELLO,\nBYE,\nEMPTY,\nQUOTE,\nSHORT,\nLONG,\n"},
      {"    ", "    HELLO,\n    BYE,\n    EMPTY,\n    QUOTE,\n    SHORT,\n    LONG,\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written([&](File& f) { writeIdentifierLines(f, table, c.indent); }), c.expected)
        << "indent '" << c.indent << "'";
  }
}

TEST_F(SourceLinesTest, MessageLinesEscapeEveryByteAndFallBackToTheFirstLanguage) {
  const CsvTable table = parse(kSheet);
  const std::string quote = "\"\\x61\\x22\\x62\\x5C\\x63\\x0A\\x64\",\n";
  const struct {
    int32_t column;
    std::string_view indent;
    std::string expected;
  } cases[] = {
      {1, "",
       "/* HELLO */ \"\\x48\\x69\",\n"
       "/* BYE */ \"\\x42\\x79\\x65\",\n"
       "/* EMPTY */ \"\",\n"
       "/* QUOTE */ " +
           quote +
           "/* SHORT */ \"\",\n"
           "/* LONG */ \"\\x4C\",\n"},
      {2, "",
       "/* HELLO */ \"\\xE3\\x81\\x93\",\n"
       "/* BYE */ \"\\x42\\x79\\x65\",\n"
       "/* EMPTY */ \"\",\n"
       "/* QUOTE */ " +
           quote +
           "/* SHORT */ \"\",\n"
           "/* LONG */ \"\\x4D\",\n"},
      {2, "    ",
       "    /* HELLO */ \"\\xE3\\x81\\x93\",\n"
       "    /* BYE */ \"\\x42\\x79\\x65\",\n"
       "    /* EMPTY */ \"\",\n"
       "    /* QUOTE */ " +
           quote +
           "    /* SHORT */ \"\",\n"
           "    /* LONG */ \"\\x4D\",\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written([&](File& f) { writeMessageLines(f, table, c.column, c.indent); }),
              c.expected)
        << "column " << c.column << ", indent '" << c.indent << "'";
  }
}

TEST_F(SourceLinesTest, LongLinesAndEveryAsciiByteComeOutWholeAndInOrder) {
  // Every ASCII byte and the lead and continuation bytes of longer characters, each as four
  // characters with upper-case digits; then a text and an identifier far longer than the
  // blocks in which lines are handed to the stream, so both cross block ends.
  std::string all;
  for (int b = 1; b < 0x80; ++b) {
    if (b != '"' && b != '\r') all.push_back(static_cast<char>(b));
  }
  all += "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  std::string longText, longIdentifier;
  for (int i = 0; i < 40000; ++i) longText.push_back(static_cast<char>('A' + i % 26));
  for (int i = 0; i < 70000; ++i) longIdentifier.push_back(static_cast<char>('a' + i % 26));
  const CsvTable table = parse("id,en\r\nALL,\"" + all + "\"\r\nLONG," + longText + "\r\n" +
                               longIdentifier + ",x\r\nLAST,y\r\n");

  auto escaped = [](const std::string& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char b : text) {
      out += "\\x";
      out.push_back(kDigits[b >> 4]);
      out.push_back(kDigits[b & 0xF]);
    }
    return out;
  };
  EXPECT_EQ(written([&](File& f) { writeMessageLines(f, table, 1, ""); }),
            "/* ALL */ \"" + escaped(all) + "\",\n/* LONG */ \"" + escaped(longText) + "\",\n/* " +
                longIdentifier + " */ \"\\x78\",\n/* LAST */ \"\\x79\",\n");
  EXPECT_EQ(written([&](File& f) { writeIdentifierLines(f, table, "  "); }),
            "  ALL,\n  LONG,\n  " + longIdentifier + ",\n  LAST,\n");
}

}  // namespace
}  // namespace korvane
