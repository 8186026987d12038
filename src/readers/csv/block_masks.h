#pragma once
// The bytes of a 64-byte block that the CSV grammar stops at, one bit per byte: the UTF-8
// parse's copy of the grammar works on these (csv_parse_utf8.cc says why it is a copy).
// The separator is a byte of the sheet's choosing (',', ';' or a tab), compared as the
// other bytes are, against a register that holds it in every byte: the scans are inlined
// into their loops, where the register is filled once.

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace korvane {

// Bit k of each mask stands for byte k of the block.
struct BlockMasks {
  uint64_t quotes = 0;  // '"'
  uint64_t ends = 0;    // the separator and CR, which end a field outside quotes
  uint64_t nuls = 0;    // NUL, which ends the text
  // Only for a sheet whose records end with LF too (see blockMasks<true>):
  uint64_t crs = 0;  // CR
  uint64_t lfs = 0;  // LF
};

// One bit per byte equal to `c` in the eight bytes of `word` (byte k of memory is bit k).
inline uint64_t wordMask(uint64_t word, uint8_t c) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t x = word ^ (0x0101010101010101ull * c);
  // The high bit of each byte that is zero, with no borrow from its neighbours.
  const uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
  // Gathers the eight high bits into the top byte, then moves them down.
  return ((zero >> 7) * 0x0102040810204080ull) >> 56;
}

// The masks a word at a time: for any processor, and the reference of the vector form.
// `kLf` adds the CR and LF masks, which only a sheet whose records end with LF needs.
template <bool kLf = false>
inline BlockMasks blockMasksPortable(const uint8_t* block, uint8_t separator) {
  BlockMasks m;
  for (int k = 0; k < 8; ++k) {
    uint64_t w;
    std::memcpy(&w, block + 8 * k, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    const uint64_t cr = wordMask(w, '\r');
    m.quotes |= wordMask(w, '"') << (8 * k);
    m.ends |= (wordMask(w, separator) | cr) << (8 * k);
    m.nuls |= wordMask(w, 0) << (8 * k);
    if (kLf) {
      m.crs |= cr << (8 * k);
      m.lfs |= wordMask(w, '\n') << (8 * k);
    }
  }
  return m;
}

#if defined(__x86_64__)
// Sixteen bytes per comparison; SSE2 is part of every x86-64 processor.
template <bool kLf = false>
inline BlockMasks blockMasks(const uint8_t* block, uint8_t separator) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i sep = _mm_set1_epi8(static_cast<char>(separator));
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  BlockMasks m;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
    const __m128i isCr = _mm_cmpeq_epi8(v, cr);
    const uint64_t q = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
    const uint64_t e =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, sep), isCr)));
    const uint64_t z = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nul)));
    m.quotes |= q << (16 * k);
    m.ends |= e << (16 * k);
    m.nuls |= z << (16 * k);
    if (kLf) {
      m.crs |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(isCr))) << (16 * k);
      m.lfs |=
          static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
          << (16 * k);
    }
  }
  return m;
}

// The forms of the scans compiled for processors with AVX2 and the bit instructions that
// came with it, which hasWideMasks() tells.
#define KORVANE_WIDE __attribute__((target("avx2,bmi,popcnt,pclmul")))
#define KORVANE_HAS_WIDE 1

// Whether this processor runs the KORVANE_WIDE forms.
inline bool hasWideMasks() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("pclmul");
  return has;
}

// The bits of the bytes of a comparison's result.
KORVANE_WIDE inline uint64_t wideMask(__m256i bytes) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(bytes)));
}

// blockMasks 32 bytes per comparison.
template <bool kLf = false>
KORVANE_WIDE inline BlockMasks blockMasksWide(const uint8_t* block, uint8_t separator) {
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i sep = _mm256_set1_epi8(static_cast<char>(separator));
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  BlockMasks m;
  for (int k = 0; k < 2; ++k) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32 * k));
    const __m256i isCr = _mm256_cmpeq_epi8(v, cr);
    m.quotes |= wideMask(_mm256_cmpeq_epi8(v, quote)) << (32 * k);
    m.ends |= wideMask(_mm256_or_si256(_mm256_cmpeq_epi8(v, sep), isCr)) << (32 * k);
    m.nuls |= wideMask(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())) << (32 * k);
    if (kLf) {
      m.crs |= wideMask(isCr) << (32 * k);
      m.lfs |= wideMask(_mm256_cmpeq_epi8(v, lf)) << (32 * k);
    }
  }
  return m;
}

// prefixXor in one carry-less multiplication by all ones.
KORVANE_WIDE inline uint64_t prefixXorWide(uint64_t x) {
  const __m128i product =
      _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<int64_t>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<uint64_t>(_mm_cvtsi128_si64(product));
}
#else
template <bool kLf = false>
inline BlockMasks blockMasks(const uint8_t* block, uint8_t separator) {
  return blockMasksPortable<kLf>(block, separator);
}
#endif

// Bit k is the parity of the bits 0..k of `x`: with quotes as `x`, the bytes from an
// opening quote up to (not including) its closing one.
inline uint64_t prefixXor(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

}  // namespace korvane
