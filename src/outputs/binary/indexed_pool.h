#pragma once
// The indexed message pool: every text as glyph codes of the font, its line breaks and
// placeholders as reserved codes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "outputs/binary/font_metrics.h"
#include "outputs/binary/message_pool.h"
#include "outputs/binary/name_tables.h"
#include "sheet/csv_table.h"
#include "text/format.h"

namespace korvane {

constexpr uint16_t kIndexedEndOfText = 0xFFFF;
constexpr uint16_t kIndexedPlaceholder = 0xFFF1;
constexpr uint16_t kIndexedLineBreak = 0xFFF0;

// The format items of one placeholder, in the order the application reads them.
struct PlaceholderCode {
  std::array<uint16_t, 6> items{};
  size_t count = 0;
};

// The items (0xE000 to 0xE5FF) that precede a placeholder's code for `spec`.
PlaceholderCode encodePlaceholder(const FormatSpec& spec);

// Lays the texts out as glyph codes of `glyphs` into `pool` and sets their entries of
// `offsets` (sized to the tables' texts); false
// after printing every character it cannot store, each placed in `sheet` (shown as
// `sheetName`) when it is given.
bool buildIndexedPool(const NameTables& tables, const GlyphTable& glyphs, const CsvTable* sheet,
                      const std::string& sheetName, MessagePool& pool, PoolOffsets& offsets);

}  // namespace korvane
