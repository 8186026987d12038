/*
 * Checks how readCodePoint turns bytes in UTF-8, UTF-16 and UTF-32 into code points, along with
 * wellFormedUtf8Length and appendUtf8. A test points a CharacterReader at a byte buffer, reads,
 * and compares both the value and the position the reader stops at, since a failed read must also
 * leave the reader where decoding can resume. Edge cases come from tables of literal bytes run
 * through expectDecodes; the sweeps over whole ranges get their input from the encoders below.
 */
#include "text/decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {
namespace {

using Bytes = std::vector<uint8_t>;

// The reader gets a bare pointer into bytes, so the buffer must outlive it and keep its size. The
// position stays at its default, the start of the data.
CharacterReader readerOver(const Bytes& bytes, TextEncoding encoding) {
  CharacterReader reader;
  reader.data = bytes.data();
  reader.size = bytes.size();
  reader.encoding = encoding;
  return reader;
}

// Gives the bytes for failure messages: {0xC3, 0xA9} becomes "C3 A9".
std::string hex(const Bytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t byte : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0xF]);
  }
  return out;
}

// Encoders written out here, independent of the decoder, for round trips.
Bytes encodeUtf8(uint32_t cp) {
  // U+00E9 takes the two-byte form: 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give A9.
  // Surrogates and values above U+10FFFF are not refused here, so callers must not pass them.
  if (cp < 0x80) return {static_cast<uint8_t>(cp)};
  if (cp < 0x800) {
    return {static_cast<uint8_t>(0xC0 | (cp >> 6)), static_cast<uint8_t>(0x80 | (cp & 0x3F))};
  }
  if (cp < 0x10000) {
    return {static_cast<uint8_t>(0xE0 | (cp >> 12)), static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<uint8_t>(0x80 | (cp & 0x3F))};
  }
  return {static_cast<uint8_t>(0xF0 | (cp >> 18)), static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)),
          static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)), static_cast<uint8_t>(0x80 | (cp & 0x3F))};
}

// The unit must be below 0x10000, as the casts drop higher bits. 0xD83D is written D8 3D in
// big-endian order and 3D D8 in little-endian.
void appendUnit16(Bytes& out, uint32_t unit, bool bigEndian) {
  const uint8_t high = static_cast<uint8_t>(unit >> 8);
  const uint8_t low = static_cast<uint8_t>(unit);
  out.push_back(bigEndian ? high : low);
  out.push_back(bigEndian ? low : high);
}

Bytes encodeUtf16(uint32_t cp, bool bigEndian) {
  Bytes out;
  if (cp < 0x10000) {
    appendUnit16(out, cp, bigEndian);
  } else {
    // Subtracting 0x10000 leaves at most twenty bits, ten for each surrogate. U+1F600 leaves
    // 0xF600: the upper bits 0x3D give D83D, the lower 0x200 give DE00.
    appendUnit16(out, 0xD800 + ((cp - 0x10000) >> 10), bigEndian);
    appendUnit16(out, 0xDC00 + ((cp - 0x10000) & 0x3FF), bigEndian);
  }
  return out;
}

// Takes any 32-bit value, including those that are no code point, so that tests can build invalid
// input with it.
Bytes encodeUtf32(uint32_t value, bool bigEndian) {
  Bytes out(4);
  for (int i = 0; i < 4; ++i) {
    // i = 0 picks the highest byte, which goes to index 0 in big-endian order and to index 3 in
    // little-endian.
    const uint8_t byte = static_cast<uint8_t>(value >> (8 * (3 - i)));
    out[bigEndian ? i : 3 - i] = byte;
  }
  return out;
}

