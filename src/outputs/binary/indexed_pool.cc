// The indexed message pool: every character as the index of its glyph in the application's
// font, line breaks and placeholders as reserved codes, each text ended by 0xFFFF.
//
// The pool is built side by side in pieces of texts, in one pass over them. A text takes
// at most one unit per byte (a placeholder's items and code are fewer than its bytes) and
// its end code, so the texts' sizes alone give each piece room enough: each thread encodes
// its pieces into one room of its own, used again for each, and every piece is then kept
// in memory of its exact size, so that no memory is taken, and touched, for room a piece
// does not use, and the pieces need no moving together. The characters that cannot be
// stored are noted per piece and reported piece by piece, so in the order one pass would
// print them, and then the step fails. Otherwise a running sum of the pieces' lengths fixes
// the offsets. What a character becomes is looked up once per run for every code point
// below U+10000, so encoding a character is a table read; the texts of a UTF-8 sheet are
// well-formed already, so the decoder only steps over their sequences, handing any
// ill-formed byte to the strict decoder.

#include "outputs/binary/indexed_pool.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "checks/sheet_checks.h"
#include "console/messages.h"
#include "outputs/binary/text_pieces.h"
#include "readers/csv/sheet_locator.h"
#include "tasks/ranges.h"
#include "text/decode.h"

namespace korvane {

namespace {

// A character that could not be stored, where it stands.
struct Unstorable {
  int message;  // the message that reports it
  uint32_t character;
  CellIndex cell;
  size_t identifier;  // its entry in the identifier table
};

constexpr char kSubstitute = 0x1A;  // stands for the next queued placeholder

// Pieces of this many texts are encoded side by side.
constexpr size_t kPieceTexts = size_t{1} << 12;
// Pools of this many units or more look characters up in a table made for the run.
constexpr uint64_t kTableFrom = uint64_t{1} << 16;
// The steps that only visit the texts give a thread this many pieces at least, and the
// encoding this many units of room: a small sheet is encoded on one thread, faster than
// threads could be woken for it.
constexpr size_t kPiecesPerThread = 8;
constexpr uint64_t kUnitsPerThread = uint64_t{1} << 18;

// What a code point becomes besides a storable glyph code (which never takes these values):
// the line break and placeholder codes for CR, LF and SUB, and these.
constexpr uint16_t kAnswerEnd = kIndexedEndOfText;  // U+0000 ends the decoding
constexpr uint16_t kAnswerMissing = NotFound;       // no record: message 32
constexpr uint16_t kAnswerNotStorable = 0xE000;     // a position no unit can name

// True for the units a character is stored as: glyph codes and the line break.
inline bool isStoredAnswer(uint16_t answer) {
  return answer < 0xE000 || static_cast<uint16_t>(answer - 0xE600) <= 0xFFF0 - 0xE600;
}

uint16_t answerFor(const GlyphTable& glyphs, uint32_t c) {
  if (c == 0) return kAnswerEnd;
  if (c == '\r' || c == '\n') return kIndexedLineBreak;
  if (c == static_cast<uint32_t>(kSubstitute)) return kIndexedPlaceholder;
  const uint64_t position = findGlyphPosition(glyphs, c);
  if (position == kNoGlyphPosition) return kAnswerMissing;
  // Positions that collide with the reserved codes, or need more than 16 bits, would make
  // the application draw another glyph or read a code, so they are refused like a missing
  // character rather than cut.
  return isStorableGlyphPosition(position) ? static_cast<uint16_t>(position) : kAnswerNotStorable;
}

// The answers for every code point below U+10000. The records of a well-made file ascend
// strictly and fill the declared count, and then a code point's answer is simply where its
// record is; any other table is searched for every code point, as the search would answer.
std::vector<uint16_t> answerTable(const GlyphTable& glyphs) {
  constexpr size_t kCodePoints = size_t{1} << 16;
  std::vector<uint16_t> answers(kCodePoints, kAnswerMissing);
  bool ascending = glyphs.stored == glyphs.count;
  for (uint64_t k = 1; ascending && k < glyphs.stored; ++k) {
    ascending = glyphs.glyphs[k - 1].codePoint < glyphs.glyphs[k].codePoint;
  }
  if (ascending) {
    for (uint64_t k = 0; k < glyphs.stored && glyphs.glyphs[k].codePoint < kCodePoints; ++k) {
      answers[glyphs.glyphs[k].codePoint] =
          isStorableGlyphPosition(k) ? static_cast<uint16_t>(k) : kAnswerNotStorable;
    }
  } else {
    constexpr size_t kRanges = 16;
    forEachPart(kCodePoints, kRanges, kRanges, [&](size_t, Range range) {
      for (size_t c = range.begin; c < range.end; ++c) {
        answers[c] = answerFor(glyphs, static_cast<uint32_t>(c));
      }
    });
  }
  for (uint32_t c : {0u, uint32_t{'\r'}, uint32_t{'\n'}, static_cast<uint32_t>(kSubstitute)}) {
    answers[c] = answerFor(glyphs, c);
  }
  return answers;
}

// Encodes texts one after the other into the room of `capacity` units at `out`, reusing
// its working buffers so that a text costs no allocation of its own; characters are looked
// up in `answers` (see answerTable) when there is one, else searched for.
class Encoder {
 public:
  Encoder(const GlyphTable& glyphs, const uint16_t* answers, uint8_t* out, uint64_t capacity)
      : glyphs_(glyphs), answers_(answers), out_(out), capacity_(capacity) {}

