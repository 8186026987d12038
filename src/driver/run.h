#pragma once
// The tool's run, from the arguments to the exit status.

#include <string>
#include <vector>

namespace korvane {

// Chooses the console language, parses the UTF-8 arguments (the program's path excluded),
// and prints the version, the usage text or runs one generator. Returns the exit status.
int runTool(const std::vector<std::string>& arguments);

}  // namespace korvane
