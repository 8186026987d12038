#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "outputs/binary/binary_generator.h"
#include "outputs/binary/hash.h"
#include "common/temp_dir.h"

namespace korvane {
namespace {

using testing_files::TempDir;

struct Name {
  std::string name;
  int32_t index;
  bool operator==(const Name& other) const { return name == other.name && index == other.index; }
};

std::vector<Name> names(const std::vector<HashedName>& table) {
  std::vector<Name> result;
  for (const HashedName& entry : table) result.push_back({std::string(entry.name), entry.index});
  return result;
}

std::vector<std::vector<std::string>> textsOf(const BinaryGenerator& generator) {
  std::vector<std::vector<std::string>> result;
  for (const auto& language : generator.texts) {
    result.emplace_back();
    for (const MessageText& text : language) result.back().emplace_back(text.text());
  }
  return result;
}

TEST(LoadTablesTest, CommentsEmptyIdentifiersAndEmptyHeaderCell) {
  TempDir dir;
  // Column 2 has no name and is never read; "#" rows and empty identifiers are skipped, but
  // " #x" is an identifier. The last record is short.
  const auto path = dir.write("sheet.csv",
                              "ID,en,,ja\r\n"
                              "TITLE,Title,skip,Taitoru\r\n"
                              "#comment,c,c,c\r\n"
                              "#,c,c,c\r\n"
                              ",orphan,x,y\r\n"
                              " #x,space,z,sp\r\n"
                              "HELLO,Hello\r\n");
  BinaryGenerator generator;
  ASSERT_TRUE(generator.loadTables(path));

  EXPECT_EQ(names(generator.languages), (std::vector<Name>{{"en", 1}, {"ja", 3}}));
  EXPECT_EQ(generator.languages[0].hash, 0xCD8AF8FDu);
  EXPECT_EQ(generator.languages[1].hash, 0xF679F067u);

  // Ascending by hash, each row with its own texts (the short last record reads as empty).
  struct Row {
    const char* name;
    int32_t row;
    const char* en;
    const char* ja;
  };
  std::vector<Row> rows = {
      {"TITLE", 1, "Title", "Taitoru"}, {" #x", 5, "space", "sp"}, {"HELLO", 6, "Hello", ""}};
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return hashName(a.name, kFixedHashSeed) < hashName(b.name, kFixedHashSeed);
  });
  std::vector<Name> expected;
  std::vector<std::vector<std::string>> texts(2);
  for (const Row& row : rows) {
    expected.push_back({row.name, row.row});
    texts[0].push_back(row.en);
    texts[1].push_back(row.ja);
  }
  EXPECT_EQ(names(generator.identifiers), expected);
  EXPECT_EQ(textsOf(generator), texts);
  for (const HashedName& identifier : generator.identifiers) {
    EXPECT_EQ(identifier.hash, hashName(identifier.name, kFixedHashSeed));
  }
  EXPECT_TRUE(generator.reportCollisions());
}

TEST(LoadTablesTest, RunSeedHashesNames) {
  TempDir dir;
  const auto path = dir.write("sheet.csv", "id,en\r\nabc,x\r\n");
  BinaryGenerator generator;
  generator.hashSeed = 0x811C9DC5;
  ASSERT_TRUE(generator.loadTables(path));
  ASSERT_EQ(generator.identifiers.size(), 1u);
  EXPECT_EQ(generator.identifiers[0].hash, 0x1A47E90Bu);
  EXPECT_EQ(generator.languages[0].hash, hashName("en", 0x811C9DC5));
}

TEST(LoadTablesTest, HeaderOnlyAndEmptySheet) {
  TempDir dir;
  BinaryGenerator headerOnly;
  ASSERT_TRUE(headerOnly.loadTables(dir.write("header.csv", "id,en,ja")));
  EXPECT_EQ(headerOnly.languages.size(), 2u);
  EXPECT_TRUE(headerOnly.identifiers.empty());
  EXPECT_EQ(textsOf(headerOnly), (std::vector<std::vector<std::string>>{{}, {}}));

  BinaryGenerator empty;
  ASSERT_TRUE(empty.loadTables(dir.write("empty.csv", "")));
  EXPECT_TRUE(empty.languages.empty());
  EXPECT_TRUE(empty.identifiers.empty());
  EXPECT_TRUE(empty.texts.empty());
}

TEST(LoadTablesTest, UnloadableSheetLeavesTablesUntouched) {
  TempDir dir;
  BinaryGenerator generator;
  ASSERT_TRUE(generator.loadTables(dir.write("good.csv", "id,en\r\nA,a\r\n")));
  EXPECT_FALSE(generator.loadTables(dir.dir() / "missing.csv"));
  EXPECT_FALSE(generator.loadTables(dir.write("bad.csv", "id,en\rA")));  // lone CR
  EXPECT_EQ(names(generator.identifiers), (std::vector<Name>{{"A", 1}}));
  EXPECT_EQ(textsOf(generator), (std::vector<std::vector<std::string>>{{"a"}}));
}

