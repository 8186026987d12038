// The indexed message pool: every character as the index of its glyph in the application's
// font, line breaks and placeholders as reserved codes, each text ended by 0xFFFF.

#include "binary/indexed_pool.h"

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "binary/binary_generator.h"
#include "text/decode.h"
#include "console/messages.h"
#include "sheet/sheet_locator.h"

namespace korvane {

// A character that could not be stored, where it stands.
struct Unstorable {
  int message;  // the message that reports it
  uint32_t character;
  CellIndex cell;
  size_t identifier;  // its entry in the identifier table
};

namespace {

constexpr char kSubstitute = 0x1A;  // stands for the next queued placeholder

// Encodes texts one after the other into a pool of little-endian 16-bit units, reusing
// its working buffers so that a text costs no allocation of its own.
class IndexedEncoder {
 public:
  IndexedEncoder(const GlyphTable& glyphs, std::vector<uint8_t>& pool)
      : glyphs_(glyphs), pool_(pool) {}

  // Appends the text and its end code; false when a character could not be stored, each
  // such occurrence noted in `unstorable` as standing in `cell` of `identifier`.
  bool encode(std::string_view text, const CellIndex& cell, size_t identifier) {
    cell_ = cell;
    identifier_ = identifier;
    queue_.clear();
    queueHead_ = 0;
    std::string_view decoded = text;
    if (text.find('{') != std::string_view::npos) {
      substitutePlaceholders(text);
      decoded = working_;
    }
    CharacterReader reader;
    reader.data = reinterpret_cast<const uint8_t*>(decoded.data());
    reader.size = decoded.size();
    bool stored = true;
    for (uint32_t c = readCodePoint(reader); c != 0; c = readCodePoint(reader)) {
      if ((c & InvalidCharacter) != 0) continue;
      if (c == '\r' || c == '\n') {
        unit(kIndexedLineBreak);
      } else if (c == static_cast<uint32_t>(kSubstitute)) {
        placeholder();
      } else if (!glyph(c)) {
        stored = false;
      }
    }
    unit(kIndexedEndOfText);
    return stored;
  }

 private:
  void unit(uint16_t value) {
    pool_.push_back(static_cast<uint8_t>(value));
    pool_.push_back(static_cast<uint8_t>(value >> 8));
  }

  // Each recognised placeholder becomes one SUB byte, its format queued in order;
  // "{{" becomes "{", and any other byte (a "{" without its "}" too) stays as it is.
  void substitutePlaceholders(std::string_view text) {
    working_.clear();
    size_t i = 0;
    while (i < text.size()) {
      const size_t brace = text.find('{', i);
      if (brace == std::string_view::npos) {
        working_.append(text.substr(i));
        break;
      }
      working_.append(text.substr(i, brace - i));
      FormatSpec spec;
      const size_t next = parsePlaceholder(spec, text, brace);
      if (spec.valid) {
        queue_.push_back(spec);
        working_.push_back(kSubstitute);
        i = next;
      } else if (brace + 1 < text.size() && text[brace + 1] == '{') {
        working_.push_back('{');
        i = brace + 2;
      } else {
        working_.push_back('{');
        i = brace + 1;
      }
    }
  }

  // A SUB with no placeholder left in the queue stands for nothing and is dropped.
  void placeholder() {
    if (queueHead_ == queue_.size()) return;
    const PlaceholderCode code = encodePlaceholder(queue_[queueHead_++]);
    for (size_t k = 0; k < code.count; ++k) unit(code.items[k]);
    unit(kIndexedPlaceholder);
  }

  // Positions that collide with the reserved codes, or need more than 16 bits, would make
  // the application draw another glyph or read a code, so they are refused like a missing
  // character rather than cut.
  bool glyph(uint32_t c) {
    const uint64_t position = findGlyphPosition(glyphs_, c);
    if (position != kNoGlyphPosition && isStorableGlyphPosition(position)) {
      unit(static_cast<uint16_t>(position));
      return true;
    }
    const int message =
        position == kNoGlyphPosition ? kMsgUnregisteredCharacter : kMsgGlyphNotStorable;
    unstorable.push_back({message, c, cell_, identifier_});
    return false;
  }

 public:
  std::vector<Unstorable> unstorable;

 private:

