/*
 * Maps a run's output kind to a newly made generator owned by the caller; every kind but source
 * gets the binary one.
 */
#include "driver/generators.h"

#include "outputs/binary/binary_generator.h"
#include "outputs/source/source_generator.h"

namespace korvane {

std::unique_ptr<Generator> makeGenerator(OutputKind kind) {
  switch (kind) {
    case OutputKind::Source:
      return std::make_unique<SourceGenerator>();
    case OutputKind::Binary:
    case OutputKind::Indexed:
      break;
  }
  return std::make_unique<BinaryGenerator>();
}

}  // namespace korvane
