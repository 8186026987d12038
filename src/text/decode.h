#pragma once
// The one-character decoder for the five Unicode encodings a sheet may use.

#include <array>
#include <cstdint>

namespace korvane {

enum class TextEncoding : int { Utf8 = 1, Utf16BE = 2, Utf16LE = 3, Utf32BE = 4, Utf32LE = 5 };

// The name an encoding goes by in messages: "UTF-8", "UTF-16BE" and so on.
const char* encodingName(TextEncoding encoding);

// Bit 31 of a decoded value: the bytes did not form a character.
constexpr uint32_t InvalidCharacter = 0x80000000u;

// A cursor over encoded bytes that it does not own.
struct CharacterReader {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  TextEncoding encoding = TextEncoding::Utf8;
  uint64_t position = 0;
};

// Decodes the next character and advances past it: a code point, 0 at the end of the data
// (or for U+0000), or InvalidCharacter combined with the offending lead byte or unit bits.
uint32_t readCodePoint(CharacterReader& reader);

// How a UTF-8 lead byte continues: the number of continuation bytes (0 for a byte that
// cannot lead) and the range the first one must fall in; later ones are 0x80 to 0xBF. The
// ranges rule out overlong forms, surrogates and values above U+10FFFF.
struct Utf8LeadRule {
  uint8_t continuations;
  uint8_t low;
  uint8_t high;
};

constexpr Utf8LeadRule utf8LeadRule(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

constexpr std::array<Utf8LeadRule, 256> makeUtf8LeadRules() {
  std::array<Utf8LeadRule, 256> rules{};
  for (int b = 0; b < 256; ++b) rules[b] = utf8LeadRule(static_cast<uint8_t>(b));
  return rules;
}
// The rule of every byte, so that validation in hot loops is one lookup.
inline constexpr std::array<Utf8LeadRule, 256> kUtf8LeadRules = makeUtf8LeadRules();

// The length of the well-formed UTF-8 sequence at `data` (1 to 4), or 0 when the bytes
// there are ill-formed or cut off by `end`. `data` must be before `end`.
inline int wellFormedUtf8Length(const uint8_t* data, const uint8_t* end) {
  const uint8_t lead = data[0];
  if (lead < 0x80) return 1;
  const Utf8LeadRule rule = kUtf8LeadRules[lead];
  if (rule.continuations == 0 || end - data <= rule.continuations) return 0;
  if (data[1] < rule.low || data[1] > rule.high) return 0;
  for (int i = 2; i <= rule.continuations; ++i) {
    if ((data[i] & 0xC0) != 0x80) return 0;
  }
  return rule.continuations + 1;
}

// Appends the UTF-8 form of a code point (up to 4 bytes) to `out`.
template <typename Out>
inline void appendUtf8(Out& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x200000) {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace korvane
