#pragma once
// The one-character decoder for the five Unicode encodings a sheet may use.

#include <cstdint>

namespace korvane {

enum class TextEncoding : int { Utf8 = 1, Utf16BE = 2, Utf16LE = 3, Utf32BE = 4, Utf32LE = 5 };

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

// The length of the well-formed UTF-8 sequence at `data` (1 to 4), or 0 when the bytes
// there are ill-formed or cut off by `end`. `data` must be before `end`.
int wellFormedUtf8Length(const uint8_t* data, const uint8_t* end);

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
