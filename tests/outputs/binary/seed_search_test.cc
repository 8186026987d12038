#include "outputs/binary/seed_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

// The count of seeds tried is a function of the count of names alone: every seed while a
// search is cheap, fewer as each costs more, and none past the names where 1,000 seeds give
// less than one resolving seed to expect (1000 * e^(-n^2 / 2^33) < 1, n about 243,600).
TEST(SeedTries, FallWithTheNamesAndStopWhereNoSeedIsLikely) {
  const struct {
    size_t names;
    uint32_t tries;
  } cases[] = {
      {0, 1000},     {2, 1000},     {30000, 1000}, {30001, 999}, {100000, 300},
      {200000, 150}, {243000, 123}, {243700, 0},   {300000, 0},  {2000000, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(seedTries(c.names), c.tries) << c.names;
}

// The answer is the first resolving seed after the one in use, whatever the batches the
// processors take them in.
TEST(SeedSearch, FindsTheFirstResolvingSeed) {
  // "K6005" and "K1168100" share a hash under the default seed 0xA3F6C23E.
  const std::vector<std::string_view> names = {"K6005", "K1168100"};
  uint32_t seed = 0;
  ASSERT_TRUE(findResolvingSeed(names, 0xA3F6C23D, 10, seed));
  EXPECT_EQ(seed, 0xA3F6C23Fu);
  EXPECT_FALSE(findResolvingSeed({"A", "A"}, 0, 5, seed));
}

}  // namespace
}  // namespace korvane