  // Encodes the text and its end code; notes each character that cannot be stored as
  // standing in `cell` of `identifier`.
  void encode(std::string_view text, const CellIndex& cell, size_t identifier) {
    // A SUB byte stands for the next placeholder of its text, wherever that is, so a text
    // that holds one of its own takes two steps: its placeholders become SUBs, and then
    // every SUB is encoded. Other texts, nearly all of them, take one pass that encodes each
    // placeholder where it stands, which comes to the same units.
    // The pass sets the count only when it succeeds; what it noted of the text is dropped.
    const size_t noted = unstorable.size();
    if (encodeInOnePass(text, cell, identifier)) return;
    unstorable.resize(noted);
    encodeInTwoSteps(text, cell, identifier);
  }

  uint64_t units = 0;                  // encoded so far
  bool overflowed = false;             // more units than the room holds were encoded
  std::vector<Unstorable> unstorable;  // in the order met

 private:
  // The answer for code point `c`.
  uint16_t answer(uint32_t c) const {
    return c < 0x10000 && answers_ != nullptr ? answers_[c] : answerFor(glyphs_, c);
  }

  // One pass over a text without SUB bytes; false, with what it wrote to be dropped, at
  // the first SUB. The units go through a pointer of its own, which the compiler keeps in
  // a register, as stores through the pool's bytes could otherwise alias the count.
  bool encodeInOnePass(std::string_view text, const CellIndex& cell, size_t identifier) {
    uint8_t* to = out_ + 2 * units;
    uint8_t* const limit = out_ + 2 * capacity_;
    bool full = false;
    auto put = [&](uint16_t value) {
      if (to == limit) {
        full = true;
        return;
      }
      to[0] = static_cast<uint8_t>(value);
      to[1] = static_cast<uint8_t>(value >> 8);
      to += 2;
    };
    const auto* const begin = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* p = begin;
    const uint8_t* const end = p + text.size();
    while (p < end) {
      uint32_t c = *p;
      if (c < 0x80) {
        if (c == static_cast<uint8_t>(kSubstitute)) return false;
        if (c == '{') {
          FormatSpec spec;
          const size_t next = parsePlaceholder(spec, text, static_cast<size_t>(p - begin));
          if (spec.valid) {
            const PlaceholderCode code = encodePlaceholder(spec);
            for (size_t k = 0; k < code.count; ++k) put(code.items[k]);
            put(kIndexedPlaceholder);
            p = begin + next;
            continue;
          }
          // "{{" stands for one "{"; any other "{" is itself.
          p += p + 1 < end && p[1] == '{' ? 2 : 1;
        } else {
          ++p;
        }
      } else if (!decodeSequence(p, end, c)) {
        continue;
      }
      const uint16_t a = answer(c);
      if (isStoredAnswer(a)) {
        put(a);
      } else if (a == kAnswerEnd) {
        break;
      } else {
        unstorable.push_back({unstorableMessage(a), c, cell, identifier});
      }
    }
    put(kIndexedEndOfText);
    units = static_cast<uint64_t>(to - out_) / 2;
    overflowed = overflowed || full;
    return true;
  }

