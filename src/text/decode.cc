#include "text/decode.h"

namespace korvane {

namespace {

// The decoder is strict, as Unicode's conformance rules require: an ill-formed sequence is
// never turned into a character. A sheet saved in a legacy code page therefore fails to
// load instead of becoming garbage text that is reported as success.

uint32_t readUtf8(CharacterReader& r) {
  const uint8_t lead = r.data[r.position++];
  if (lead < 0x80) return lead;
  const Utf8LeadRule rule = utf8LeadRule(lead);
  if (rule.continuations == 0) return InvalidCharacter | lead;
  uint32_t value = lead & (0x7F >> (rule.continuations + 1));
  for (int i = 0; i < rule.continuations; ++i) {
    // An ill-formed sequence is consumed up to, not including, the byte that breaks it.
    if (r.position >= r.size) return InvalidCharacter | lead;
    const uint8_t c = r.data[r.position];
    const uint8_t low = i == 0 ? rule.low : 0x80;
    const uint8_t high = i == 0 ? rule.high : 0xBF;
    if (c < low || c > high) return InvalidCharacter | lead;
    value = (value << 6) | (c & 0x3F);
    ++r.position;
  }
  return value;
}

uint32_t unit16(const CharacterReader& r, uint64_t at) {
  const uint8_t a = r.data[at];
  const uint8_t b = r.data[at + 1];
  return r.encoding == TextEncoding::Utf16BE ? (a << 8) | b : (b << 8) | a;
}

uint32_t readUtf16(CharacterReader& r) {
  if (r.size - r.position < 2) return InvalidCharacter;
  const uint32_t first = unit16(r, r.position);
  r.position += 2;
  if (first >= 0xDC00 && first <= 0xDFFF) return InvalidCharacter | first;
  if (first < 0xD800 || first > 0xDBFF) return first;
  // A high surrogate needs a low one right after it; otherwise only the high one is used up.
  if (r.size - r.position < 2) return InvalidCharacter | first;
  const uint32_t second = unit16(r, r.position);
  if (second < 0xDC00 || second > 0xDFFF) return InvalidCharacter | first;
  r.position += 2;
  return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

uint32_t readUtf32(CharacterReader& r) {
  if (r.size - r.position < 4) return InvalidCharacter;
  const uint8_t* p = r.data + r.position;
  r.position += 4;
  const uint32_t value = r.encoding == TextEncoding::Utf32BE
                             ? (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                             : (uint32_t{p[3]} << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return InvalidCharacter | (value & 0x7FFFFFFF);
  }
  return value;
}

}  // namespace

uint32_t readCodePoint(CharacterReader& reader) {
  if (reader.position >= reader.size) return 0;
  switch (reader.encoding) {
    case TextEncoding::Utf8:
      return readUtf8(reader);
    case TextEncoding::Utf16BE:
    case TextEncoding::Utf16LE:
      return readUtf16(reader);
    case TextEncoding::Utf32BE:
    case TextEncoding::Utf32LE:
      return readUtf32(reader);
  }
  return 0;
}

const char* encodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return "UTF-8";
    case TextEncoding::Utf16BE:
      return "UTF-16BE";
    case TextEncoding::Utf16LE:
      return "UTF-16LE";
    case TextEncoding::Utf32BE:
      return "UTF-32BE";
    case TextEncoding::Utf32LE:
      return "UTF-32LE";
  }
  return "?";
}

}  // namespace korvane