// These values are reserved for the halves of UTF-16 pairs and are no characters themselves, so
// every encoding must refuse them on their own.
bool isSurrogate(uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// One decode from the start of the bytes: the value and where the reader stands after it.
struct DecodeCase {
  Bytes bytes;
  // For a failed read this is kBad combined with the lead byte or the unit that failed, or kBad
  // alone when too few bytes are left for a unit.
  uint32_t value;
  // Counted in bytes whatever the encoding, so a UTF-16 surrogate pair ends at 4.
  uint64_t position;
};

void expectDecodes(TextEncoding encoding, const std::vector<DecodeCase>& cases) {
  for (const DecodeCase& c : cases) {
    CharacterReader reader = readerOver(c.bytes, encoding);
    EXPECT_EQ(readCodePoint(reader), c.value) << hex(c.bytes);
    EXPECT_EQ(reader.position, c.position) << hex(c.bytes);
  }
}

// Used as a flag: it is combined with the offending byte or unit by |, and value &
// InvalidCharacter tells a failure from a character.
constexpr uint32_t kBad = InvalidCharacter;

TEST(ReadCodePointUtf8, ValidAndInvalidForms) {
  // A failure uses up the lead and those continuations that could still have belonged to a valid
  // sequence. E3 81 41 stops at 2, leaving 41 to be read as a character; E0 80 80 stops at 1,
  // because 80 cannot follow E0.
  expectDecodes(TextEncoding::Utf8, {
      {{0x41}, 0x41, 1},
      {{0x00}, 0, 1},
      {{0x7F}, 0x7F, 1},
      {{0xC3, 0xA9}, 0xE9, 2},
      {{0xC2, 0x80}, 0x80, 2},
      {{0xDF, 0xBF}, 0x7FF, 2},
      {{0xE0, 0xA0, 0x80}, 0x800, 3},
      {{0xED, 0x9F, 0xBF}, 0xD7FF, 3},
      {{0xEE, 0x80, 0x80}, 0xE000, 3},
      {{0xEF, 0xBF, 0xBF}, 0xFFFF, 3},
      {{0xF0, 0x90, 0x80, 0x80}, 0x10000, 4},
      {{0xF0, 0x9F, 0x98, 0x80}, 0x1F600, 4},
      {{0xF4, 0x8F, 0xBF, 0xBF}, 0x10FFFF, 4},
      // Bytes that begin no sequence.
      {{0x80}, kBad | 0x80, 1},
      {{0xBF, 0x41}, kBad | 0xBF, 1},
      {{0xF8, 0x80, 0x80, 0x80}, kBad | 0xF8, 1},
      {{0xFF}, kBad | 0xFF, 1},
      // Overlong forms.
      {{0xC0, 0x80}, kBad | 0xC0, 1},
      {{0xC1, 0xBF}, kBad | 0xC1, 1},
      {{0xE0, 0x80, 0x80}, kBad | 0xE0, 1},
      {{0xE0, 0x9F, 0xBF}, kBad | 0xE0, 1},
      {{0xF0, 0x80, 0x80, 0x80}, kBad | 0xF0, 1},
      {{0xF0, 0x8F, 0xBF, 0xBF}, kBad | 0xF0, 1},
      // Encoded surrogates, and values above U+10FFFF.
      {{0xED, 0xA0, 0x80}, kBad | 0xED, 1},
      {{0xED, 0xBF, 0xBF}, kBad | 0xED, 1},
      {{0xF4, 0x90, 0x80, 0x80}, kBad | 0xF4, 1},
      {{0xF5, 0x80, 0x80, 0x80}, kBad | 0xF5, 1},
      {{0xF7, 0xBF, 0xBF, 0xBF}, kBad | 0xF7, 1},
      // A continuation that is not 10xxxxxx: consumed up to the byte that breaks it.
      {{0xC3, 0x41}, kBad | 0xC3, 1},
      {{0xC3, 0xC3, 0xA9}, kBad | 0xC3, 1},
      {{0xE3, 0x81, 0x41}, kBad | 0xE3, 2},
      {{0xF0, 0x9F, 0x98, 0xC0}, kBad | 0xF0, 3},
      // Cut off by the end of the data.
      {{0xC3}, kBad | 0xC3, 1},
      {{0xE3, 0x81}, kBad | 0xE3, 2},
      {{0xF0, 0x9F, 0x98}, kBad | 0xF0, 3},
  });
}

TEST(ReadCodePointUtf8, SequenceOfCharacters) {
  const Bytes bytes = {0x41, 0xC3, 0xA9, 0x00, 0xE3, 0x81, 0x42, 0xE6, 0x88, 0x90};
  CharacterReader reader = readerOver(bytes, TextEncoding::Utf8);
  // The broken E3 81 ends at 6, so 42 is still read as itself. A zero byte in the data and the end
  // of the data both give 0; the position tells them apart, moving from 3 to 4 for the byte and
  // staying at 10 at the end.
  const std::vector<std::pair<uint32_t, uint64_t>> steps = {
      {0x41, 1}, {0xE9, 3}, {0, 4}, {kBad | 0xE3, 6}, {0x42, 7}, {0x6210, 10}, {0, 10}, {0, 10}};
  for (const auto& step : steps) {
    EXPECT_EQ(readCodePoint(reader), step.first);
    EXPECT_EQ(reader.position, step.second);
  }
}

TEST(ReadCodePointUtf8, EveryOneByteBuffer) {
  for (uint32_t b = 0; b < 0x100; ++b) {
    const Bytes bytes = {static_cast<uint8_t>(b)};
    CharacterReader reader = readerOver(bytes, TextEncoding::Utf8);
    // From 0x80 up no byte is a character alone, be it a stray continuation or a lead with nothing
    // after it. The reader still advances by one, so a loop over bad UTF-8 makes progress.
    const uint32_t expected = b < 0x80 ? b : (kBad | b);
    EXPECT_EQ(readCodePoint(reader), expected) << b;
    EXPECT_EQ(reader.position, 1u) << b;
  }
}

TEST(ReadCodePointUtf8, EveryCodePointRoundTrips) {
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (isSurrogate(cp)) continue;
    const Bytes bytes = encodeUtf8(cp);
    CharacterReader reader = readerOver(bytes, TextEncoding::Utf8);
    const uint32_t value = readCodePoint(reader);
    if (value != cp || reader.position != bytes.size()) {
      // Stops at the first mismatch, since a broken decoder could otherwise report over a million
      // of them.
      ADD_FAILURE() << "U+" << std::hex << cp << " gave " << value;
      return;
    }
    // The end pointer lies right behind the sequence, so the check must accept one that finishes
    // flush with the data.
    if (wellFormedUtf8Length(bytes.data(), bytes.data() + bytes.size()) !=
        static_cast<int>(bytes.size())) {
      ADD_FAILURE() << "wellFormedUtf8Length of U+" << std::hex << cp;
      return;
    }
  }
}