  // Decodes the multi-byte sequence at `p` into `c` and steps over it; false when it is
  // ill-formed, having stepped over it as the strict decoder does, up to the byte that
  // breaks it.
  static bool decodeSequence(const uint8_t*& p, const uint8_t* end, uint32_t& c) {
    const int length = wellFormedUtf8Length(p, end);
    if (length == 0) {
      CharacterReader reader;
      reader.data = p;
      reader.size = static_cast<uint64_t>(end - p);
      readCodePoint(reader);
      p += reader.position;
      return false;
    }
    const uint32_t lead = p[0];
    c = length == 2 ? ((lead & 0x1F) << 6) | (p[1] & 0x3F)
        : length == 3
            ? ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)
            : ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    p += length;
    return true;
  }

  static int unstorableMessage(uint16_t answer) {
    return answer == kAnswerMissing ? kMsgUnregisteredCharacter : kMsgGlyphNotStorable;
  }

  // The two steps for a text with SUB bytes of its own (see encode).
  void encodeInTwoSteps(std::string_view text, const CellIndex& cell, size_t identifier) {
    queue_.clear();
    queueHead_ = 0;
    std::string_view decoded = text;
    if (text.find('{') != std::string_view::npos) {
      substitutePlaceholders(text);
      decoded = working_;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(decoded.data());
    const uint8_t* const end = p + decoded.size();
    while (p < end) {
      uint32_t c = *p;
      if (c < 0x80) {
        ++p;
      } else if (!decodeSequence(p, end, c)) {
        continue;
      }
      const uint16_t a = answer(c);
      if (isStoredAnswer(a)) {
        unit(a);
      } else if (a == kIndexedPlaceholder) {
        placeholder();
      } else if (a == kAnswerEnd) {
        break;
      } else {
        unstorable.push_back({unstorableMessage(a), c, cell, identifier});
      }
    }
    unit(kIndexedEndOfText);
  }

  void unit(uint16_t value) {
    if (units == capacity_) {
      overflowed = true;
      return;
    }
    uint8_t* at = out_ + 2 * units;
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    ++units;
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

  const GlyphTable& glyphs_;
  const uint16_t* answers_;
  uint8_t* out_;
  uint64_t capacity_;
  std::string working_;
  std::vector<FormatSpec> queue_;
  size_t queueHead_ = 0;
};

// The characters the report shows one by one in each language before it sums up the rest,
// as the checks show the first findings of a column.
constexpr size_t kUnstorableShownPerLanguage = 3;

// A code point as the messages show it after "U+": at least four hexadecimal digits.
std::string hexCode(uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(c));
  return text;
}

std::string characterText(uint32_t c) {
  std::string text;
  appendUtf8(text, c);
  return text;
}

// The characters a language's texts hold that are not shown one by one: how many, and
// which (each once).
struct LanguageRest {
  size_t count = 0;
  std::set<uint32_t> characters;
};

// The summary line of the characters of one language that were not shown one by one.
void reportLanguageRest(int32_t column, const LanguageRest& rest, const CsvTable& sheet,
                        const std::string& sheetName) {
  const std::string language(sheet.cell(0, column));
  std::string list;
  for (uint32_t c : rest.characters) {
    if (!list.empty()) list += ", ";
    list += characterText(c) + " (U+" + hexCode(c) + ")";
  }
  printError(getMessage(kMsgUnstorableRest, {argString(sheetName), argUInt(rest.count),
                                             argString(language), argString(list)}));
}

// Prints a message for each character the indexed pool could not store; with the sheet at
// hand, each is followed by its place, up to a few in each language (a font that lacks one
// common letter would otherwise print a line for nearly every text), then one line for each
// language's rest and the summary of the unregistered ones.
void reportUnstorable(const std::vector<Unstorable>& found, const NameTables& tables,
                      const CsvTable* sheet, const std::string& sheetName) {
  const size_t cap = sheet != nullptr ? kUnstorableShownPerLanguage : SIZE_MAX;
  std::map<int32_t, size_t> shown;  // by column
  std::map<int32_t, LanguageRest> rest;
  std::vector<size_t> listed;  // the entries of `found` shown one by one
  for (size_t k = 0; k < found.size(); ++k) {
    const int32_t column = found[k].cell.column;
    if (shown[column]++ < cap) {
      listed.push_back(k);
    } else {
      ++rest[column].count;
      rest[column].characters.insert(found[k].character);
    }
  }
  // Placed in one walk over the sheet, and only when the sheet is there to be walked.
  std::vector<SheetPlace> places;
  const bool located = sheet != nullptr;
  if (located) {
    std::vector<CellIndex> cells;
    cells.reserve(listed.size());
    for (size_t k : listed) cells.push_back(found[k].cell);
    sheet->locateCells(cells, places);
  }
  for (size_t n = 0; n < listed.size(); ++n) {
    const Unstorable& u = found[listed[n]];
    printError(
        getMessage(u.message, {argString(characterText(u.character)), argUInt(u.character)}));
    if (!located) continue;
    printError(cellLine(
        sheetName, places[n], sheet->sheetCell(u.cell), sheet->cell(0, u.cell.column),
        messageText(kMsgCharacterInText, {argString(tables.identifiers[u.identifier].name)})));
  }
  for (const auto& [column, languageRest] : rest) {
    reportLanguageRest(column, languageRest, *sheet, sheetName);
  }
  std::map<uint32_t, size_t> missing;  // unregistered characters by code point, and counts
  for (const Unstorable& u : found) {
    if (u.message == kMsgUnregisteredCharacter) ++missing[u.character];
  }
  if (!located || missing.empty()) return;
  std::string list;
  for (const auto& [c, count] : missing) {
    if (!list.empty()) list += ", ";
    list += messageText(kMsgMissingCharacter,
                        {argString(characterText(c)), argUInt(c), argUInt(count)});
  }
  printError(getMessage(kMsgMissingCharacters, {argString(list)}));
}

}  // namespace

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

namespace {

// The pool built in pieces side by side (see the top of this file).
class IndexedPoolBuilder {
 public:
  IndexedPoolBuilder(const NameTables& tables, const GlyphTable& glyphs, PoolOffsets& offsets)
      : tables_(tables),
        glyphs_(glyphs),
        offsets_(offsets),
        cut_(cutIntoPieces(tables, kPieceTexts)),
        pieces_(cut_.count()),
        room_(pieces_, 0),
        start_(pieces_ + 1, 0),
        unstorable_(pieces_),
        overflowed_(pieces_, 0) {}

