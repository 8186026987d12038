#pragma once
// The tool's run, from the arguments to the exit status.

#include <string>
#include <vector>

#include "options/options.h"

namespace korvane {

// Chooses the console language, parses the UTF-8 arguments (the program's path excluded),
// and prints the version, the usage text or runs one generator. Returns the exit status.
int runTool(const std::vector<std::string>& arguments);

// Runs the conversion `options` ask for and puts its outputs in place (or, for a list of
// the outputs, prints their paths and writes nothing); false after the lines that say why
// it failed, with no file of the user's changed. Running out of memory is left
// to the caller. Outside builds that look for leaks, what the run held is kept to the end of
// the process.
bool generateAll(const Options& options);

}  // namespace korvane