// Over every buffer of two and of three bytes: the decoder accepts exactly the sequences
// the length check accepts, and exactly as many as there are code points of that length.
TEST(ReadCodePointUtf8, AgreesWithWellFormedLengthOnEveryShortBuffer) {
  for (size_t length : {size_t{2}, size_t{3}}) {
    const uint32_t combinations = 1u << (8 * length);
    uint32_t wholeSequences = 0;
    Bytes bytes(length);
    for (uint32_t n = 0; n < combinations; ++n) {
      // The highest byte of n comes first: for length 3, n = 0xE38142 gives E3 81 42.
      for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(n >> (8 * (length - 1 - i)));
      CharacterReader reader = readerOver(bytes, TextEncoding::Utf8);
      const uint32_t value = readCodePoint(reader);
      const int wellFormed = wellFormedUtf8Length(bytes.data(), bytes.data() + length);
      const bool valid = (value & InvalidCharacter) == 0;
      // Both functions must agree on validity and on length. Whatever the outcome, the position
      // must have moved by at least one byte and not beyond the buffer.
      if (valid != (wellFormed != 0) || (valid && reader.position != static_cast<uint64_t>(wellFormed)) ||
          reader.position < 1 || reader.position > length) {
        ADD_FAILURE() << hex(bytes) << ": value " << std::hex << value << ", position "
                      << reader.position << ", well-formed length " << wellFormed;
        return;
      }
      // A buffer such as 41 42 begins with a valid character that ends at 1; it is left out, so
      // that the count covers sequences of exactly this length.
      if (valid && reader.position == length) ++wholeSequences;
    }
    // Agreement alone would miss an error common to both functions, so the number is fixed too:
    // 0x800 - 0x80 = 1920 two-byte characters, and 0x10000 less the 0x800 shorter ones and the
    // 0x800 surrogates = 61440 three-byte ones.
    EXPECT_EQ(wholeSequences, length == 2 ? 0x800u - 0x80u : 0x10000u - 0x800u - 0x800u);
  }
}

TEST(ReadCodePointUtf8, FourByteLeadsWithBoundaryContinuations) {
  // All four-byte buffers would be too many to try, so these values lie on both sides of the
  // limits that matter: 7F/80, 8F/90, 9F/A0 and BF/C0.
  const uint8_t edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  for (uint32_t lead = 0xF0; lead <= 0xFF; ++lead) {
    for (uint8_t second : edges) {
      for (uint8_t third : edges) {
        for (uint8_t fourth : edges) {
          const Bytes bytes = {static_cast<uint8_t>(lead), second, third, fourth};
          CharacterReader reader = readerOver(bytes, TextEncoding::Utf8);
          const uint32_t value = readCodePoint(reader);
          const bool cont = (third & 0xC0) == 0x80 && (fourth & 0xC0) == 0x80;
          // Only the second byte has limits that depend on the lead: F0 8F would encode a value
          // below U+10000, and F4 90 one above U+10FFFF.
          const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
          const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
          const bool expectValid = lead <= 0xF4 && second >= low && second <= high && cont;
          EXPECT_EQ((value & InvalidCharacter) == 0, expectValid) << hex(bytes);
          if (expectValid) {
            EXPECT_EQ(reader.position, 4u);
            // Encoding the value again must give the same bytes, which checks it without a second
            // decoder in the test.
            EXPECT_EQ(encodeUtf8(value), bytes) << hex(bytes);
          } else {
            EXPECT_EQ(value, kBad | lead) << hex(bytes);
          }
          EXPECT_EQ(wellFormedUtf8Length(bytes.data(), bytes.data() + 4), expectValid ? 4 : 0)
              << hex(bytes);
        }
      }
    }
  }
}