TEST(LoadTablesTest, TextsOutliveShortSheet) {
  // A sheet this small keeps its bytes inside the table object; the views must still point
  // at live bytes once the generator holds the table.
  TempDir dir;
  BinaryGenerator generator;
  ASSERT_TRUE(generator.loadTables(dir.write("tiny.csv", "i,e\r\nA,b")));
  EXPECT_EQ(textsOf(generator), (std::vector<std::vector<std::string>>{{"b"}}));
}

TEST(ReportCollisionsTest, EveryAdjacentEqualPair) {
  BinaryGenerator generator;
  generator.identifiers = {{"A", 1, 1}, {"B", 5, 2}, {"C", 5, 3}, {"D", 5, 4}, {"E", 9, 5}};
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(generator.reportCollisions());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: Hash value collision detected: B = C (0x00000005)\n"
            "Error: Hash value collision detected: C = D (0x00000005)\n");
}

// A large table is looked over in ranges: a pair is found wherever it lies, at the start,
// the end, and where a table of this size is cut.
TEST(IdentifiersUniqueTest, FindsAnAdjacentPairAnywhereInALargeTable) {
  constexpr size_t kCount = 100000;
  BinaryGenerator generator;
  for (size_t k = 0; k < kCount; ++k) {
    generator.identifiers.push_back({"I", static_cast<uint32_t>(2 * k), static_cast<int32_t>(k)});
  }
  EXPECT_TRUE(generator.identifiersUnique());
  for (size_t k :
       {size_t{0}, size_t{24999}, size_t{25000}, size_t{49999}, size_t{74999}, kCount - 2}) {
    const uint32_t own = generator.identifiers[k + 1].hash;
    generator.identifiers[k + 1].hash = generator.identifiers[k].hash;
    EXPECT_FALSE(generator.identifiersUnique()) << k;
    generator.identifiers[k + 1].hash = own;
  }
}

TEST(ReportCollisionsTest, SameIdentifierTwiceKeepsRowOrder) {
  TempDir dir;
  BinaryGenerator generator;
  ASSERT_TRUE(generator.loadTables(dir.write("dup.csv", "id,en\r\nTITLE,one\r\nTITLE,two\r\n")));
  ASSERT_EQ(generator.identifiers.size(), 2u);
  EXPECT_EQ(generator.identifiers[0].index, 1);
  EXPECT_EQ(generator.identifiers[1].index, 2);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(generator.reportCollisions("dup.csv"));
  // One name twice is no collision another seed resolves: the duplicate is named, later
  // row located.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: Hash value collision detected: TITLE = TITLE (0xBB24BA78)\n"
            "Error: dup.csv:3:1: duplicate identifier TITLE (rows 2 and 3) (cell A3)\n");
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// A sheet of enough rows that its hashes and its matrix are worked out in ranges side by
// side: the tables are those of one pass, and two equal identifiers far apart still come
// in row order.
TEST(LoadTablesTest, LargeSheetsGiveTheTablesOfOnePass) {
  testing_files::TempDir dir;
  const int rows = 100000;
  std::string sheet = "id,en,ja\r\n";
  for (int row = 1; row <= rows; ++row) {
    const std::string id = row == 99000 ? "ID5" : "ID" + std::to_string(row);
    sheet +=
        id + ",e" + std::to_string(row) + (row % 3 == 0 ? "" : ",j" + std::to_string(row)) + "\r\n";
  }
  BinaryGenerator generator;
  ASSERT_TRUE(generator.loadTables(dir.write("large.csv", sheet)));
  ASSERT_EQ(generator.identifiers.size(), static_cast<size_t>(rows));
  ASSERT_EQ(generator.texts.size(), 2u);
  for (size_t k = 0; k < generator.identifiers.size(); ++k) {
    const HashedName& entry = generator.identifiers[k];
    const std::string row = std::to_string(entry.index);
    ASSERT_EQ(entry.hash, hashName(entry.name, generator.hashSeed)) << k;
    if (k > 0) {
      const HashedName& before = generator.identifiers[k - 1];
      ASSERT_TRUE(before.hash < entry.hash ||
                  (before.hash == entry.hash && before.index < entry.index))
          << k;
    }
    ASSERT_EQ(entry.name, entry.index == 99000 ? "ID5" : "ID" + row) << k;
    ASSERT_EQ(generator.texts[0][k].text(), "e" + row) << k;
    ASSERT_EQ(generator.texts[1][k].text(), entry.index % 3 == 0 ? "" : "j" + row) << k;
  }
}

}  // namespace
}  // namespace korvane