  bool build(const CsvTable* sheet, const std::string& sheetName, MessagePool& pool) {
    sizeRooms();
    std::vector<PoolBytes> pieces(pieces_);
    encodeAll(pieces);
    // Every unstorable character is reported, in pool order, before the step fails.
    if (reportUnstorable(sheet, sheetName)) return false;
    // A piece that outgrew its room would mean a text of more units than bytes: refused
    // rather than stored wrong.
    for (uint8_t piece : overflowed_) {
      if (piece != 0) return false;
    }
    for (size_t k = 0; k < pieces_; ++k) start_[k + 1] += start_[k];
    if (2 * start_[pieces_] > kMaxPoolSize) return false;
    setOffsets();
    pool.size = 2 * start_[pieces_];
    pool.units = std::move(pieces);
    pool.indexed = true;
    return true;
  }

 private:
  // Calls encode(text, language, identifier) for every stored text of piece k, in pool
  // order.
  template <class Encode>
  void forEachStored(size_t k, const Encode& encode) {
    const size_t languages = tables_.languages.size();
    forEachText<true>(cut_, k, tables_, [&](size_t l, size_t i, std::string_view text) {
      if (sharesFirstLanguage(l, text)) {
        offsets_[i * languages + l] = kSharedText;
      } else {
        encode(text, l, i);
      }
    });
  }

