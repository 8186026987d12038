// Only a failed run searches: every candidate hashes and sorts the whole identifier table,
// which for a large sheet takes milliseconds a seed, so the candidates are tried a batch at
// a time side by side, and the smallest good one of the first batch that has one wins.

#include "outputs/binary/seed_search.h"

#include <algorithm>
#include <cmath>

#include "outputs/binary/hash.h"
#include "tasks/tasks.h"

namespace korvane {

namespace {

bool hashesApart(const std::vector<std::string_view>& names, uint32_t seed) {
  std::vector<uint32_t> hashes;
  hashes.reserve(names.size());
  for (std::string_view name : names) hashes.push_back(hashName(name, seed));
  std::sort(hashes.begin(), hashes.end());
  return std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end();
}

}  // namespace

uint32_t seedTries(size_t identifiers) {
  constexpr uint32_t kMostTries = 1000;
  // Names hashed in all: at about 170 ns a name (hash and sort) this is some five seconds of
  // one processor's work, shared out between the processors.
  constexpr double kNamesHashed = 3e7;
  const double n = static_cast<double>(identifiers);
  if (kMostTries * std::exp(-n * n / 8589934592.0) < 1) return 0;
  const double tries = std::floor(kNamesHashed / std::max(n, 1.0));
  return tries >= kMostTries ? kMostTries : std::max<uint32_t>(static_cast<uint32_t>(tries), 1);
}

bool findResolvingSeed(const std::vector<std::string_view>& names, uint32_t from, uint32_t tries,
                       uint32_t& seed) {
  const size_t batch = std::max<size_t>(taskThreadCount(), 1);
  for (uint32_t done = 0; done < tries;) {
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(batch, tries - done));
    std::vector<uint8_t> apart(count, 0);
    runTasks(count, count, [&](size_t k) {
      apart[k] = hashesApart(names, from + done + 1 + static_cast<uint32_t>(k)) ? 1 : 0;
    });
    for (uint32_t k = 0; k < count; ++k) {
      if (apart[k] == 0) continue;
      seed = from + done + 1 + k;
      return true;
    }
    done += count;
  }
  return false;
}

}  // namespace korvane
