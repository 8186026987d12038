#include "readers/csv/utf8_validation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "text/decode.h"

namespace korvane {
namespace {

// The vector forms read sixty-four bytes at a time and carry state between chunks of
// sixteen or thirty-two, so every sequence is tried at places that cross those edges.
constexpr size_t kPlaces[] = {0, 13, 14, 15, 16, 29, 30, 31, 32, 47, 62, 63, 64, 70};

// The wide form where the processor runs it, and otherwise the answer it must give.
bool wideOr(const uint8_t* b, const uint8_t* e, bool expected) {
  return hasUtf8WideValidation() ? isWellFormedUtf8Wide(b, e) : expected;
}

class VectorValidation : public testing::Test {
 protected:
  void SetUp() override {
    if (!hasUtf8VectorValidation()) GTEST_SKIP() << "the processor lacks the vector form";
  }
  // Checks both forms on `bytes` placed after `place` bytes of ASCII, with and without
  // ASCII after them, against the sequence-at-a-time decoder.
  static void agree(const std::vector<uint8_t>& bytes, bool expected) {
    for (size_t place : kPlaces) {
      for (size_t after : {size_t{0}, size_t{1}, size_t{40}}) {
        std::vector<uint8_t> text(place, 'a');
        text.insert(text.end(), bytes.begin(), bytes.end());
        text.insert(text.end(), after, 'b');
        const uint8_t* b = text.data();
        const uint8_t* e = b + text.size();
        ASSERT_EQ(isWellFormedUtf8Vector(b, e), expected)
            << testing::PrintToString(bytes) << " at " << place << " +" << after;
        ASSERT_EQ(isWellFormedUtf8Scalar(b, e), expected) << testing::PrintToString(bytes);
        ASSERT_EQ(wideOr(b, e, expected), expected)
            << testing::PrintToString(bytes) << " at " << place << " +" << after;
      }
    }
  }
};

// The reference: the strict decoder, one sequence at a time.
bool decodes(const std::vector<uint8_t>& bytes) {
  const uint8_t* p = bytes.data();
  const uint8_t* end = p + bytes.size();
  while (p != end) {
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

TEST_F(VectorValidation, AgreesOnEveryInputOfUpToTwoBytes) {
  for (int a = 0; a < 256; ++a) {
    agree({static_cast<uint8_t>(a)}, decodes({static_cast<uint8_t>(a)}));
    for (int b = 0; b < 256; ++b) {
      const std::vector<uint8_t> pair{static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
      agree(pair, decodes(pair));
    }
  }
}

// Every three-byte input at one place (the exhaustive run at every place is too slow to
// repeat on each build), then the lead bytes of long sequences at every place.
TEST_F(VectorValidation, AgreesOnEveryInputOfThreeBytes) {
  std::vector<uint8_t> text(67, 'a');
  for (uint32_t v = 0; v < (1u << 24); ++v) {
    text[62] = static_cast<uint8_t>(v >> 16);
    text[63] = static_cast<uint8_t>(v >> 8);
    text[64] = static_cast<uint8_t>(v);
    const std::vector<uint8_t> bytes(text.begin() + 62, text.begin() + 65);
    const bool expected = decodes(bytes);
    const uint8_t* b = text.data();
    const uint8_t* e = b + text.size();
    ASSERT_EQ(isWellFormedUtf8Vector(b, e), expected) << testing::PrintToString(bytes);
    ASSERT_EQ(wideOr(b, e, expected), expected) << testing::PrintToString(bytes);
  }
  for (int lead = 0xE0; lead < 0x100; ++lead) {
    for (int b = 0x70; b < 0xD0; ++b) {
      for (int c : {0x7F, 0x80, 0xBF, 0xC0}) {
        const std::vector<uint8_t> bytes{static_cast<uint8_t>(lead), static_cast<uint8_t>(b),
                                         static_cast<uint8_t>(c)};
        agree(bytes, decodes(bytes));
      }
    }
  }
}

TEST_F(VectorValidation, AgreesOnFourByteSequences) {
  for (int lead = 0xF0; lead < 0x100; ++lead) {
    for (int b = 0; b < 256; ++b) {
      for (int c : {0x41, 0x80, 0xBF, 0xC0}) {
        for (int d : {0x41, 0x80, 0x9F, 0xBF, 0xC0, 0xF0}) {
          const std::vector<uint8_t> bytes{static_cast<uint8_t>(lead), static_cast<uint8_t>(b),
                                           static_cast<uint8_t>(c), static_cast<uint8_t>(d)};
          agree(bytes, decodes(bytes));
        }
      }
    }
  }
}

// Long mixed texts: well-formed ones, then each with one byte changed.
TEST_F(VectorValidation, AgreesOnLongTextsWithOneByteChanged) {
  const std::string pieces[] = {"a", "é", "こんにちは", "𝄞", ",", "\"", "\r\n", "Hello, world"};
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    while (text.size() < 300) text += pieces[random() % 8];
    std::vector<uint8_t> bytes(text.begin(), text.end());
    const uint8_t* b = bytes.data();
    ASSERT_TRUE(isWellFormedUtf8Vector(b, b + bytes.size())) << text;
    bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    ASSERT_EQ(isWellFormedUtf8Vector(b, b + bytes.size()), decodes(bytes)) << round;
    ASSERT_EQ(isWellFormedUtf8Scalar(b, b + bytes.size()), decodes(bytes)) << round;
    ASSERT_EQ(wideOr(b, b + bytes.size(), decodes(bytes)), decodes(bytes)) << round;
  }
}

TEST(Utf8Validation, EmptyAndAsciiAreWellFormed) {
  const uint8_t ascii[] = "plain text, 0123456789 plain text, 0123456789 plain text, 01234567";
  EXPECT_TRUE(isWellFormedUtf8(ascii, ascii));
  EXPECT_TRUE(isWellFormedUtf8(ascii, ascii + sizeof ascii - 1));
}

}  // namespace
}  // namespace korvane