  // A text takes at most one unit per byte and its end code, so each piece is given room
  // for that many units, from the texts' sizes alone.
  void sizeRooms() {
    runTasks(pieces_, threadsForWork(pieces_, kPiecesPerThread), [&](size_t k) {
      uint64_t units = 0;
      forEachText<false>(cut_, k, tables_, [&](size_t l, size_t, std::string_view text) {
        if (!sharesFirstLanguage(l, text)) units += uint64_t{text.size()} + 1;
      });
      room_[k] = units;
    });
    for (size_t k = 0; k < pieces_; ++k) {
      if (room_[k] > largestRoom_) largestRoom_ = room_[k];
      allRooms_ += room_[k];
    }
  }

  void encodeAll(std::vector<PoolBytes>& pieces) {
    // Texts of fewer characters than the table has entries are cheaper to look up one by
    // one.
    const std::vector<uint16_t> answers =
        allRooms_ >= kTableFrom ? answerTable(glyphs_) : std::vector<uint16_t>();
    const uint16_t* const lookup = answers.empty() ? nullptr : answers.data();
    const size_t threads = threadsForWork(allRooms_, kUnitsPerThread);
    std::atomic<size_t> next{0};
    runTasks(threads, threads, [&](size_t) {
      std::unique_ptr<uint8_t[]> room(new uint8_t[static_cast<size_t>(2 * largestRoom_)]);
      for (size_t k; (k = next.fetch_add(1)) < pieces_;) {
        const uint64_t units = encodePiece(k, lookup, room.get());
        pieces[k].resize(static_cast<size_t>(2 * units));
        if (units != 0) std::memcpy(pieces[k].data(), room.get(), pieces[k].size());
      }
    });
  }

  // Encodes piece k into `room`; returns its units.
  uint64_t encodePiece(size_t k, const uint16_t* lookup, uint8_t* room) {
    const std::vector<HashedName>& identifiers = tables_.identifiers;
    const std::vector<HashedName>& languages = tables_.languages;
    Encoder encoder(glyphs_, lookup, room, room_[k]);
    const size_t count = languages.size();
    forEachStored(k, [&](std::string_view text, size_t l, size_t i) {
      // Within the piece, for now (see placeOffsets).
      offsets_[i * count + l] = static_cast<uint32_t>(2 * encoder.units);
      const CellIndex cell{i < identifiers.size() ? identifiers[i].index : 0,
                           l < languages.size() ? languages[l].index : 0};
      encoder.encode(text, cell, i);
    });
    start_[k + 1] = encoder.units;
    overflowed_[k] = encoder.overflowed ? 1 : 0;
    unstorable_[k] = std::move(encoder.unstorable);
    return encoder.units;
  }

  // True when some character could not be stored, after reporting them all.
  bool reportUnstorable(const CsvTable* sheet, const std::string& sheetName) const {
    size_t count = 0;
    for (const std::vector<Unstorable>& found : unstorable_) count += found.size();
    if (count == 0) return false;
    std::vector<Unstorable> all;
    all.reserve(count);
    for (const std::vector<Unstorable>& found : unstorable_) {
      all.insert(all.end(), found.begin(), found.end());
    }
    korvane::reportUnstorable(all, tables_, sheet, sheetName);
    return true;
  }

  void setOffsets() {
    std::vector<uint64_t> bytes(pieces_ + 1);
    for (size_t k = 0; k <= pieces_; ++k) bytes[k] = 2 * start_[k];
    placeOffsets(cut_, tables_.languages.size(), bytes, offsets_);
  }

  const NameTables& tables_;
  const GlyphTable& glyphs_;
  PoolOffsets& offsets_;
  const TextPieces cut_;
  const size_t pieces_;
  std::vector<uint64_t> room_;  // each piece's room
  uint64_t largestRoom_ = 1;
  uint64_t allRooms_ = 0;
  std::vector<uint64_t> start_;  // each piece's first unit, once summed
  std::vector<std::vector<Unstorable>> unstorable_;
  std::vector<uint8_t> overflowed_;
};

}  // namespace

bool buildIndexedPool(const NameTables& tables, const GlyphTable& glyphs, const CsvTable* sheet,
                      const std::string& sheetName, MessagePool& pool, PoolOffsets& offsets) {
  return IndexedPoolBuilder(tables, glyphs, offsets).build(sheet, sheetName, pool);
}

}  // namespace korvane