TEST(WellFormedUtf8Length, CutOffByTheEnd) {
  const Bytes bytes = {0xF0, 0x9F, 0x98, 0x80};
  // The missing bytes do lie in memory behind the end pointer, so a check that ignored the pointer
  // would find a whole sequence and return 4.
  for (size_t end = 1; end < bytes.size(); ++end) {
    EXPECT_EQ(wellFormedUtf8Length(bytes.data(), bytes.data() + end), 0) << end;
  }
  // A zero byte is a character of length 1; the result 0 is kept for bytes that are not well
  // formed.
  const Bytes ascii = {0x00};
  EXPECT_EQ(wellFormedUtf8Length(ascii.data(), ascii.data() + 1), 1);
}

TEST(ReadCodePointUtf16, Forms) {
  for (bool bigEndian : {false, true}) {
    const TextEncoding encoding = bigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
    // Writes the units in the byte order under test, then the tail bytes as they are, which leaves
    // half a unit at the end.
    auto units = [bigEndian](std::initializer_list<uint32_t> list, std::initializer_list<uint8_t> tail = {}) {
      Bytes out;
      for (uint32_t unit : list) appendUnit16(out, unit, bigEndian);
      out.insert(out.end(), tail);
      return out;
    };
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    // After an unpaired high surrogate the next unit is left unread: D83D D83D DE00 fails at 2,
    // and a further read would start at the intact pair.
    expectDecodes(encoding, {
        {units({0x0041}), 0x41, 2},
        {units({0x0000}), 0, 2},
        {units({0x00E9, 0x0041}), 0xE9, 2},
        {units({0xD83D, 0xDE00}), 0x1F600, 4},
        {units({0xD800, 0xDC00}), 0x10000, 4},
        {units({0xDBFF, 0xDFFF}), 0x10FFFF, 4},
        {units({0xD7FF}), 0xD7FF, 2},
        {units({0xE000}), 0xE000, 2},
        {units({0xFFFF}), 0xFFFF, 2},
        // One byte left: no unit, no advance.
        {units({}, {0x41}), kBad, 0},
        // A lone low surrogate.
        {units({0xDC00}), kBad | 0xDC00, 2},
        {units({0xDFFF, 0x0041}), kBad | 0xDFFF, 2},
        // A high surrogate without a low one after it uses up only itself.
        {units({0xD83D}), kBad | 0xD83D, 2},
        {units({0xD83D}, {0xDE}), kBad | 0xD83D, 2},
        {units({0xD83D, 0x0041}), kBad | 0xD83D, 2},
        {units({0xD83D, 0xD83D, 0xDE00}), kBad | 0xD83D, 2},
    });
  }
  // The byte order decides: the same bytes read both ways.
  expectDecodes(TextEncoding::Utf16LE, {{{0x3D, 0xD8, 0x00, 0xDE}, 0x1F600, 4}});
  expectDecodes(TextEncoding::Utf16BE, {{{0x00, 0x41}, 0x41, 2}, {{0x41, 0x00}, 0x4100, 2}});
}

TEST(ReadCodePointUtf16, OddTrailingByteAfterCharacters) {
  const Bytes bytes = {0x41, 0x00, 0x42};
  CharacterReader reader = readerOver(bytes, TextEncoding::Utf16LE);
  EXPECT_EQ(readCodePoint(reader), 0x41u);
  // Half a unit gives kBad without advancing, and gives it again on the next read. Unlike in
  // UTF-8, a loop that waits for the position to reach the size would not end here.
  EXPECT_EQ(readCodePoint(reader), kBad);
  EXPECT_EQ(reader.position, 2u);
  EXPECT_EQ(readCodePoint(reader), kBad);
  EXPECT_EQ(reader.position, 2u);
}

TEST(ReadCodePointUtf16, EveryCodePointRoundTripsAndEverySurrogateUnitAloneFails) {
  for (bool bigEndian : {false, true}) {
    const TextEncoding encoding = bigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
      Bytes bytes;
      if (isSurrogate(cp)) {
        // A surrogate is written as a lone unit, as encodeUtf16 is meant for characters. High ones
        // fail for want of a following unit, low ones because they cannot come first.
        appendUnit16(bytes, cp, bigEndian);
      } else {
        bytes = encodeUtf16(cp, bigEndian);
      }
      CharacterReader reader = readerOver(bytes, encoding);
      const uint32_t value = readCodePoint(reader);
      const uint32_t expected = isSurrogate(cp) ? (kBad | cp) : cp;
      if (value != expected || reader.position != bytes.size()) {
        ADD_FAILURE() << "U+" << std::hex << cp << " gave " << value << " at " << reader.position;
        return;
      }
    }
  }
}

