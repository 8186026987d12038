#pragma once
// The seeded 32-bit name hash that names identifiers, languages, tags and commands. It is
// the one the application-side headers define, so that the tool and the applications that
// read its files can never hash a name differently.

#include <cstdint>

#include "korvane/hash.h"

namespace korvane {

// The fixed seed of names the tool reads from files it did not write.
constexpr uint32_t kFixedHashSeed = kMessageFileDefaultSeed;

}  // namespace korvane
