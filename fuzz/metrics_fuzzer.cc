// Random font metrics files with random texts through readFontMetrics and the indexed pool.
//
// The input chooses a mode byte, a grid of texts and then the metrics file: either raw bytes,
// or a well-formed header (revision and declared count from the input) over records whose
// code points come from the texts or from the input, sorted or not, possibly cut short; now
// and then a table of more than 57,344 glyphs, so that found positions reach the reserved
// codes.
//
// Invariants, beyond running clean under the sanitizers:
// - the reader accepts exactly the files with the magic and revision 0, and holds the
//   declared count and every record the file supplies, byte for byte;
// - every glyph unit in the pool points at a record with the code point it stands for; for
//   texts a sheet can hold (well-formed UTF-8 without NUL) the units are exactly the
//   characters, line breaks and placeholders of the text, and the pool fails exactly when
//   one of its characters has no storable position;
// - on a sorted table the search finds exactly the code points the records hold;
// - a failed pool leaves the pool as it was.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "outputs/binary/font_metrics.h"
#include "outputs/binary/indexed_pool.h"
#include "text/format.h"

using namespace korvane;

namespace {

uint32_t le32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) {
    const uint8_t b = at + k < bytes.size() ? static_cast<uint8_t>(bytes[at + k]) : 0;
    value |= uint32_t{b} << (8 * k);
  }
  return value;
}

void putLe32(std::string& out, uint32_t value) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>(value >> (8 * k)));
}

std::string metricsFile(FuzzedDataProvider& input, uint8_t mode,
                        const std::vector<uint32_t>& textCodePoints) {
  if (mode & 1) return input.ConsumeRemainingBytesAsString();
  const uint32_t revision = (mode & 2) ? input.ConsumeIntegral<uint32_t>() : 0;
  std::vector<uint32_t> codePoints;
  if ((mode & 0xF0) == 0xB0) {
    const uint32_t count = 0xE000 + input.ConsumeIntegralInRange<uint32_t>(0, 0x2100);
    const uint32_t step = input.ConsumeIntegralInRange<uint32_t>(1, 3);
    const uint32_t base = input.ConsumeIntegralInRange<uint32_t>(0, 0x3000);
    for (uint32_t i = 0; i < count; ++i) codePoints.push_back(base + i * step);
  } else {
    const size_t count = input.ConsumeIntegralInRange<size_t>(0, 48);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t pick = input.ConsumeIntegral<uint8_t>();
      codePoints.push_back(pick < 200 && !textCodePoints.empty()
                               ? textCodePoints[pick % textCodePoints.size()]
                               : input.ConsumeIntegral<uint32_t>());
    }
  }
  if (!(mode & 4)) std::sort(codePoints.begin(), codePoints.end());  // cheap on a large table
  uint32_t declared = static_cast<uint32_t>(codePoints.size());
  if ((mode & 0x38) == 0x08) declared += input.ConsumeIntegralInRange<uint32_t>(0, 3);
  if ((mode & 0x38) == 0x10) declared = input.ConsumeIntegral<uint32_t>();

  std::string file;
  file.reserve(32 + 44 * codePoints.size());
  putLe32(file, kFontMetricsMagic);
  putLe32(file, revision);
  putLe32(file, declared);
  file.append(20, static_cast<char>(mode));
  for (uint32_t codePoint : codePoints) {
    putLe32(file, codePoint);
    file.append(40, static_cast<char>(codePoint * 7));
  }
  if (mode & 0x40) file.resize(input.ConsumeIntegralInRange<size_t>(0, file.size()));
  return file;
}

uint32_t codePointAt(const GlyphTable& table, uint64_t position) {
  return position < table.stored ? table.glyphs[position].codePoint : 0;
}

// A glyph position shares the 16-bit units with the placeholder items (0xE000 to 0xE5FF)
// and the codes from 0xFFF0 up; only the rest can stand for a glyph.
bool storablePosition(uint64_t position) {
  return position < 0xE000 || (position > 0xE5FF && position < 0xFFF0);
}

