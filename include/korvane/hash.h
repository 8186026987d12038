#pragma once
// The seeded 32-bit name hash by which the binary message file names its identifiers,
// languages and tags. Header-only, so that an application hashes names at compile time.

#include <cstdint>
#include <string_view>

namespace korvane {

// The seed the tool uses unless told otherwise (its --hash-seed default).
constexpr uint32_t kMessageFileDefaultSeed = 0xA3F6C23E;

// FNV-1a with `seed` as offset basis, each byte sign-extended before it enters.
constexpr uint32_t hashName(std::string_view text, uint32_t seed) {
  uint32_t x = seed;
  for (char c : text) {
    // Bytes from 0x80 enter as 0xFFFFFF80 and up: the hash the files were written with.
    x = (x ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)))) *
        16777619u;
  }
  return x;
}

}  // namespace korvane
