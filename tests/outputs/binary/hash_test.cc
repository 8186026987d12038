/*
 * Pins the seeded name hash to known values, so a change in the seed, the arithmetic or the
 * treatment of high bytes shows.
 */
#include "outputs/binary/hash.h"

#include <gtest/gtest.h>

#include <string_view>

namespace korvane {
namespace {

TEST(HashNameTest, KnownValues) {
  struct Case {
    std::string_view text;
    uint32_t seed;
    uint32_t hash;
  };
  // One text under two seeds gives two hashes, and empty text returns its seed.
  const Case cases[] = {
      {"abc", kFixedHashSeed, 0xE4806EFA},
      {"MessageData", kFixedHashSeed, 0x5A68ACBD},
      {"EndOfRecord", kFixedHashSeed, 0x6D9D12FB},
      {"FontMetrics", kFixedHashSeed, 0x3BA5E2D0},
      // Bytes from 0x80 enter sign-extended; zero extension would give 0x941D92AA.
      {"\xC3\xA9", kFixedHashSeed, 0x03B154AA},
      {"abc", 0x811C9DC5, 0x1A47E90B},
      {"", 0x12345678, 0x12345678},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hashName(c.text, c.seed), c.hash) << c.text;
  }
}

}  // namespace
}  // namespace korvane
