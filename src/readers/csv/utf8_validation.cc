#include "readers/csv/utf8_validation.h"

#include <cstring>

#include "text/decode.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define KORVANE_UTF8_VECTOR 1
#endif

namespace korvane {

bool isWellFormedUtf8Scalar(const uint8_t* p, const uint8_t* end) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  while (p != end) {
    // ASCII is passed over a word at a time.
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

#ifdef KORVANE_UTF8_VECTOR

namespace {

// Every rule of well-formed UTF-8 is a rule about a byte and the one before it, except
// that the third and fourth byte of a long sequence must be continuations. Three table
// lookups (the high and low half of the earlier byte, the high half of the later one)
// each give the rules the pair may break; a rule is broken when all three name it.
constexpr uint8_t kTooShort = 1 << 0;      // a lead byte not followed by a continuation
constexpr uint8_t kTooLong = 1 << 1;       // ASCII followed by a continuation
constexpr uint8_t kOverlong3 = 1 << 2;     // E0 80..9F
constexpr uint8_t kTooLarge = 1 << 3;      // F4 90..BF, F5..FF 90..BF
constexpr uint8_t kSurrogate = 1 << 4;     // ED A0..BF
constexpr uint8_t kOverlong2 = 1 << 5;     // C0..C1 anything
constexpr uint8_t kTooLarge1000 = 1 << 6;  // F5..FF 80..8F
constexpr uint8_t kOverlong4 = 1 << 6;     // F0 80..8F
constexpr uint8_t kTwoConts = 1 << 7;      // a continuation followed by one
// The rules whose earlier byte is told by its high half alone.
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

#define KORVANE_SSSE3 __attribute__((target("ssse3")))

KORVANE_SSSE3 inline __m128i table16(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, uint8_t a4,
                                     uint8_t a5, uint8_t a6, uint8_t a7, uint8_t a8, uint8_t a9,
                                     uint8_t a10, uint8_t a11, uint8_t a12, uint8_t a13,
                                     uint8_t a14, uint8_t a15) {
  return _mm_setr_epi8(static_cast<char>(a0), static_cast<char>(a1), static_cast<char>(a2),
                       static_cast<char>(a3), static_cast<char>(a4), static_cast<char>(a5),
                       static_cast<char>(a6), static_cast<char>(a7), static_cast<char>(a8),
                       static_cast<char>(a9), static_cast<char>(a10), static_cast<char>(a11),
                       static_cast<char>(a12), static_cast<char>(a13), static_cast<char>(a14),
                       static_cast<char>(a15));
}

KORVANE_SSSE3 inline __m128i highNibbles(__m128i v) {
  return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
}

struct Utf8Checker {
  __m128i error = _mm_setzero_si128();
  __m128i previous = _mm_setzero_si128();    // the chunk before, for pairs across chunks
  __m128i incomplete = _mm_setzero_si128();  // the chunk before ends inside a sequence

  KORVANE_SSSE3 void chunk(__m128i input) {
    const __m128i prev1 = _mm_alignr_epi8(input, previous, 15);
    const __m128i byte1High = _mm_shuffle_epi8(
        table16(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                kTooShort | kOverlong3 | kSurrogate,
                kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
        highNibbles(prev1));
    constexpr uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
    const __m128i byte1Low = _mm_shuffle_epi8(
        table16(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
                kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                kLarge | kSurrogate, kLarge, kLarge),
        _mm_and_si128(prev1, _mm_set1_epi8(0x0F)));
    constexpr uint8_t kCont = kTooLong | kOverlong2 | kTwoConts;
    const __m128i byte2High = _mm_shuffle_epi8(
        table16(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                kTooShort, kCont | kOverlong3 | kTooLarge1000 | kOverlong4,
                kCont | kOverlong3 | kTooLarge, kCont | kSurrogate | kTooLarge,
                kCont | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort),
        highNibbles(input));
    const __m128i special = _mm_and_si128(_mm_and_si128(byte1High, byte1Low), byte2High);

    // Two continuations in a row are right exactly where a lead byte two or three places
    // back asks for them.
    const __m128i prev2 = _mm_alignr_epi8(input, previous, 14);
    const __m128i prev3 = _mm_alignr_epi8(input, previous, 13);
    const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m128i must =
        _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
    error = _mm_or_si128(error, _mm_xor_si128(must, special));

    // The last three bytes may open a sequence the next chunk has to finish.
    incomplete =
        _mm_subs_epu8(input, table16(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xF0 - 1, 0xE0 - 1, 0xC0 - 1));
    previous = input;
  }

  // Sixty-four bytes; pure ASCII only has to close what the chunk before left open.
  KORVANE_SSSE3 void block(const uint8_t* p) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    if (_mm_movemask_epi8(any) == 0) {
      error = _mm_or_si128(error, incomplete);
      incomplete = previous = _mm_setzero_si128();
      return;
    }
    chunk(a);
    chunk(b);
    chunk(c);
    chunk(d);
  }
};

#define KORVANE_AVX2 __attribute__((target("avx2")))

KORVANE_AVX2 inline __m256i highNibbles(__m256i v) {
  return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// Utf8Checker's rules thirty-two bytes at a time; the same tables serve both halves.
struct Utf8WideChecker {
  __m256i error;
  __m256i previous;
  __m256i incomplete;

  KORVANE_AVX2 Utf8WideChecker()
      : error(_mm256_setzero_si256()),
        previous(_mm256_setzero_si256()),
        incomplete(_mm256_setzero_si256()) {}

  KORVANE_AVX2 void chunk(__m256i input) {
    // The bytes one, two and three places back: a shift across the halves, which the
    // processor only does within each, hence the last half before put under the first.
    const __m256i carried = _mm256_permute2x128_si256(previous, input, 0x21);
    const __m256i prev1 = _mm256_alignr_epi8(input, carried, 15);
    const __m256i byte1High = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(table16(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                                            kTooLong, kTooLong, kTooLong, kTwoConts, kTwoConts,
                                            kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                                            kTooShort | kOverlong3 | kSurrogate,
                                            kTooShort | kTooLarge | kTooLarge1000 | kOverlong4)),
        highNibbles(prev1));
    constexpr uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
    const __m256i byte1Low = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(table16(kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                                            kCarry | kOverlong2, kCarry, kCarry, kCarry | kTooLarge,
                                            kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                                            kLarge, kLarge | kSurrogate, kLarge, kLarge)),
        _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)));
    constexpr uint8_t kCont = kTooLong | kOverlong2 | kTwoConts;
    const __m256i byte2High = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(
            table16(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                    kTooShort, kCont | kOverlong3 | kTooLarge1000 | kOverlong4,
                    kCont | kOverlong3 | kTooLarge, kCont | kSurrogate | kTooLarge,
                    kCont | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort)),
        highNibbles(input));
    const __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);

    const __m256i prev2 = _mm256_alignr_epi8(input, carried, 14);
    const __m256i prev3 = _mm256_alignr_epi8(input, carried, 13);
    const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth =
        _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i must =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    error = _mm256_or_si256(error, _mm256_xor_si256(must, special));

    const char x = static_cast<char>(0xFF);
    incomplete = _mm256_subs_epu8(
        input, _mm256_setr_epi8(x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x,
                                x, x, x, x, x, x, static_cast<char>(0xF0 - 1),
                                static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1)));
    previous = input;
  }

  KORVANE_AVX2 void block(const uint8_t* p) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0) {
      error = _mm256_or_si256(error, incomplete);
      incomplete = previous = _mm256_setzero_si256();
      return;
    }
    chunk(a);
    chunk(b);
  }
};

}  // namespace

