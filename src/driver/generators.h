#pragma once
// The output formats the tool knows, by the output kind a run asks for.

#include <memory>

#include "options/options.h"
#include "outputs/generator.h"

namespace korvane {

// The generator of `kind`'s files.
std::unique_ptr<Generator> makeGenerator(OutputKind kind);

}  // namespace korvane