// What one text must encode to, or false when the model does not cover it (a text no sheet
// can hold), with `storable` cleared when a character of it has no storable glyph position.
bool expectedUnits(std::string_view text, const GlyphTable& table, std::vector<uint16_t>& units,
                   bool& storable) {
  // A sheet's cells are well-formed UTF-8 without NUL bytes; other texts only have to
  // encode without harm.
  if (text.find('\0') != std::string_view::npos || !fuzz::isValidUtf8(text)) return false;
  std::vector<FormatSpec> specs;
  // First the placeholders, since a SUB byte of the text takes the next one in text order.
  for (size_t pos = 0; pos < text.size();) {
    FormatSpec spec;
    const size_t next = parsePlaceholder(spec, text, pos);
    if (spec.valid) specs.push_back(spec);
    pos = spec.valid ? next : next + 1;
  }
  size_t substitutes = 0;
  auto substitute = [&]() {
    if (substitutes < specs.size()) {
      const PlaceholderCode code = encodePlaceholder(specs[substitutes]);
      units.insert(units.end(), code.items.begin(), code.items.begin() + code.count);
      units.push_back(0xFFF1);
    }
    ++substitutes;
  };
  for (size_t pos = 0; pos < text.size();) {
    FormatSpec spec;
    const size_t next = parsePlaceholder(spec, text, pos);
    if (spec.valid) {
      substitute();
      pos = next;
      continue;
    }
    pos = next;  // "{{" stands for its second brace
    const auto lead = static_cast<uint8_t>(text[pos]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const uint32_t c = fuzz::decodeUtf8(text.substr(pos, length))[0];
    pos += length;
    if (c == '\r' || c == '\n') {
      units.push_back(0xFFF0);
    } else if (c == 0x1A) {
      substitute();
    } else {
      const uint64_t position = findGlyphPosition(table, c);
      if (position == kNoGlyphPosition || !storablePosition(position)) {
        storable = false;
      } else {
        fuzz::check(codePointAt(table, position) == c,
                    "a found glyph position holds another code point");
        units.push_back(static_cast<uint16_t>(position));
      }
    }
  }
  units.push_back(0xFFFF);
  return true;
}

void checkReader(const FontMetrics& font, std::string_view file) {
  const GlyphTable table = font.table();
  const uint32_t declared = le32(file, 8);
  fuzz::check(table.count == declared, "the table does not hold the declared count");
  const uint64_t supplied = file.size() > 32 ? (file.size() - 32 + 43) / 44 : 0;
  fuzz::check(table.stored == std::min<uint64_t>(declared, supplied),
              "the table does not hold every record the file supplies");
  for (uint64_t i = 0; i < table.stored; ++i) {
    const size_t at = static_cast<size_t>(32 + 44 * i);
    // The record as the file holds it, zero where the file ends.
    std::array<uint8_t, 44> record{};
    std::memcpy(record.data(), file.data() + at, std::min<size_t>(44, file.size() - at));
    const GlyphMetrics& glyph = table.glyphs[i];
    fuzz::check(glyph.codePoint == le32(file, at) &&
                    std::memcmp(glyph.metrics.data(), record.data() + 4, 40) == 0,
                "a record differs from the file's");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint8_t mode = input.ConsumeIntegral<uint8_t>();
  const size_t languageCount = input.ConsumeIntegralInRange<size_t>(1, 3);
  const size_t identifierCount = input.ConsumeIntegralInRange<size_t>(0, 4);
  std::vector<std::string> cells(languageCount * identifierCount);
  std::vector<uint32_t> textCodePoints;
  for (std::string& cell : cells) {
    cell = input.ConsumeRandomLengthString(48);
    if (fuzz::isValidUtf8(cell)) {
      for (uint32_t c : fuzz::decodeUtf8(cell)) textCodePoints.push_back(c);
    }
  }
  const std::string file = metricsFile(input, mode, textCodePoints);
  const std::filesystem::path path = fuzz::scratchDirectory() / "font.metrics";
  fuzz::writeFileOrDie(path, file);

  FontMetrics font;
  const bool read = readFontMetrics(path, font);
  // A new font's header is zero, so bytes the file lacks read as zero.
  fuzz::check(
      read == (file.size() >= 4 && le32(file, 0) == kFontMetricsMagic && le32(file, 4) == 0),
      "the reader's verdict does not follow the magic and the revision");
  if (!read) return 0;
  checkReader(font, file);
  const GlyphTable table = font.table();

  if (table.stored == table.count &&
      std::is_sorted(
          font.glyphs.begin(), font.glyphs.end(),
          [](const GlyphMetrics& a, const GlyphMetrics& b) { return a.codePoint < b.codePoint; })) {
    for (uint32_t c : textCodePoints) {
      const bool present = std::binary_search(
          font.glyphs.begin(), font.glyphs.end(), GlyphMetrics{c, {}},
          [](const GlyphMetrics& a, const GlyphMetrics& b) { return a.codePoint < b.codePoint; });
      const uint64_t position = findGlyphPosition(table, c);
      fuzz::check(present == (position != kNoGlyphPosition),
                  "the search over a sorted table misses or invents a code point");
      if (present) fuzz::check(codePointAt(table, position) == c, "found the wrong record");
    }
  }

  // The texts as a sheet's cells, record by record (the header and each identifier's row),
  // which the tables read at their identifier's row and their language's column.
  const auto rows = static_cast<int32_t>(identifierCount + 1);
  const auto columns = static_cast<int32_t>(languageCount + 1);
  std::string sheetText;
  std::vector<CsvTable::CellSpan> spans;
  auto addCell = [&](std::string_view cell) {
    spans.push_back({static_cast<uint32_t>(sheetText.size()), static_cast<uint32_t>(cell.size())});
    sheetText.append(cell);
  };
  for (int32_t c = 0; c < columns; ++c) addCell(c == 0 ? "id" : "l");
  for (size_t i = 0; i < identifierCount; ++i) {
    addCell("i");
    for (size_t l = 0; l < languageCount; ++l) addCell(cells[l * identifierCount + i]);
  }
  std::unique_ptr<CsvTable::Record[]> records(new CsvTable::Record[static_cast<size_t>(rows)]);
  for (int32_t r = 0; r < rows; ++r) {
    records[r] = {static_cast<uint32_t>(r * columns), static_cast<uint32_t>(columns)};
  }
  CsvTable sheet;
  sheet.setDecodedCells(std::move(sheetText), std::move(spans), std::move(records), rows, columns);
  NameTables tables;
  tables.sheet = &sheet;
  for (size_t l = 0; l < languageCount; ++l) {
    tables.languages.push_back({"l", static_cast<uint32_t>(l), static_cast<int32_t>(l + 1)});
  }
  for (size_t i = 0; i < identifierCount; ++i) {
    tables.identifiers.push_back({"i", static_cast<uint32_t>(i), static_cast<int32_t>(i + 1)});
    tables.rows.push_back(sheet.rowPlace(static_cast<int32_t>(i + 1)));
  }

  std::vector<std::vector<uint16_t>> expected(cells.size());
  std::vector<bool> modelled(cells.size());
  bool allModelled = true;
  bool storable = true;
  for (size_t l = 0; l < languageCount; ++l) {
    for (size_t i = 0; i < identifierCount; ++i) {
      const size_t k = l * identifierCount + i;
      if (l != 0 && cells[k].empty()) continue;  // shares the first language's text
      modelled[k] = expectedUnits(cells[k], table, expected[k], storable);
      allModelled = allModelled && modelled[k];
    }
  }

  MessagePool pool;
  PoolOffsets offsets(static_cast<size_t>(tables.textCount()));
  const bool built = buildIndexedPool(tables, table, nullptr, {}, pool, offsets);
  if (allModelled) {
    fuzz::check(built == storable, "the pool's verdict does not follow the glyph table");
  }
  if (!built) {
    fuzz::check(pool.units.empty() && pool.size == 0 && !pool.indexed,
                "a failed pool changed the pool");
    return 0;
  }
  // The pool's pieces joined, as the file holds them.
  std::vector<uint8_t> bytes;
  for (const PoolBytes& piece : pool.units) bytes.insert(bytes.end(), piece.begin(), piece.end());
  fuzz::check(pool.indexed && bytes.size() % 2 == 0 && pool.size == bytes.size(),
              "an indexed pool of odd size, or not of its stated size");
  auto unitAt = [&bytes](uint64_t offset) {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  };
  for (size_t l = 0; l < languageCount; ++l) {
    for (size_t i = 0; i < identifierCount; ++i) {
      const size_t k = l * identifierCount + i;
      const uint64_t offset = offsets[i * languageCount + l];
      if (l != 0 && cells[k].empty()) {
        fuzz::check(offset == offsets[i * languageCount], "an empty text is not shared");
        continue;
      }
      fuzz::check(offset % 2 == 0 && offset < bytes.size(), "a text's offset is off the pool");
      // The application reads the units without the texts: placeholder items come in runs
      // of at most six that a placeholder code ends, and no other reserved code occurs.
      std::vector<uint16_t> units;
      size_t items = 0;
      for (uint64_t at = offset;; at += 2) {
        fuzz::check(at + 1 < bytes.size(), "a text runs off the end of the pool");
        const uint16_t unit = unitAt(at);
        units.push_back(unit);
        const bool item = unit >= 0xE000 && unit <= 0xE5FF;
        fuzz::check(items == 0 || item || unit == 0xFFF1,
                    "placeholder items are not ended by a placeholder code");
        items = item ? items + 1 : 0;
        fuzz::check(items <= 6, "a placeholder has more than six items");
        if (unit == 0xFFFF) break;
        fuzz::check(unit < 0xFFF2, "a reserved code that means nothing");
        if (item || unit >= 0xFFF0) continue;
        fuzz::check(
            unit < table.count && findGlyphPosition(table, codePointAt(table, unit)) == unit,
            "a glyph unit points at a record the search would not find");
      }
      if (modelled[k]) {
        fuzz::check(units == expected[k], "a text's units differ from its characters", cells[k]);
      }
    }
  }
  return 0;
}
