#pragma once
// The inspector's run, from the arguments to the exit status.

#include <string>
#include <vector>

namespace korvane {

// Chooses the console language, parses the UTF-8 arguments (the program's path excluded),
// then prints the version, the usage text, or the file's header and its sheet (or only
// checks the file). Returns the exit status: 0, or 1 after a reported failure.
int runInspector(const std::vector<std::string>& arguments);

}  // namespace korvane
