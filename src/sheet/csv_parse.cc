// The CSV grammar: ',' separates fields, CR LF ends a record, '"' opens a quoted section in
// which ',', CR and LF are ordinary and '""' is one quote; the text ends at its end or at
// its first U+0000. A lone LF is an ordinary character, a lone CR an error.

#include <array>
#include <cstring>

#include "sheet/csv_table.h"

namespace korvane {

namespace {

constexpr uint32_t kQuote = '"';
constexpr uint32_t kComma = ',';
constexpr uint32_t kCr = '\r';
constexpr uint32_t kLf = '\n';

// The bytes that end a run of ordinary text outside quotes and inside them (the text has
// already been cut at its first NUL).
constexpr std::array<bool, 256> makeStops(bool quoted) {
  std::array<bool, 256> stops{};
  stops['"'] = true;
  if (!quoted) {
    stops[','] = true;
    stops['\r'] = true;
  }
  return stops;
}
constexpr std::array<bool, 256> kPlainStops = makeStops(false);
constexpr std::array<bool, 256> kQuotedStops = makeStops(true);

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;
// Non-zero when some byte of the word is zero.
constexpr uint64_t hasZeroByte(uint64_t w) { return (w - kOnes) & ~w & kHigh; }

// Whether [p, end) is well-formed UTF-8: ASCII is passed over a word at a time, every
// multi-byte sequence checked through the lead-byte table.
bool isWellFormedUtf8(const uint8_t* p, const uint8_t* end) {
  while (p != end) {
    if (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, sizeof w);
      if ((w & kHigh) == 0) {
        p += 8;
        continue;
      }
    }
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const int n = wellFormedUtf8Length(p, end);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

}  // namespace

void CsvTable::clear() {
  source_.reset();
  textBase_ = 0;
  text_.clear();
  cells_.clear();
  recordStart_.clear();
  fieldStart_ = 0;
  sliceBegin_ = sliceEnd_ = nullptr;
  fieldCopied_ = false;
  columnCount = 0;
  rowCount = 0;
}

void CsvTable::endField(bool endsRecord) {
  if (rowCount == 0) ++columnCount;
  // A record starts with the first field stored after the previous record ended.
  if (recordStart_.size() == static_cast<size_t>(rowCount)) {
    recordStart_.push_back(static_cast<uint32_t>(cells_.size()));
  }
  if (endsRecord) ++rowCount;
  CellSpan span{0, 0};
  if (fieldCopied_ || sliceBegin_ == nullptr) {
    span = {static_cast<uint32_t>(textBase_ + fieldStart_),
            static_cast<uint32_t>(text_.size() - fieldStart_)};
  } else {
    span = {static_cast<uint32_t>(sliceBegin_ - source_.data()),
            static_cast<uint32_t>(sliceEnd_ - sliceBegin_)};
  }
  cells_.push_back(span);
  fieldStart_ = static_cast<uint32_t>(text_.size());
  sliceBegin_ = sliceEnd_ = nullptr;
  fieldCopied_ = false;
}

bool CsvTable::parse(CharacterReader reader) {
  clear();
  // A reader that stands at or past its end holds the empty text. The byte-run parser
  // works on pointers, so it must never start beyond the data it was given.
  if (reader.position > reader.size) reader.position = reader.size;
  // The table keeps its own copy, since its UTF-8 cells point into the sheet's bytes.
  const uint64_t size = reader.size - reader.position;
  if (!source_.copy(reader.data + reader.position, size)) return false;
  return parseSource(reader.encoding, 0);
}

bool CsvTable::parseSource(TextEncoding encoding, uint64_t position) {
  CharacterReader reader;
  reader.data = source_.data();
  reader.size = source_.size();
  reader.encoding = encoding;
  reader.position = position;
  if (encoding == TextEncoding::Utf8) {
    textBase_ = source_.size();
    return parseUtf8(reader);
  }
  bool parsed = true;
  switch (encoding) {
    case TextEncoding::Utf16BE:
      parsed = parseEncoded<TextEncoding::Utf16BE>(reader);
      break;
    case TextEncoding::Utf16LE:
      parsed = parseEncoded<TextEncoding::Utf16LE>(reader);
      break;
    case TextEncoding::Utf32BE:
      parsed = parseEncoded<TextEncoding::Utf32BE>(reader);
      break;
    case TextEncoding::Utf32LE:
      parsed = parseEncoded<TextEncoding::Utf32LE>(reader);
      break;
    default:
      // An unknown encoding decodes to the end of the text at once.
      endField(true);
      break;
  }
  // Decoded cells all live in text_: the encoded bytes are no longer needed.
  source_.reset();
  return parsed;
}

// The grammar one decoded character at a time, for the UTF-16 and UTF-32 sheets.
template <TextEncoding kEncoding>
bool CsvTable::parseEncoded(CharacterReader reader) {
  reader.encoding = kEncoding;
  textBase_ = 0;
  for (;;) {
    uint32_t c = readCodePoint(reader);
    if (c & InvalidCharacter) return false;
    if (c == kComma) {
      endField(false);
    } else if (c == kCr) {
      if (readCodePoint(reader) != kLf) return false;
      endField(true);
    } else if (c == 0) {
      endField(true);
      return true;
    } else if (c != kQuote) {
      appendUtf8(text_, c);
    } else {
      for (;;) {  // quoted section
        c = readCodePoint(reader);
        if ((c & InvalidCharacter) || c == 0) return false;
        if (c != kQuote) {
          appendUtf8(text_, c);
          continue;
        }
        c = readCodePoint(reader);
        if (c == kQuote) {
          text_.push_back('"');
          continue;
        }
        if (c == kComma) {
          endField(false);
        } else if (c == kCr) {
          if (readCodePoint(reader) != kLf) return false;
          endField(true);
        } else if (c == 0) {
          endField(true);
          return true;
        } else {
          return false;
        }
        break;
      }
    }
  }
}

// The same grammar over UTF-8 bytes. The text up to its first NUL is validated once, in a
// pass of its own; the structure scan that follows then only looks for the ASCII bytes
// that end a run, since no byte of a multi-byte sequence is ASCII, and passes over whole
// words of text, Japanese as well as English, at a time. A well-formed sequence is its own
// UTF-8 form, so a field is kept as a slice of the sheet's bytes; only a field that the
// grammar does not leave contiguous (text before a quote, a doubled quote) is gathered in
// text_.
bool CsvTable::parseUtf8(CharacterReader reader) {
  const uint8_t* p = reader.data + reader.position;
  const uint8_t* end = reader.data + reader.size;
  if (const void* nul = std::memchr(p, 0, static_cast<size_t>(end - p))) {
    end = static_cast<const uint8_t*>(nul);
  }
  if (!isWellFormedUtf8(p, end)) return false;
  // Adds [from, to) to the field: extends the slice when contiguous, else copies.
  auto addSegment = [&](const uint8_t* from, const uint8_t* to) {
    if (from == to) return;
    if (!fieldCopied_) {
      if (sliceBegin_ == nullptr) {
        sliceBegin_ = from;
        sliceEnd_ = to;
        return;
      }
      if (sliceEnd_ == from) {
        sliceEnd_ = to;
        return;
      }
      fieldCopied_ = true;
      text_.append(reinterpret_cast<const char*>(sliceBegin_),
                   static_cast<size_t>(sliceEnd_ - sliceBegin_));
    }
    text_.append(reinterpret_cast<const char*>(from), static_cast<size_t>(to - from));
  };
  // Advances p over ordinary text, eight bytes at a time while no byte of the word can end
  // the run.
  auto scan = [&](const std::array<bool, 256>& stops, bool quoted) {
    const uint8_t* start = p;
    while (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, sizeof w);
      uint64_t stop = hasZeroByte(w ^ (kOnes * '"'));
      if (!quoted) stop |= hasZeroByte(w ^ (kOnes * ',')) | hasZeroByte(w ^ (kOnes * '\r'));
      if (stop != 0) break;
      p += 8;
    }
    while (p != end && !stops[*p]) ++p;
    addSegment(start, p);
  };
  auto crLf = [&]() {  // at a CR: true when an LF follows, consumed with it
    if (end - p < 2 || p[1] != '\n') return false;
    p += 2;
    return true;
  };
  for (;;) {
    scan(kPlainStops, false);
    if (p == end) {
      endField(true);
      return true;
    }
    if (*p == ',') {
      ++p;
      endField(false);
      continue;
    }
    if (*p == '\r') {
      if (!crLf()) return false;
      endField(true);
      continue;
    }
    ++p;  // an opening quote
    for (;;) {
      scan(kQuotedStops, true);
      if (p == end) return false;
      ++p;  // the closing quote, unless another one follows
      if (p == end) {
        endField(true);
        return true;
      }
      if (*p == '"') {  // a doubled quote stands for the first of the pair
        addSegment(p - 1, p);
        ++p;
        continue;
      }
      if (*p == ',') {
        ++p;
        endField(false);
      } else if (*p == '\r') {
        if (!crLf()) return false;
        endField(true);
      } else {
        return false;
      }
      break;
    }
  }
}

}  // namespace korvane
