#pragma once
// The font metrics file: the characters of the application's font, in glyph order.

#include <array>
#include <cstdint>
#include <vector>

namespace korvane {

constexpr uint32_t kFontMetricsMagic = 0x3BA5E2D0;  // hashName("FontMetrics", fixed seed)
constexpr uint16_t NotFound = 0xFFFE;

// The first 32 bytes of the file.
struct FontMetricsHeader {
  uint32_t magic = 0;
  uint32_t revision = 0;
  uint32_t glyphCount = 0;
  std::array<uint8_t, 20> reserved{};
};

// One glyph record of 44 bytes; only the code point is interpreted.
struct GlyphMetrics {
  uint32_t codePoint = 0;
  std::array<uint8_t, 40> metrics{};
};

// The glyph table as the indexed pool searches it.
struct GlyphTable {
  const GlyphMetrics* glyphs = nullptr;
  uint64_t count = 0;
};

// The position of the record of `codePoint` by binary search over ascending code points, or
// UINT64_MAX when no record is met.
uint64_t findGlyphPosition(const GlyphTable& table, uint32_t codePoint);

// The glyph index of `codePoint` as the file stores it, or NotFound.
uint16_t findGlyph(const GlyphTable& table, uint32_t codePoint);

}  // namespace korvane
