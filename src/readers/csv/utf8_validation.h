#pragma once
// Whole-text UTF-8 validation, the first pass over a UTF-8 sheet.

#include <cstdint>

namespace korvane {

// Whether [begin, end) is well-formed UTF-8 (no overlong form, surrogate, value beyond
// U+10FFFF or cut-off sequence). Picks the fastest form the processor runs.
bool isWellFormedUtf8(const uint8_t* begin, const uint8_t* end);

// The first byte at or after `at` (and before `end`) that continues no sequence, or `end`:
// cut there, a text falls into pieces that are each well-formed exactly when it is.
inline const uint8_t* utf8PieceStart(const uint8_t* at, const uint8_t* end) {
  while (at < end && (*at & 0xC0) == 0x80) ++at;
  return at;
}

// The same answer one sequence at a time: the reference, and the form for any processor.
bool isWellFormedUtf8Scalar(const uint8_t* begin, const uint8_t* end);

// The same answer sixteen bytes at a time; false as well when the processor lacks SSSE3
// (see hasUtf8VectorValidation).
bool isWellFormedUtf8Vector(const uint8_t* begin, const uint8_t* end);

// Whether isWellFormedUtf8Vector runs on this processor.
bool hasUtf8VectorValidation();

// The same answer thirty-two bytes at a time; false as well when the processor lacks AVX2
// (see hasUtf8WideValidation).
bool isWellFormedUtf8Wide(const uint8_t* begin, const uint8_t* end);

// Whether isWellFormedUtf8Wide runs on this processor.
bool hasUtf8WideValidation();

}  // namespace korvane
