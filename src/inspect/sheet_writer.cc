// The sheet holds exactly what the tool needs to write the same file again: identifiers in
// the file's order (the tool sorts them by hash anyway), languages in column order, and an
// empty cell wherever a later language shares the first language's text, which is how the
// tool stored an empty cell. Indexed texts are written so that the tool encodes them into
// the same units: a "{" glyph doubled, each line break as LF, each placeholder in its
// shortest form.

#include "inspect/sheet_writer.h"

#include <cstdio>

#include "text/decode.h"

namespace korvane {

namespace {

// Blocks of this size go to the output, so a large sheet is never held whole.
constexpr size_t kBlockSize = 1 << 16;

// The tool drops a SUB that no placeholder claims, so it stands for a text that is stored
// but shows nothing.
constexpr char kSubstitute = 0x1A;

void appendHash(std::string& out, uint32_t hash) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hash));
  out.append(text, 10);
}

// A field is quoted when it holds a separator, a quote or a line end; quotes are doubled.
void appendField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void appendName(std::string& out, const HashNames* names, uint32_t hash) {
  const std::string* name = names != nullptr ? names->find(hash) : nullptr;
  if (name != nullptr) {
    appendField(out, *name);
  } else {
    appendHash(out, hash);
  }
}

// A fill byte that leads a UTF-8 character is followed by continuation bytes, which the
// placeholder grammar skips, so that the sheet stays well-formed UTF-8.
void appendFill(std::string& out, uint8_t fill) {
  out.push_back(static_cast<char>(fill));
  const Utf8LeadRule rule = utf8LeadRule(fill);
  for (uint8_t i = 0; i < rule.continuations; ++i) {
    out.push_back(static_cast<char>(i == 0 ? rule.low : 0x80));
  }
}

void appendNumber(std::string& out, unsigned value) { out += std::to_string(value); }

void appendUnits(std::string& out, IndexedUnits text) {
  char unit[6];
  for (size_t i = 0; i < text.size(); ++i) {
    std::snprintf(unit, sizeof unit, i == 0 ? "%04X" : " %04X", static_cast<unsigned>(text[i]));
    out += unit;
  }
}

void appendIndexedText(std::string& out, IndexedUnits text, const GlyphTable& font) {
  IndexedTextReader reader(text);
  IndexedToken token;
  while (reader.next(token)) {
    switch (token.kind) {
      case IndexedTokenKind::LineBreak:
        out.push_back('\n');
        break;
      case IndexedTokenKind::Placeholder:
        appendPlaceholderText(out, token.items);
        break;
      case IndexedTokenKind::Glyph: {
        uint32_t codePoint = 0;
        if (!glyphCharacter(font, token.glyph, codePoint)) break;  // ruled out beforehand
        // A lone "{" could start a placeholder; "{{" is the one that cannot.
        if (codePoint == '{') out.push_back('{');
        appendUtf8(out, codePoint);
        break;
      }
    }
  }
}

bool isShared(const MessageFile& file, uint32_t identifier, uint32_t language) {
  return language != 0 && file.textOffset(identifier, language) == file.textOffset(identifier, 0);
}

}  // namespace

bool glyphCharacter(const GlyphTable& font, uint16_t glyph, uint32_t& codePoint) {
  if (glyph >= font.count) return false;
  const uint32_t c = glyph < font.stored ? font.glyphs[glyph].codePoint : 0;
  // The tool reads CR and LF as line breaks and SUB as a placeholder, never as glyphs; 0
  // ends a text; surrogates and values past U+10FFFF are no characters a sheet can hold.
  if (c == 0 || c == '\r' || c == '\n' || c == static_cast<uint32_t>(kSubstitute)) return false;
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
  codePoint = c;
  return true;
}