TEST(ReadCodePointUtf32, Forms) {
  for (bool bigEndian : {false, true}) {
    const TextEncoding encoding = bigEndian ? TextEncoding::Utf32BE : TextEncoding::Utf32LE;
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    std::vector<DecodeCase> cases;
    // The bool says whether the value is a character.
    const std::pair<uint32_t, bool> values[] = {
        {0x41, true},        {0x1F600, true},   {0xD7FF, true},     {0xE000, true},
        {0x10FFFF, true},    {0xFFFE, true},    {0xD800, false},    {0xDFFF, false},
        {0x110000, false},   {0x1FFFFF, false}, {0x200000, false},  {0x7FFFFFFF, false},
        {0x80000000, false}, {0xFFFFFFFF, false},
    };
    for (const auto& v : values) {
      cases.push_back({encodeUtf32(v.first, bigEndian),
                       v.second ? v.first : (kBad | (v.first & 0x7FFFFFFF)), 4});
    }
    cases.push_back({encodeUtf32(0, bigEndian), 0, 4});
    cases.push_back({{0x00, 0x01, 0xF6}, kBad, 0});
    cases.push_back({{0x41}, kBad, 0});
    expectDecodes(encoding, cases);
  }
  // Literal bytes fix the byte order independently of encodeUtf32; if it and the decoder both had
  // the orders swapped, the cases above would still pass.
  expectDecodes(TextEncoding::Utf32BE, {{{0x00, 0x01, 0xF6, 0x00}, 0x1F600, 4}});
  expectDecodes(TextEncoding::Utf32LE, {{{0x00, 0xF6, 0x01, 0x00}, 0x1F600, 4}});
}

TEST(ReadCodePointUtf32, ShortTailAfterACharacter) {
  const Bytes bytes = {0x41, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00};
  CharacterReader reader = readerOver(bytes, TextEncoding::Utf32LE);
  EXPECT_EQ(readCodePoint(reader), 0x41u);
  EXPECT_EQ(readCodePoint(reader), kBad);
  // The three bytes left over are no whole unit, so the reader stays behind the first character.
  EXPECT_EQ(reader.position, 4u);
}

TEST(ReadCodePoint, EndOfDataReturnsZeroWithoutMoving) {
  const Bytes bytes = {0x41, 0x00, 0x00, 0x00};
  for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16BE, TextEncoding::Utf16LE,
                                TextEncoding::Utf32BE, TextEncoding::Utf32LE}) {
    CharacterReader reader = readerOver(bytes, encoding);
    reader.position = bytes.size();
    EXPECT_EQ(readCodePoint(reader), 0u);
    EXPECT_EQ(reader.position, bytes.size());
    // Computing the bytes left as size - position in unsigned arithmetic would wrap to a huge
    // number here, so the end must be found by comparison.
    reader.position = bytes.size() + 3;  // past the end as well
    EXPECT_EQ(readCodePoint(reader), 0u);
    EXPECT_EQ(reader.position, bytes.size() + 3);
    CharacterReader empty;
    empty.encoding = encoding;
    EXPECT_EQ(readCodePoint(empty), 0u);
    EXPECT_EQ(empty.position, 0u);
  }
}

TEST(ReadCodePoint, UnknownEncodingReadsNothing) {
  const Bytes bytes = {0x41, 0x42};
  // The value 9 lies outside the encodings used above. The result is 0 rather than kBad, with the
  // position unmoved although bytes remain, so to the caller it looks like the end of the data.
  CharacterReader reader = readerOver(bytes, static_cast<TextEncoding>(9));
  EXPECT_EQ(readCodePoint(reader), 0u);
  EXPECT_EQ(reader.position, 0u);
}

TEST(AppendUtf8, MatchesTheEncodingOfEveryLength) {
  // The first and last code points of the one-, two-, three- and four-byte forms, where a wrong
  // limit would choose the wrong length. U+0000 must append one zero byte, not nothing.
  for (uint32_t cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string out;
    appendUtf8(out, cp);
    const Bytes expected = encodeUtf8(cp);
    EXPECT_EQ(Bytes(out.begin(), out.end()), expected) << std::hex << cp;
  }
}

}  // namespace
}  // namespace korvane
