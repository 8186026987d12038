#pragma once
// The font metrics file: the characters of the application's font, in glyph order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

constexpr uint32_t kFontMetricsMagic = 0x3BA5E2D0;  // hashName("FontMetrics", fixed seed)
constexpr uint16_t NotFound = 0xFFFE;
// findGlyphPosition's answer for a character no record holds.
constexpr uint64_t kNoGlyphPosition = UINT64_MAX;

constexpr size_t kFontMetricsHeaderSize = 32;
constexpr size_t kGlyphRecordSize = 44;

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

// The glyph table as the indexed pool searches it: `count` positions, of which the first
// `stored` are records and the rest read as code point 0.
struct GlyphTable {
  const GlyphMetrics* glyphs = nullptr;
  uint64_t stored = 0;
  uint64_t count = 0;
};

// The position of the record of `codePoint` by binary search over ascending code points, or
// kNoGlyphPosition when no record is met.
uint64_t findGlyphPosition(const GlyphTable& table, uint32_t codePoint);

// The glyph index of `codePoint` as a 16-bit index, or NotFound (also for positions from
// NotFound on, which no 16-bit index other than NotFound's own value could name).
uint16_t findGlyph(const GlyphTable& table, uint32_t codePoint);

// True when a found position can be stored as a glyph code: below 0x10000 and clear of the
// reserved codes 0xE000 to 0xE5FF and 0xFFF0 and above.
bool isStorableGlyphPosition(uint64_t position);

}  // namespace korvane
