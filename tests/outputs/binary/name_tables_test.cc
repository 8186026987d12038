#include "outputs/binary/name_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "options/options.h"
#include "outputs/binary/hash.h"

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

std::vector<std::vector<std::string>> textsOf(const NameTables& tables) {
  std::vector<std::vector<std::string>> result;
  for (size_t l = 0; l < tables.languages.size(); ++l) {
    result.emplace_back();
    for (size_t i = 0; i < tables.identifiers.size(); ++i) {
      result.back().emplace_back(tables.text(l, i));
    }
  }
  return result;
}

// A sheet loaded as a run loads it, and the tables built from it, which view its cells: held
// in place, as the run holds the sheet.
struct Loaded {
  Loaded() = default;
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  bool load(const std::filesystem::path& path, uint32_t seed = kDefaultHashSeed) {
    return sheet.load(path) && buildNameTables(sheet, seed, tables);
  }

  CsvTable sheet;
  NameTables tables;
};

TEST(BuildNameTablesTest, CommentsEmptyIdentifiersAndEmptyHeaderCell) {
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
  Loaded loaded;
  ASSERT_TRUE(loaded.load(path));
  const NameTables& tables = loaded.tables;

  EXPECT_EQ(names(tables.languages), (std::vector<Name>{{"en", 1}, {"ja", 3}}));
  EXPECT_EQ(tables.languages[0].hash, 0xCD8AF8FDu);
  EXPECT_EQ(tables.languages[1].hash, 0xF679F067u);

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
  EXPECT_EQ(names(tables.identifiers), expected);
  EXPECT_EQ(textsOf(tables), texts);
  for (const HashedName& identifier : tables.identifiers) {
    EXPECT_EQ(identifier.hash, hashName(identifier.name, kFixedHashSeed));
  }
  EXPECT_TRUE(reportCollisions(tables));
}

TEST(BuildNameTablesTest, RunSeedHashesNames) {
  TempDir dir;
  const auto path = dir.write("sheet.csv", "id,en\r\nabc,x\r\n");
  Loaded loaded;
  ASSERT_TRUE(loaded.load(path, 0x811C9DC5));
  const NameTables& tables = loaded.tables;
  // The seed stays with the tables, for the file's tags and the search for another seed.
  EXPECT_EQ(tables.hashSeed, 0x811C9DC5u);
  ASSERT_EQ(tables.identifiers.size(), 1u);
  EXPECT_EQ(tables.identifiers[0].hash, 0x1A47E90Bu);
  EXPECT_EQ(tables.languages[0].hash, hashName("en", 0x811C9DC5));
}

TEST(BuildNameTablesTest, HeaderOnlyAndEmptySheet) {
  TempDir dir;
  Loaded headerOnly;
  ASSERT_TRUE(headerOnly.load(dir.write("header.csv", "id,en,ja")));
  EXPECT_EQ(headerOnly.tables.languages.size(), 2u);
  EXPECT_TRUE(headerOnly.tables.identifiers.empty());
  EXPECT_EQ(textsOf(headerOnly.tables), (std::vector<std::vector<std::string>>{{}, {}}));

  Loaded empty;
  ASSERT_TRUE(empty.load(dir.write("empty.csv", "")));
  EXPECT_TRUE(empty.tables.languages.empty());
  EXPECT_TRUE(empty.tables.identifiers.empty());
  EXPECT_EQ(empty.tables.textCount(), 0u);
}

// A sheet that does not load is never built from, and leaves the tables of another as they
// were.
TEST(BuildNameTablesTest, UnloadableSheetBuildsNoTables) {
  TempDir dir;
  Loaded good;
  ASSERT_TRUE(good.load(dir.write("good.csv", "id,en\r\nA,a\r\n")));
  for (const auto& path : {dir.dir() / "missing.csv", dir.write("bad.csv", "id,en\rA")}) {
    Loaded bad;  // the second is a lone CR
    EXPECT_FALSE(bad.load(path)) << path;
    EXPECT_TRUE(bad.tables.languages.empty()) << path;
    EXPECT_TRUE(bad.tables.identifiers.empty()) << path;
  }
  EXPECT_EQ(names(good.tables.identifiers), (std::vector<Name>{{"A", 1}}));
  EXPECT_EQ(textsOf(good.tables), (std::vector<std::vector<std::string>>{{"a"}}));
}

