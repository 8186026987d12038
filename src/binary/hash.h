#pragma once
// The seeded 32-bit name hash that names identifiers, languages, tags and commands.

#include <cstdint>
#include <string_view>

namespace korvane {

// The fixed seed of names the tool reads from files it did not write.
constexpr uint32_t kFixedHashSeed = 0xA3F6C23E;

// FNV-1a with `seed` as offset basis, each byte sign-extended before it enters.
constexpr uint32_t hashName(std::string_view text, uint32_t seed) {
  uint32_t x = seed;
  for (char c : text) {
    x = (x ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)))) * 16777619u;
  }
  return x;
}

}  // namespace korvane
