/*
 * Checks the plain message pool, in which texts stand one language after another, each closed by a
 * NUL. Each test builds name tables, has layOutPlainPool fill the pool and its offsets from them,
 * and compares the result with values worked out by hand or by a simple loop. Where bytes matter,
 * the pool is also written to a real file and read back. The last test covers a layout that is
 * refused.
 */
#include "outputs/binary/message_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "common/text_tables.h"
#include "platform/file.h"

namespace korvane {
namespace {

using test_data::offsetPoolFor;
using test_data::tablesOf;
using test_data::TextTables;
using test_data::withTexts;

std::vector<uint8_t> bytes(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The pool's bytes as the binary file receives them.
std::vector<uint8_t> poolBytes(const MessagePool& pool, const NameTables& tables) {
  testing_files::TempDir dir;
  File out;
  // A function that returns a value cannot use the ASSERT macros, so a failure here is recorded
  // and the run goes on.
  EXPECT_TRUE(openFile(out, dir.dir() / "pool", "wb"));
  EXPECT_TRUE(writeMessagePool(out, pool, tables));
  // Closed before the read, so that bytes still buffered in the stream reach the file.
  EXPECT_TRUE(out.close());
  const std::string written = dir.read("pool");
  return std::vector<uint8_t>(written.begin(), written.end());
}

// The offsets language by language.
std::vector<uint64_t> offsets(const NameTables& tables, const PoolOffsets& pool) {
  std::vector<uint64_t> result;
  const size_t languages = tables.languages.size();
  for (size_t l = 0; l < languages; ++l) {
    // The pool of offsets keeps all languages of one identifier together: with 3 languages,
    // identifier 1 in language 2 is at 1 * 3 + 2 = 5.
    for (size_t i = 0; i < tables.identifiers.size(); ++i)
      result.push_back(pool[i * languages + l]);
  }
  return result;
}

TEST(MessagePoolTest, LayoutSharingAndOffsetPool) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string_view>> texts;
    // Given with an explicit length where it holds NULs, as a bare literal would end at the first
    // one.
    std::string pool;
    std::vector<uint64_t> offsets;  // language by language
    PoolOffsets offsetPool;         // identifier by identifier
  };
  const Case cases[] = {
      {"empty later language shares", {{"Hello"}, {""}}, std::string("Hello\0", 6), {0, 0}, {0, 0}},
      {"empty first language is a bare terminator",
       {{""}, {"x"}},
       std::string("\0x\0", 3),
       {0, 1},
       {0, 1}},
      {"bytes are stored unread", {{"{}\r\n\xFF"}}, std::string("{}\r\n\xFF\0", 6), {0}, {0}},
      {"equal texts are stored twice", {{"a", "a"}}, std::string("a\0a\0", 4), {0, 2}, {0, 2}},
      {"languages in turn, offsets by identifier",
       {{"A0", "B0"}, {"A1", "B1"}},
       std::string("A0\0B0\0A1\0B1\0", 12),
       {0, 3, 6, 9},
       {0, 6, 3, 9}},
      {"shared offsets follow the first language",
       {{"aa", "b"}, {"", "c"}, {"d", ""}},
       std::string("aa\0b\0c\0d\0", 9),
       {0, 3, 0, 5, 7, 3},
       {0, 0, 7, 3, 5, 3}},
      {"no languages", {}, "", {}, {}},
  };
  for (const Case& c : cases) {
    const TextTables made = withTexts(c.texts);
    const NameTables& tables = made.tables;
    MessagePool pool;
    // Set beforehand, so that the check below shows the layout clears it.
    pool.indexed = true;
    PoolOffsets offsetPool = offsetPoolFor(tables);
    ASSERT_TRUE(layOutPlainPool(tables, pool, offsetPool)) << c.what;
    EXPECT_EQ(poolBytes(pool, tables), bytes(c.pool)) << c.what;
    EXPECT_EQ(pool.size, c.pool.size()) << c.what;
    EXPECT_FALSE(pool.indexed) << c.what;
    EXPECT_EQ(offsets(tables, offsetPool), c.offsets) << c.what;
    EXPECT_EQ(offsetPool, c.offsetPool) << c.what;
  }
}

// Pools of many pieces, gathered side by side and written in order: pieces that span
// languages, and languages far more numerous than the pieces.
TEST(MessagePoolTest, ManyPiecesComeOutInOrder) {
  const std::string words[] = {"", "a", "bc", "{}\r\n", "\xE3\x81\x82"};
  for (const auto& [languages, identifiers] : {std::pair<size_t, size_t>{3, 40000}, {50000, 1}}) {
    std::vector<std::vector<std::string_view>> texts(languages);
    std::string expected;
    for (size_t l = 0; l < languages; ++l) {
      for (size_t i = 0; i < identifiers; ++i) {
        // Steps of 3 and 7 share no factor with 5, so five identifiers or five languages in a row
        // meet every word, the empty one included.
        const std::string& word = words[(l * 7 + i * 3) % 5];
        texts[l].push_back(word);
        // An empty text in the first language still takes its NUL; in a later language it adds
        // nothing, since it shares the first language's offset.
        if (l == 0 || !word.empty()) expected.append(word).push_back('\0');
      }
    }
    const TextTables made = withTexts(texts);
    MessagePool pool;
    PoolOffsets offsetPool = offsetPoolFor(made.tables);
    ASSERT_TRUE(layOutPlainPool(made.tables, pool, offsetPool));
    EXPECT_EQ(pool.size, expected.size());
    EXPECT_EQ(poolBytes(pool, made.tables), bytes(expected)) << languages << " languages";
  }
}

TEST(MessagePoolTest, OffsetsBeyond32BitsFail) {
  // Only the sizes are read before the pool is refused, so the cells need no real bytes:
  // two of them claim 2 GiB of a text of one byte.
  const TextTables made = tablesOf(
      "x", {{0, 0}, {0, 0}, {0, 0}, {0, 0x7FFFFFFFu}, {0, 0}, {0, 0x7FFFFFFFu}, {0, 0}, {0, 0}}, 4,
      2);
  // With its NUL each long text takes 0x80000000 bytes, so the two together reach 2^32, one past
  // the largest 32-bit value.
  PoolOffsets offsetPool = offsetPoolFor(made.tables);
  MessagePool pool;
  // Recognizable values put in first, to show that a refused layout leaves the pool as it was.
  pool.units = {{7, 0}};
  pool.size = 2;
  pool.indexed = true;
  EXPECT_FALSE(layOutPlainPool(made.tables, pool, offsetPool));
  EXPECT_EQ(pool.units, (std::vector<PoolBytes>{{7, 0}}));
  EXPECT_EQ(pool.size, 2u);
  EXPECT_TRUE(pool.indexed);
}

}  // namespace
}  // namespace korvane
