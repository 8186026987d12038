#pragma once
// The font metrics file: the characters of the application's font, in glyph order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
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

// A font metrics file as read: its header, whose glyphCount is the declared count, which may
// exceed the records the file holds (the missing ones read as code point 0).
struct FontMetrics {
  FontMetricsHeader header{};
  std::vector<GlyphMetrics> glyphs;  // the records the file holds, in file order

  // The glyph table as the indexed pool searches it.
  GlyphTable table() const { return {glyphs.data(), glyphs.size(), header.glyphCount}; }
};

// Reads the font metrics file at `path` into `font`; false when it is not one (after
// printing why, for a file of another kind) or cannot be read (the reason left as the last
// file error). With `report` false nothing is printed (a look ahead at the font, whose
// faults the run reports where it reads it).
bool readFontMetrics(const std::filesystem::path& path, FontMetrics& font, bool report = true);

// True when a found position can be stored as a glyph code: below 0x10000 and clear of the
// reserved codes 0xE000 to 0xE5FF and 0xFFF0 and above.
bool isStorableGlyphPosition(uint64_t position);

}  // namespace korvane
