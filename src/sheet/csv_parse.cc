// The CSV grammar: ',' separates fields, CR LF ends a record, '"' opens a quoted section in
// which ',', CR and LF are ordinary and '""' is one quote; the text ends at its end or at
// its first U+0000. A lone LF is an ordinary character, a lone CR an error.

#include <array>

#include "sheet/csv_table.h"

namespace korvane {

namespace {

constexpr uint32_t kQuote = '"';
constexpr uint32_t kComma = ',';
constexpr uint32_t kCr = '\r';
constexpr uint32_t kLf = '\n';

// Bytes that end a run of ordinary bytes in UTF-8 text: outside quotes and inside them.
constexpr std::array<bool, 256> makeStops(bool quoted) {
  std::array<bool, 256> stops{};
  stops[0] = true;
  stops['"'] = true;
  if (!quoted) {
    stops[','] = true;
    stops['\r'] = true;
  }
  for (int b = 0x80; b < 0x100; ++b) stops[b] = true;
  return stops;
}
constexpr std::array<bool, 256> kPlainStops = makeStops(false);
constexpr std::array<bool, 256> kQuotedStops = makeStops(true);

}  // namespace

void CsvTable::clear() {
  text_.clear();
  cells_.clear();
  recordStart_.clear();
  fieldStart_ = 0;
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
  cells_.push_back({fieldStart_, static_cast<uint32_t>(text_.size() - fieldStart_)});
  fieldStart_ = static_cast<uint32_t>(text_.size());
}

bool CsvTable::parse(CharacterReader reader) {
  clear();
  // A reader that stands at or past its end holds the empty text. The byte-run parser
  // works on pointers, so it must never start beyond the data it was given.
  if (reader.position > reader.size) reader.position = reader.size;
  if (reader.encoding == TextEncoding::Utf8) {
    text_.reserve(reader.size - reader.position);
    return parseUtf8(reader);
  }
  switch (reader.encoding) {
    case TextEncoding::Utf16BE:
      return parseEncoded<TextEncoding::Utf16BE>(reader);
    case TextEncoding::Utf16LE:
      return parseEncoded<TextEncoding::Utf16LE>(reader);
    case TextEncoding::Utf32BE:
      return parseEncoded<TextEncoding::Utf32BE>(reader);
    case TextEncoding::Utf32LE:
      return parseEncoded<TextEncoding::Utf32LE>(reader);
    default:
      // An unknown encoding decodes to the end of the text at once.
      endField(true);
      return true;
  }
}

// The grammar one decoded character at a time, for the UTF-16 and UTF-32 sheets.
template <TextEncoding kEncoding>
bool CsvTable::parseEncoded(CharacterReader reader) {
  reader.encoding = kEncoding;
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

// The same grammar over UTF-8 bytes: runs of ordinary bytes are copied whole and multi-byte
// characters are validated in place, since a well-formed sequence is its own UTF-8 form.
bool CsvTable::parseUtf8(CharacterReader reader) {
  const uint8_t* p = reader.data + reader.position;
  const uint8_t* const end = reader.data + reader.size;
  auto copyRun = [&](const std::array<bool, 256>& stops) {
    const uint8_t* start = p;
    while (p != end && !stops[*p]) ++p;
    text_.append(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
  };
  auto copyCharacter = [&]() {
    const int n = wellFormedUtf8Length(p, end);
    if (n == 0) return false;
    text_.append(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    p += n;
    return true;
  };
  auto crLf = [&]() {  // at a CR: true when an LF follows, consumed with it
    if (end - p < 2 || p[1] != '\n') return false;
    p += 2;
    return true;
  };
  for (;;) {
    copyRun(kPlainStops);
    if (p == end || *p == 0) {
      endField(true);
      return true;
    }
    const uint8_t c = *p;
    if (c >= 0x80) {
      if (!copyCharacter()) return false;
    } else if (c == ',') {
      ++p;
      endField(false);
    } else if (c == '\r') {
      if (!crLf()) return false;
      endField(true);
    } else {  // a quote
      ++p;
      for (;;) {
        copyRun(kQuotedStops);
        if (p == end || *p == 0) return false;
        if (*p >= 0x80) {
          if (!copyCharacter()) return false;
          continue;
        }
        ++p;  // the closing quote, unless another one follows
        if (p == end || *p == 0) {
          endField(true);
          return true;
        }
        if (*p == '"') {
          text_.push_back('"');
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
}

}  // namespace korvane
