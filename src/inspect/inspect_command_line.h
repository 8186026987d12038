#pragma once
// The inspector's command line.

#include <filesystem>
#include <string>
#include <vector>

#include "options/option_table.h"

namespace korvane {

// showVersion and showHelp, then what an inspection reads.
struct InspectOptions : InfoRequest {
  std::filesystem::path binaryFile;
  std::filesystem::path identifierNames;  // --ids: the identifier hash list include file
  std::filesystem::path languageNames;    // --langs: the language hash list include file
  std::filesystem::path metricsFile;      // -m: the font of indexed strings
  std::filesystem::path sheetFile;        // --csv: where the sheet goes instead of stdout
  bool checkOnly = false;
};

// The inspector's options: what parseInspectCommandLine takes and what the help text shows.
extern const CommandSyntax<InspectOptions> kInspectSyntax;

// Fills `options` from the UTF-8 arguments (the program's path excluded); false after
// printing the error. No arguments at all ask for the help text.
bool parseInspectCommandLine(InspectOptions& options, const std::vector<std::string>& arguments);

}  // namespace korvane
