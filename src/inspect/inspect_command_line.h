#pragma once
// The inspector's command line.

#include <filesystem>
#include <string>
#include <vector>

namespace korvane {

struct InspectOptions {
  std::filesystem::path binaryFile;
  std::filesystem::path identifierNames;  // --ids: the identifier hash list include file
  std::filesystem::path languageNames;    // --langs: the language hash list include file
  std::filesystem::path metricsFile;      // -m: the font of indexed strings
  std::filesystem::path sheetFile;        // --csv: where the sheet goes instead of stdout
  bool checkOnly = false;
  bool showVersion = false;
  bool showHelp = false;
};

// Fills `options` from the UTF-8 arguments (the program's path excluded); false after
// printing the error. No arguments at all ask for the help text.
bool parseInspectCommandLine(InspectOptions& options, const std::vector<std::string>& arguments);

}  // namespace korvane
