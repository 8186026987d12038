#pragma once
// A binary message file written back as a message sheet in the tool's own input form, so
// that converting the sheet again gives the same file.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "inspect/hash_names.h"
#include "korvane/message_file.h"
#include "outputs/binary/font_metrics.h"

namespace korvane {

// What the sheet shows in place of hashes and glyph codes; any of them may be absent.
struct SheetSources {
  const HashNames* identifiers = nullptr;  // names of identifier hashes
  const HashNames* languages = nullptr;    // names of language hashes
  const GlyphTable* font = nullptr;        // an indexed file's glyphs shown as characters
};

// The character of `glyph` in `font` that the tool would encode as that same glyph; false
// when the font has none (no such glyph, or a code point the sheet cannot carry as one).
bool glyphCharacter(const GlyphTable& font, uint16_t glyph, uint32_t& codePoint);

// The first glyph of the file's indexed texts that glyphCharacter cannot show; false when
// there is none.
bool findUnshownGlyph(const MessageFile& file, const GlyphTable& font, uint16_t& glyph);

// Appends the shortest placeholder whose format the tool encodes as `items`.
void appendPlaceholderText(std::string& out, IndexedUnits items);

// Writes the file's content as a sheet: a header row ("id" and the languages), one record
// per identifier, fields quoted where they must be, records ended by CR LF. The sheet goes
// to `emit` in blocks. With a font, every glyph must have a character (findUnshownGlyph).
void writeSheet(const MessageFile& file, const SheetSources& sources,
                const std::function<void(std::string_view)>& emit);

}  // namespace korvane