  const GlyphTable& glyphs_;
  std::vector<uint8_t>& pool_;
  std::string working_;
  std::vector<FormatSpec> queue_;
  size_t queueHead_ = 0;
  CellIndex cell_;
  size_t identifier_ = 0;
};

std::string characterText(uint32_t c) {
  std::string text;
  appendUtf8(text, c);
  return text;
}

}  // namespace

void BinaryGenerator::reportUnstorable(const std::vector<Unstorable>& found) const {
  // Placed in one walk over the sheet, and only when the sheet is there to be walked.
  std::vector<SheetPlace> places;
  const bool located = sheet_ != nullptr;
  if (located) {
    std::vector<CellIndex> cells;
    cells.reserve(found.size());
    for (const Unstorable& u : found) cells.push_back(u.cell);
    sheet_->locateCells(cells, places);
  }
  std::map<uint32_t, size_t> missing;  // unregistered characters by code point, and counts
  for (size_t k = 0; k < found.size(); ++k) {
    const Unstorable& u = found[k];
    printError(getMessage(u.message, {argString(characterText(u.character)), argUInt(u.character)}));
    if (u.message == kMsgUnregisteredCharacter) ++missing[u.character];
    if (!located) continue;
    const std::string reason =
        withCell(messageText(kMsgCharacterInText, {argString(identifiers[u.identifier].name)}),
                 u.cell, sheet_->cell(0, u.cell.column));
    printError(locatedLine(sheetName_, places[k], reason));
  }
  if (!located || missing.empty()) return;
  std::string list;
  for (const auto& [c, count] : missing) {
    if (!list.empty()) list += ", ";
    list += messageText(kMsgMissingCharacter, {argString(characterText(c)), argUInt(c), argUInt(count)});
  }
  printError(getMessage(kMsgMissingCharacters, {argString(list)}));
}

PlaceholderCode encodePlaceholder(const FormatSpec& spec) {
  PlaceholderCode code;
  auto item = [&code](uint16_t kind, uint32_t value) {
    code.items[code.count++] = static_cast<uint16_t>(kind | (value & 0xFF));
  };
  if (spec.argIndex != -1) item(0xE000, static_cast<uint32_t>(spec.argIndex));
  if (spec.width != 0) item(0xE100, static_cast<uint32_t>(spec.width));
  // The fill comes before the precision: the application reads the items in this order.
  if (spec.fill != ' ') item(0xE300, static_cast<uint8_t>(spec.fill));
  if (spec.precision != -1) item(0xE200, static_cast<uint32_t>(spec.precision));
  if (spec.hexDigits != 0) item(0xE400, static_cast<uint32_t>(spec.hexDigits));
  if (spec.showPlus || spec.grouping || spec.keepIndex || spec.hexMode != 0) {
    const uint32_t flags = (spec.showPlus ? 1u : 0u) | (spec.grouping ? 2u : 0u) |
                           (spec.keepIndex ? 4u : 0u) | (static_cast<uint32_t>(spec.hexMode) << 3);
    item(0xE500, flags);
  }
  return code;
}

bool BinaryGenerator::buildIndexedMessagePool() {
  // A character is one unit at most per byte of its text, so this is the pool's size for
  // plain ASCII texts and enough for most others.
  uint64_t estimate = 0;
  for (size_t l = 0; l < texts.size(); ++l) {
    for (const MessageText& text : texts[l]) {
      if (l == 0 || text.size != 0) estimate += 2 * (uint64_t{text.size} + 1);
    }
  }
  std::vector<uint8_t> pool;
  pool.reserve(static_cast<size_t>(estimate < kMaxPoolSize ? estimate : kMaxPoolSize));

  const GlyphTable table = glyphTable();
  IndexedEncoder encoder(table, pool);
  bool stored = true;
  for (size_t l = 0; l < texts.size(); ++l) {
    for (size_t i = 0; i < texts[l].size(); ++i) {
      MessageText& text = texts[l][i];
      if (l != 0 && text.size == 0) {
        text.offset = texts[0][i].offset;
        continue;
      }
      // Every unstorable character is reported before the step fails; a pool beyond 32-bit
      // offsets fails at once, as there is nothing more to tell.
      if (pool.size() > kMaxPoolSize) return false;
      text.offset = static_cast<uint32_t>(pool.size());
      const CellIndex cell{i < identifiers.size() ? identifiers[i].index : 0,
                           l < languages.size() ? languages[l].index : 0};
      if (!encoder.encode(text.text(), cell, i)) stored = false;
    }
  }
  if (!stored) reportUnstorable(encoder.unstorable);
  if (!stored || pool.size() > kMaxPoolSize) return false;
  messagePoolSize = pool.size();
  messagePool = std::move(pool);
  indexed = true;
  return true;
}

}  // namespace korvane
