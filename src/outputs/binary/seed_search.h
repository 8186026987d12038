#pragma once
// The search for a hash seed under which a set of names hash apart.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvane {

// How many seeds the search tries for `identifiers` names: 0 when no search is worth its
// time. Under a random seed n names leave no pair of equal 32-bit hashes with a chance of
// about e^(-n^2 / 2^33), so that 1,000 seeds help only while 1,000 * e^(-n^2 / 2^33) >= 1, up
// to about 243,000 names; past that a resolving seed is so unlikely that none is searched.
// Below it the count falls with n (each seed hashes and sorts every name), about a second's
// work on a machine of today, and the same count on every machine, so that the answer (the
// first resolving seed among them) never depends on the machine.
uint32_t seedTries(size_t identifiers);

// The first of the `tries` seeds after `from` (counting up, wrapping at 2^32) under which
// no two of `names` (distinct texts) share a hash; false when none of them does.
bool findResolvingSeed(const std::vector<std::string_view>& names, uint32_t from, uint32_t tries,
                       uint32_t& seed);

}  // namespace korvane
