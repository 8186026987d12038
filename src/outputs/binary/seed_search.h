#pragma once
// The search for a hash seed under which a set of names hash apart.

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvane {

// The first of the `tries` seeds after `from` (counting up, wrapping at 2^32) under which
// no two of `names` (distinct texts) share a hash; false when none of them does.
bool findResolvingSeed(const std::vector<std::string_view>& names, uint32_t from, uint32_t tries,
                       uint32_t& seed);

}  // namespace korvane