KORVANE_AVX2 static bool validateWide(const uint8_t* p, const uint8_t* end) {
  Utf8WideChecker checker;
  while (end - p >= 64) {
    checker.block(p);
    p += 64;
  }
  uint8_t tail[64] = {};
  std::memcpy(tail, p, static_cast<size_t>(end - p));
  checker.block(tail);
  const __m256i bad = _mm256_or_si256(checker.error, checker.incomplete);
  return _mm256_testz_si256(bad, bad) != 0;
}

bool hasUtf8WideValidation() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool isWellFormedUtf8Wide(const uint8_t* begin, const uint8_t* end) {
  return hasUtf8WideValidation() && validateWide(begin, end);
}

KORVANE_SSSE3 static bool validateVector(const uint8_t* p, const uint8_t* end) {
  Utf8Checker checker;
  while (end - p >= 64) {
    checker.block(p);
    p += 64;
  }
  // The rest, padded with NULs: ASCII, so a sequence cut off by the end is caught.
  uint8_t tail[64] = {};
  std::memcpy(tail, p, static_cast<size_t>(end - p));
  checker.block(tail);
  const __m128i bad = _mm_or_si128(checker.error, checker.incomplete);
  return _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) == 0xFFFF;
}

bool hasUtf8VectorValidation() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

bool isWellFormedUtf8Vector(const uint8_t* begin, const uint8_t* end) {
  return hasUtf8VectorValidation() && validateVector(begin, end);
}

#else

bool hasUtf8VectorValidation() { return false; }
bool isWellFormedUtf8Vector(const uint8_t*, const uint8_t*) { return false; }
bool hasUtf8WideValidation() { return false; }
bool isWellFormedUtf8Wide(const uint8_t*, const uint8_t*) { return false; }

#endif

bool isWellFormedUtf8(const uint8_t* begin, const uint8_t* end) {
  if (hasUtf8WideValidation()) return isWellFormedUtf8Wide(begin, end);
  if (hasUtf8VectorValidation()) return isWellFormedUtf8Vector(begin, end);
  return isWellFormedUtf8Scalar(begin, end);
}

}  // namespace korvane
