#include "outputs/binary/font_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outputs/binary/binary_generator.h"
#include "common/temp_dir.h"

namespace korvane {
namespace {

using testing_files::TempDir;

std::vector<GlyphMetrics> records(const std::vector<uint32_t>& codePoints) {
  std::vector<GlyphMetrics> result;
  for (uint32_t c : codePoints) result.push_back({c, {}});
  return result;
}

GlyphTable tableOf(const std::vector<GlyphMetrics>& glyphs, uint64_t count) {
  return {glyphs.data(), glyphs.size(), count};
}

TEST(FindGlyphTest, SmallTables) {
  struct Case {
    const char* what;
    std::vector<uint32_t> codePoints;
    uint64_t count;  // declared; positions past the records read as code point 0
    uint32_t codePoint;
    uint16_t glyph;
  };
  const Case cases[] = {
      {"ascending: space", {0x20, 0x41, 0x3042}, 3, 0x20, 0},
      {"ascending: A", {0x20, 0x41, 0x3042}, 3, 0x41, 1},
      {"ascending: hiragana a", {0x20, 0x41, 0x3042}, 3, 0x3042, 2},
      {"ascending: absent", {0x20, 0x41, 0x3042}, 3, 0x42, NotFound},
      {"ascending: above all", {0x20, 0x41, 0x3042}, 3, 0x10FFFF, NotFound},
      {"descending: the middle is met", {0x3042, 0x41, 0x20}, 3, 0x41, 1},
      {"descending: the first is missed", {0x3042, 0x41, 0x20}, 3, 0x3042, NotFound},
      {"descending: the last is missed", {0x3042, 0x41, 0x20}, 3, 0x20, NotFound},
      {"empty table", {}, 0, 0x41, NotFound},
      {"empty table, code point 0", {}, 0, 0, NotFound},
      {"count 3, two records: A still found", {0x20, 0x41}, 3, 0x41, 1},
      {"count 3, two records: the zero record breaks the order", {0x20, 0x41}, 3, 0, NotFound},
      {"count 10, two records: the zeros hide A", {0x20, 0x41}, 10, 0x41, NotFound},
  };
  for (const Case& c : cases) {
    const std::vector<GlyphMetrics> glyphs = records(c.codePoints);
    EXPECT_EQ(findGlyph(tableOf(glyphs, c.count), c.codePoint), c.glyph) << c.what;
  }
}

TEST(FindGlyphTest, FullPositionsBeyondSixteenBits) {
  std::vector<uint32_t> codePoints(70001);
  for (uint32_t i = 0; i < codePoints.size(); ++i) codePoints[i] = 0x100 + i;
  const std::vector<GlyphMetrics> glyphs = records(codePoints);
  const GlyphTable table = tableOf(glyphs, glyphs.size());
  struct Case {
    uint32_t position;
    bool storable;
    uint16_t glyph;
  };
  const Case cases[] = {
      {0, true, 0},
      {0xDFFF, true, 0xDFFF},
      {0xE000, false, 0xE000},
      {0xE5FF, false, 0xE5FF},
      {0xE600, true, 0xE600},
      {0xFFEF, true, 0xFFEF},
      {0xFFF0, false, 0xFFF0},
      {0xFFFD, false, 0xFFFD},
      {0xFFFE, false, NotFound},
      {0xFFFF, false, NotFound},
      {70000, false, NotFound},
  };
  for (const Case& c : cases) {
    const uint64_t position = findGlyphPosition(table, 0x100 + c.position);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(isStorableGlyphPosition(position), c.storable) << c.position;
    EXPECT_EQ(findGlyph(table, 0x100 + c.position), c.glyph) << c.position;
  }
  EXPECT_EQ(findGlyphPosition(table, 0x41), kNoGlyphPosition);
}

std::string le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

std::string header(uint32_t magic, uint32_t revision, uint32_t count) {
  std::string h = le32(magic) + le32(revision) + le32(count);
  for (int i = 0; i < 20; ++i) h.push_back(static_cast<char>(0xA0 + i));
  return h;
}

std::string record(uint32_t codePoint, char fill) {
  return le32(codePoint) + std::string(40, fill);
}

TEST(ReadFontMetricsTest, RecordsAndDeclaredCount) {
  TempDir dir;
  BinaryGenerator generator;
  // Four declared, two present and a third cut off after its code point; extra bytes of
  // the cut record stay zero.
  const auto path = dir.write("font.bin", header(kFontMetricsMagic, 0, 4) + record(0x20, 'a') +
                                              record(0x41, 'b') + le32(0x3042) + "xy");
  ASSERT_TRUE(generator.readFontMetrics(path));
  EXPECT_EQ(generator.metricsHeader.glyphCount, 4u);
  EXPECT_EQ(generator.metricsHeader.reserved[0], 0xA0);
  EXPECT_EQ(generator.metricsHeader.reserved[19], 0xB3);
  ASSERT_EQ(generator.glyphs.size(), 3u);
  EXPECT_EQ(generator.glyphs[1].codePoint, 0x41u);
  EXPECT_EQ(generator.glyphs[1].metrics[39], 'b');
  EXPECT_EQ(generator.glyphs[2].codePoint, 0x3042u);
  EXPECT_EQ(generator.glyphs[2].metrics[0], 'x');
  EXPECT_EQ(generator.glyphs[2].metrics[2], 0);
  const GlyphTable table = generator.glyphTable();
  EXPECT_EQ(table.count, 4u);
  EXPECT_EQ(findGlyph(table, 0x41), 1);
  EXPECT_EQ(findGlyph(table, 0x3042), 2);
}

TEST(ReadFontMetricsTest, HugeDeclaredCountCostsNothing) {
  TempDir dir;
  BinaryGenerator generator;
  const auto path = dir.write(
      "font.bin", header(kFontMetricsMagic, 0, 0xFFFFFFFF) + record(0x41, 0) + "trailing bytes");
  ASSERT_TRUE(generator.readFontMetrics(path));
  EXPECT_EQ(generator.glyphs.size(), 2u);  // the record and the cut-off trailing bytes
  EXPECT_EQ(findGlyph(generator.glyphTable(), 0x41), NotFound);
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
    BinaryGenerator generator;
    generator.glyphs = records({7});
    const auto path = dir.write("font.bin", c.bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(generator.readFontMetrics(path)) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err) << c.what;
    ASSERT_EQ(generator.glyphs.size(), 1u) << c.what;
    EXPECT_EQ(generator.glyphs[0].codePoint, 7u) << c.what;
  }
  BinaryGenerator missing;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(missing.readFontMetrics(dir.dir() / "none.bin"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(ReadFontMetricsTest, TwelveByteFileIsAnEmptyTable) {
  TempDir dir;
  BinaryGenerator generator;
  ASSERT_TRUE(generator.readFontMetrics(
      dir.write("font.bin", le32(kFontMetricsMagic) + le32(0) + le32(0))));
  EXPECT_TRUE(generator.glyphs.empty());
  EXPECT_EQ(findGlyph(generator.glyphTable(), 0x20), NotFound);
}

}  // namespace
}  // namespace korvane