bool findUnshownGlyph(const MessageFile& file, const GlyphTable& font, uint16_t& glyph) {
  for (uint32_t i = 0; i < file.identifierCount(); ++i) {
    for (uint32_t l = 0; l < file.languageCount(); ++l) {
      if (isShared(file, i, l)) continue;
      IndexedTextReader reader(file.indexedText(i, l));
      IndexedToken token;
      uint32_t codePoint = 0;
      while (reader.next(token)) {
        if (token.kind == IndexedTokenKind::Glyph &&
            !glyphCharacter(font, token.glyph, codePoint)) {
          glyph = token.glyph;
          return true;
        }
      }
    }
  }
  return false;
}

void appendPlaceholderText(std::string& out, IndexedUnits items) {
  // The last item of each kind holds, as it would when the items are read in order.
  bool present[6] = {};
  uint8_t value[6] = {};
  for (uint16_t unit : items) {
    const unsigned kind = static_cast<unsigned>(unit - indexed::kFirstItem) >> 8;
    if (unit < indexed::kFirstItem || kind > 5) continue;
    present[kind] = true;
    value[kind] = static_cast<uint8_t>(unit & 0xFF);
  }
  enum { kArgIndex, kWidth, kPrecision, kFill, kHexDigits, kFlags };
  out.push_back('{');
  if (present[kArgIndex]) appendNumber(out, value[kArgIndex]);
  const uint8_t flags = present[kFlags] ? value[kFlags] : 0;
  if ((flags & 1) != 0) out.push_back('+');
  if ((flags & 2) != 0) out.push_back(',');
  if ((flags & 4) != 0) out.push_back('~');
  if (present[kFill]) {
    out.push_back('f');
    appendFill(out, value[kFill]);
  }
  if (present[kWidth]) {
    // Only the low byte of the width is stored: 1 to 128 right-aligned, 129 to 255 the
    // left-aligned widths, and 0 a width of 256, the shortest that is not "no width".
    const unsigned width = value[kWidth];
    if (width == 0) {
      out += ">256";
    } else if (width <= 128) {
      out.push_back('>');
      appendNumber(out, width);
    } else {
      out.push_back('<');
      appendNumber(out, 256 - width);
    }
  }
  if (present[kPrecision]) {
    out.push_back('.');
    appendNumber(out, value[kPrecision]);
  }
  const unsigned hexMode = flags >> 3;
  if (hexMode != 0 || present[kHexDigits]) {
    out.push_back(hexMode == 2 ? 'x' : 'X');
    // Digits 0 are stored only for a count of 256 or a multiple of it.
    if (present[kHexDigits]) appendNumber(out, value[kHexDigits] != 0 ? value[kHexDigits] : 256);
  }
  out.push_back('}');
}

void writeSheet(const MessageFile& file, const SheetSources& sources,
                const std::function<void(std::string_view)>& emit) {
  std::string out;
  out.reserve(kBlockSize + 4096);
  std::string text;
  auto flushIfFull = [&out, &emit] {
    if (out.size() < kBlockSize) return;
    emit(out);
    out.clear();
  };

  out += "id";
  for (uint32_t l = 0; l < file.languageCount(); ++l) {
    out.push_back(',');
    appendName(out, sources.languages, file.languageHash(l));
  }
  out += "\r\n";

  for (uint32_t i = 0; i < file.identifierCount(); ++i) {
    appendName(out, sources.identifiers, file.identifierHash(i));
    for (uint32_t l = 0; l < file.languageCount(); ++l) {
      out.push_back(',');
      if (isShared(file, i, l)) continue;
      if (!file.indexed()) {
        appendField(out, file.text(i, l));
        continue;
      }
      text.clear();
      const IndexedUnits units = file.indexedText(i, l);
      if (sources.font != nullptr) {
        appendIndexedText(text, units, *sources.font);
        // A later language's text of its own that shows nothing still needs a cell that is
        // not empty, or the tool would share the first language's text instead.
        if (text.empty() && l != 0) text.push_back(kSubstitute);
      } else {
        appendUnits(text, units);
      }
      appendField(out, text);
    }
    out += "\r\n";
    flushIfFull();
  }
  if (!out.empty()) emit(out);
}

}  // namespace korvane