TEST(BuildNameTablesTest, TextsOutliveShortSheet) {
  // A sheet this small keeps its bytes inside the table object; the views must point at
  // those bytes where the table is held.
  TempDir dir;
  Loaded loaded;
  ASSERT_TRUE(loaded.load(dir.write("tiny.csv", "i,e\r\nA,b")));
  EXPECT_EQ(textsOf(loaded.tables), (std::vector<std::vector<std::string>>{{"b"}}));
}

TEST(ReportCollisionsTest, EveryAdjacentEqualPair) {
  NameTables tables;
  tables.identifiers = {{"A", 1, 1}, {"B", 5, 2}, {"C", 5, 3}, {"D", 5, 4}, {"E", 9, 5}};
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(reportCollisions(tables));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Error: Hash value collision detected: B = C (0x00000005)\n"
            "Error: Hash value collision detected: C = D (0x00000005)\n");
}

// A large table is looked over in ranges: a pair is found wherever it lies, at the start,
// the end, and where a table of this size is cut.
TEST(IdentifiersUniqueTest, FindsAnAdjacentPairAnywhereInALargeTable) {
  constexpr size_t kCount = 100000;
  NameTables tables;
  std::vector<HashedName>& identifiers = tables.identifiers;
  for (size_t k = 0; k < kCount; ++k) {
    identifiers.push_back({"I", static_cast<uint32_t>(2 * k), static_cast<int32_t>(k)});
  }
  EXPECT_TRUE(identifiersUnique(tables));
  for (size_t k :
       {size_t{0}, size_t{24999}, size_t{25000}, size_t{49999}, size_t{74999}, kCount - 2}) {
    const uint32_t own = identifiers[k + 1].hash;
    identifiers[k + 1].hash = identifiers[k].hash;
    EXPECT_FALSE(identifiersUnique(tables)) << k;
    identifiers[k + 1].hash = own;
  }
}

TEST(ReportCollisionsTest, SameIdentifierTwiceKeepsRowOrder) {
  TempDir dir;
  Loaded loaded;
  ASSERT_TRUE(loaded.load(dir.write("dup.csv", "id,en\r\nTITLE,one\r\nTITLE,two\r\n")));
  const NameTables& tables = loaded.tables;
  ASSERT_EQ(tables.identifiers.size(), 2u);
  EXPECT_EQ(tables.identifiers[0].index, 1);
  EXPECT_EQ(tables.identifiers[1].index, 2);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(reportCollisions(tables, &loaded.sheet, "dup.csv"));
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
TEST(BuildNameTablesTest, LargeSheetsGiveTheTablesOfOnePass) {
  testing_files::TempDir dir;
  const int rows = 100000;
  std::string sheet = "id,en,ja\r\n";
  for (int row = 1; row <= rows; ++row) {
    const std::string id = row == 99000 ? "ID5" : "ID" + std::to_string(row);
    sheet +=
        id + ",e" + std::to_string(row) + (row % 3 == 0 ? "" : ",j" + std::to_string(row)) + "\r\n";
  }
  Loaded loaded;
  ASSERT_TRUE(loaded.load(dir.write("large.csv", sheet)));
  const NameTables& tables = loaded.tables;
  ASSERT_EQ(tables.identifiers.size(), static_cast<size_t>(rows));
  ASSERT_EQ(tables.languages.size(), 2u);
  for (size_t k = 0; k < tables.identifiers.size(); ++k) {
    const HashedName& entry = tables.identifiers[k];
    const std::string row = std::to_string(entry.index);
    ASSERT_EQ(entry.hash, hashName(entry.name, tables.hashSeed)) << k;
    if (k > 0) {
      const HashedName& before = tables.identifiers[k - 1];
      ASSERT_TRUE(before.hash < entry.hash ||
                  (before.hash == entry.hash && before.index < entry.index))
          << k;
    }
    ASSERT_EQ(entry.name, entry.index == 99000 ? "ID5" : "ID" + row) << k;
    ASSERT_EQ(tables.text(0, k), "e" + row) << k;
    ASSERT_EQ(tables.text(1, k), entry.index % 3 == 0 ? "" : "j" + row) << k;
  }
}

}  // namespace
}  // namespace korvane
