// Placeholder until the replacement pass lands.
#include "source/source_generator.h"

namespace korvane {
bool SourceGenerator::processCommand(File&, const TextReplaceCommand&,
                                     const std::filesystem::path&) {
  return true;
}
}  // namespace korvane
