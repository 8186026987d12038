// Placeholder until the binary output lands.
#include "binary/binary_generator.h"

namespace korvane {
bool BinaryGenerator::generate(const Options&) { return false; }
}  // namespace korvane
