// Placeholder until the source output lands.
#include "source/source_generator.h"

namespace korvane {
bool SourceGenerator::generate(const Options&) { return false; }
}  // namespace korvane
