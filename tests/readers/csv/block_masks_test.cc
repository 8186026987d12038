#include "readers/csv/block_masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace korvane {
namespace {

bool operator==(const BlockMasks& a, const BlockMasks& b) {
  return a.quotes == b.quotes && a.ends == b.ends && a.nuls == b.nuls && a.crs == b.crs &&
         a.lfs == b.lfs;
}

// Blocks drawn mostly from the bytes the grammar stops at, with high bytes among them: the
// vector forms give the word-at-a-time masks, and the quotes' parity is the same either way.
TEST(BlockMasks, VectorFormsMatchThePortableOne) {
  const uint8_t bytes[] = {'"',  ',',  ';',  '\t', '\r', '\n',        0,          'a',
                           0x80, 0xE3, 0xFF, '!',  '#',  0x2C ^ 0x80, 0x3B ^ 0x80};
  std::mt19937 random(5);
  for (uint8_t separator : {',', ';', '\t'}) {
    for (int round = 0; round < 20000; ++round) {
      uint8_t block[64];
      for (uint8_t& b : block) b = bytes[random() % sizeof bytes];
      const BlockMasks portable = blockMasksPortable<true>(block, separator);
      ASSERT_TRUE(blockMasks<true>(block, separator) == portable) << separator << " " << round;
      ASSERT_EQ(blockMasks<false>(block, separator).ends, portable.ends) << round;
#if defined(KORVANE_HAS_WIDE)
      if (hasWideMasks()) {
        ASSERT_TRUE(blockMasksWide<true>(block, separator) == portable) << round;
        ASSERT_EQ(prefixXorWide(portable.quotes), prefixXor(portable.quotes)) << round;
      }
#endif
    }
  }
  // The separator's mask is its own bytes and the CRs, whatever the others are.
  uint8_t block[64] = {};
  block[3] = ';';
  block[9] = ',';
  block[20] = '\t';
  block[40] = '\r';
  EXPECT_EQ(blockMasksPortable(block, ';').ends, (uint64_t{1} << 3) | (uint64_t{1} << 40));
  EXPECT_EQ(blockMasks(block, '\t').ends, (uint64_t{1} << 20) | (uint64_t{1} << 40));
  // The parity itself: bit k counts the bits up to and including k.
  EXPECT_EQ(prefixXor(0b1001000), 0b0111000u);
  EXPECT_EQ(prefixXor(uint64_t{1}), ~uint64_t{0});
}

}  // namespace
}  // namespace korvane
