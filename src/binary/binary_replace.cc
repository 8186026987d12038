// Placeholder until the replacement pass lands.
#include "binary/binary_generator.h"

namespace korvane {
bool BinaryGenerator::processCommand(File&, const TextReplaceCommand&,
                                     const std::filesystem::path&) {
  return true;
}
}  // namespace korvane
