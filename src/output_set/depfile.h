#pragma once
// The dependency file: the run's outputs as targets and the files it read as prerequisites,
// in the rule syntax that make reads and Ninja's depfile option understands.

#include <filesystem>
#include <string>
#include <string_view>

#include "output_set/output_set.h"

namespace korvane {

// Appends `path` (UTF-8) to `out` escaped as a word of a rule: a space, a tab or '#' gets a
// backslash (the backslashes before it doubled), '$' is doubled, a ':' other than a drive's
// gets a backslash. False when the path holds a line break, which no rule can hold.
bool appendRuleWord(std::string_view path, std::string& out);

// The dependency file's text: every output of `outputs` as a target and every input as a
// prerequisite, one per line; false with `unlisted` set to the first path that cannot be
// written.
bool dependencyRules(const OutputSet& outputs, std::string& text, std::string& unlisted);

// Prints message 140 and writes the dependency file `path` as an output of `outputs`
// itself; false after printing why it cannot be.
bool writeDependencyFile(OutputSet& outputs, const std::filesystem::path& path);

}  // namespace korvane
