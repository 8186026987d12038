#include "outputs/source/source_lines.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "platform/file.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace korvane {

namespace {

constexpr size_t kEscapeSize = 4;  // "\xNN"

// Every byte of a text goes out as "\xNN" with upper-case digits, so one table of the 256
// escapes turns the escaping into plain copies.
constexpr std::array<std::array<char, kEscapeSize>, 256> makeEscapes() {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<std::array<char, kEscapeSize>, 256> escapes{};
  for (size_t b = 0; b < 256; ++b) {
    escapes[b] = {'\\', 'x', kDigits[b >> 4], kDigits[b & 0xF]};
  }
  return escapes;
}

constexpr auto kEscapes = makeEscapes();

#if defined(__x86_64__)
// Sixteen bytes become sixty-four: each half byte is turned into its digit by adding '0'
// and, above 9, the distance to 'A'; the digits are then interleaved with "\x".
size_t escapeVector(const uint8_t* in, size_t size, char* out) {
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i letters = _mm_set1_epi8('A' - '0' - 10);
  const __m128i prefix = _mm_set1_epi16(static_cast<short>('\\' | ('x' << 8)));
  auto digits = [&](__m128i nibbles) {
    const __m128i above = _mm_and_si128(_mm_cmpgt_epi8(nibbles, nine), letters);
    return _mm_add_epi8(_mm_add_epi8(nibbles, zero), above);
  };
  size_t done = 0;
  for (; size - done >= 16; done += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done));
    const __m128i high = digits(_mm_and_si128(_mm_srli_epi16(v, 4), low4));
    const __m128i low = digits(_mm_and_si128(v, low4));
    const __m128i pairs0 = _mm_unpacklo_epi8(high, low);  // bytes 0-7: high, low
    const __m128i pairs1 = _mm_unpackhi_epi8(high, low);  // bytes 8-15
    char* to = out + done * kEscapeSize;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi16(prefix, pairs0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), _mm_unpackhi_epi16(prefix, pairs0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), _mm_unpacklo_epi16(prefix, pairs1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 48), _mm_unpackhi_epi16(prefix, pairs1));
  }
  return done;
}
#else
size_t escapeVector(const uint8_t*, size_t, char*) { return 0; }
#endif

}  // namespace

void escapeBytes(const uint8_t* in, size_t size, char* out) {
  const size_t done = escapeVector(in, size, out);
  for (size_t i = done; i < size; ++i) {
    std::memcpy(out + i * kEscapeSize, kEscapes[in[i]].data(), kEscapeSize);
  }
}

namespace {

// Escapes straight into the stream's own buffer, a buffer's worth at a time, so the lines
// are never copied once more on their way out.
void writeEscaped(File& out, std::string_view text) {
  const auto* next = reinterpret_cast<const uint8_t*>(text.data());
  size_t left = text.size();
  constexpr size_t kMost = File::writeBufferSize() / kEscapeSize;
  while (left != 0) {
    const size_t count = left < kMost ? left : kMost;
    escapeBytes(next, count, reinterpret_cast<char*>(out.room(count * kEscapeSize)));
    out.commit(count * kEscapeSize);
    next += count;
    left -= count;
  }
}

}  // namespace

void writeIdentifierLines(File& out, const CsvTable& table, std::string_view indent) {
  for (int32_t row = 1; row < table.rowCount; ++row) {
    const std::string_view identifier = table.cell(row, 0);
    // The same rows are passed over as in the message tables, so line n of every file
    // belongs to the same message; rows whose identifier begins with "#" are comments, as
    // in the binary output.
    if (identifier.empty() || identifier[0] == '#') continue;
    out.write(indent);
    out.write(identifier);
    out.write(",\n");
  }
  // Write errors are remembered by the stream and surface when the caller closes it.
}

void writeMessageLines(File& out, const CsvTable& table, int32_t column, std::string_view indent) {
  for (int32_t row = 1; row < table.rowCount; ++row) {
    const std::string_view identifier = table.cell(row, 0);
    if (identifier.empty() || identifier[0] == '#') continue;
    std::string_view text = table.cell(row, column);
    // A message not yet translated shows the first language's text rather than nothing.
    if (text.empty()) text = table.cell(row, 1);
    out.write(indent);
    out.write("/* ");
    out.write(identifier);
    out.write(" */ \"");
    writeEscaped(out, text);
    out.write("\",\n");
  }
}

}  // namespace korvane
