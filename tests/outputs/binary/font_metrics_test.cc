/*
 * Checks how a glyph's position is found from its code point, and how the metrics file behind that
 * table is read. The lookup tests build tables in memory, some out of order or declaring more
 * glyphs than they hold. The reading tests assemble a file from header and record bytes, write it
 * to a temporary directory, and look code points up in what was read. A declared count larger than
 * the stored records matters in both halves: it is kept as declared and widens the search, but
 * adds no records.
 */
#include "outputs/binary/font_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/temp_dir.h"

namespace korvane {
namespace {

using testing_files::TempDir;

// Keeps the order given and does not sort, so a case can hand the search a table that is out of
// order.
std::vector<GlyphMetrics> records(const std::vector<uint32_t>& codePoints) {
  std::vector<GlyphMetrics> result;
  for (uint32_t c : codePoints) result.push_back({c, {}});
  return result;
}

// Passes the vector's storage as a bare pointer, so the vector must outlive the table; callers
// keep it in a named variable.
GlyphTable tableOf(const std::vector<GlyphMetrics>& glyphs, uint64_t count) {
  return {glyphs.data(), glyphs.size(), count};
}

TEST(FindGlyphPositionTest, SmallTables) {
  struct Case {
    const char* what;
    std::vector<uint32_t> codePoints;
    uint64_t count;  // declared; positions past the records read as code point 0
    uint32_t codePoint;
    uint64_t position;
  };
  constexpr uint64_t kNone = kNoGlyphPosition;
  // The misses follow from halving the range. In the descending table the middle 0x41 is below
  // 0x3042, so the search goes right and finds only 0x20. With count 10 the middle falls on a
  // zero, which sends the search for 0x41 right, away from its record at 1.
  const Case cases[] = {
      {"ascending: space", {0x20, 0x41, 0x3042}, 3, 0x20, 0},
      {"ascending: A", {0x20, 0x41, 0x3042}, 3, 0x41, 1},
      {"ascending: hiragana a", {0x20, 0x41, 0x3042}, 3, 0x3042, 2},
      {"ascending: absent", {0x20, 0x41, 0x3042}, 3, 0x42, kNone},
      {"ascending: above all", {0x20, 0x41, 0x3042}, 3, 0x10FFFF, kNone},
      {"descending: the middle is met", {0x3042, 0x41, 0x20}, 3, 0x41, 1},
      {"descending: the first is missed", {0x3042, 0x41, 0x20}, 3, 0x3042, kNone},
      {"descending: the last is missed", {0x3042, 0x41, 0x20}, 3, 0x20, kNone},
      {"empty table", {}, 0, 0x41, kNone},
      {"empty table, code point 0", {}, 0, 0, kNone},
      {"count 3, two records: A still found", {0x20, 0x41}, 3, 0x41, 1},
      {"count 3, two records: the zero record breaks the order", {0x20, 0x41}, 3, 0, kNone},
      {"count 10, two records: the zeros hide A", {0x20, 0x41}, 10, 0x41, kNone},
  };
  for (const Case& c : cases) {
    const std::vector<GlyphMetrics> glyphs = records(c.codePoints);
    EXPECT_EQ(findGlyphPosition(tableOf(glyphs, c.count), c.codePoint), c.position) << c.what;
  }
}

TEST(FindGlyphPositionTest, FullPositionsBeyondSixteenBits) {
  std::vector<uint32_t> codePoints(70001);
  // Code points run without gaps from 0x100, so a glyph's position is its code point minus 0x100.
  for (uint32_t i = 0; i < codePoints.size(); ++i) codePoints[i] = 0x100 + i;
  const std::vector<GlyphMetrics> glyphs = records(codePoints);
  const GlyphTable table = tableOf(glyphs, glyphs.size());
  struct Case {
    uint32_t position;
    bool storable;
  };
  // Both sides of each storable range, 0 to 0xDFFF and 0xE600 to 0xFFEF; 70000 must come back
  // whole, not cut to 16 bits.
  const Case cases[] = {
      {0, true},       {0xDFFF, true},  {0xE000, false}, {0xE5FF, false},
      {0xE600, true},  {0xFFEF, true},  {0xFFF0, false}, {0xFFFD, false},
      {0xFFFE, false}, {0xFFFF, false}, {70000, false},
  };
  for (const Case& c : cases) {
    const uint64_t position = findGlyphPosition(table, 0x100 + c.position);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(isStorableGlyphPosition(position), c.storable) << c.position;
  }
  EXPECT_EQ(findGlyphPosition(table, 0x41), kNoGlyphPosition);
}

std::string le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// Gives 32 bytes: three little-endian words, then 20 reserved bytes counting up from 0xA0, so a
// shifted read shows.
std::string header(uint32_t magic, uint32_t revision, uint32_t count) {
  std::string h = le32(magic) + le32(revision) + le32(count);
  for (int i = 0; i < 20; ++i) h.push_back(static_cast<char>(0xA0 + i));
  return h;
}

// A whole record is 44 bytes, the code point and 40 bytes of metrics.
std::string record(uint32_t codePoint, char fill) {
  return le32(codePoint) + std::string(40, fill);
}

TEST(ReadFontMetricsTest, RecordsAndDeclaredCount) {
  TempDir dir;
  FontMetrics font;
  // Four declared, two present and a third cut off after its code point; extra bytes of
  // the cut record stay zero.
  const auto path = dir.write("font.bin", header(kFontMetricsMagic, 0, 4) + record(0x20, 'a') +
                                              record(0x41, 'b') + le32(0x3042) + "xy");
  ASSERT_TRUE(readFontMetrics(path, font));
  EXPECT_EQ(font.header.glyphCount, 4u);
  EXPECT_EQ(font.header.reserved[0], 0xA0);
  EXPECT_EQ(font.header.reserved[19], 0xB3);
  ASSERT_EQ(font.glyphs.size(), 3u);
  EXPECT_EQ(font.glyphs[1].codePoint, 0x41u);
  EXPECT_EQ(font.glyphs[1].metrics[39], 'b');
  EXPECT_EQ(font.glyphs[2].codePoint, 0x3042u);
  EXPECT_EQ(font.glyphs[2].metrics[0], 'x');
  EXPECT_EQ(font.glyphs[2].metrics[2], 0);
  const GlyphTable table = font.table();
  // The table carries the declared 4, not the 3 records held, so position 3 reads as code point 0.
  EXPECT_EQ(table.count, 4u);
  EXPECT_EQ(findGlyphPosition(table, 0x41), 1u);
  EXPECT_EQ(findGlyphPosition(table, 0x3042), 2u);
}

TEST(ReadFontMetricsTest, HugeDeclaredCountCostsNothing) {
  TempDir dir;
  FontMetrics font;
  const auto path = dir.write(
      "font.bin", header(kFontMetricsMagic, 0, 0xFFFFFFFF) + record(0x41, 0) + "trailing bytes");
  ASSERT_TRUE(readFontMetrics(path, font));
  EXPECT_EQ(font.glyphs.size(), 2u);  // the record and the cut-off trailing bytes
  // The record for 0x41 is at 0, but the middle of so large a count reads as zero and turns the
  // search away.
  EXPECT_EQ(findGlyphPosition(font.table(), 0x41), kNoGlyphPosition);
}

TEST(ReadFontMetricsTest, Refusals) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    std::string err;
  };
  const std::string shown = (dir.dir() / "font.bin").string();
  const Case cases[] = {
      {"empty", "", "Error: Could not recognize " + shown + " as a font metrics file.\n"},
      {"other seed's magic", header(0x12345678, 0, 0),
       "Error: Could not recognize " + shown + " as a font metrics file.\n"},
      {"revision 1", header(kFontMetricsMagic, 1, 0),
       "Error: An unsupported revision of the metrics file has been specified: " + shown + "\n"},
  };
  for (const Case& c : cases) {
    FontMetrics font;
    // A marker glyph: a refused read must leave the caller's records as they were.
    font.glyphs = records({7});
    const auto path = dir.write("font.bin", c.bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(readFontMetrics(path, font)) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err) << c.what;
    ASSERT_EQ(font.glyphs.size(), 1u) << c.what;
    EXPECT_EQ(font.glyphs[0].codePoint, 7u) << c.what;
  }
  FontMetrics missing;
  ::testing::internal::CaptureStderr();
  // A file that cannot be opened fails silently, unlike one with unfit contents.
  EXPECT_FALSE(readFontMetrics(dir.dir() / "none.bin", missing));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The three leading words are enough; the 20 reserved bytes may be absent.
TEST(ReadFontMetricsTest, TwelveByteFileIsAnEmptyTable) {
  TempDir dir;
  FontMetrics font;
  ASSERT_TRUE(
      readFontMetrics(dir.write("font.bin", le32(kFontMetricsMagic) + le32(0) + le32(0)), font));
  EXPECT_TRUE(font.glyphs.empty());
  EXPECT_EQ(findGlyphPosition(font.table(), 0x20), kNoGlyphPosition);
}

}  // namespace
}  // namespace korvane
