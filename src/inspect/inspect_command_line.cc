// The inspector reads its arguments as the tool does: an option and its value are two
// arguments, "-v" and "--help" end the parsing, and anything else is the input file.

#include "inspect/inspect_command_line.h"

#include "console/messages.h"
#include "platform/platform.h"

namespace korvane {

namespace {

bool fail(int message, const std::vector<FormatArg>& args = {}) {
  printError(getMessage(message, args));
  return false;
}

}  // namespace

bool parseInspectCommandLine(InspectOptions& options, const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    options.showHelp = true;
    return true;
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg == "-v" || arg == "--version") {
      options.showVersion = true;
      return true;
    }
    if (arg == "--help") {
      options.showHelp = true;
      return true;
    }
    if (arg == "--check") {
      options.checkOnly = true;
      continue;
    }
    std::filesystem::path* pathField = nullptr;
    if (arg == "--ids") {
      pathField = &options.identifierNames;
    } else if (arg == "--langs") {
      pathField = &options.languageNames;
    } else if (arg == "-m" || arg == "--metrics") {
      pathField = &options.metricsFile;
    } else if (arg == "--csv") {
      pathField = &options.sheetFile;
    }
    if (pathField != nullptr) {
      if (i + 1 >= arguments.size()) return fail(kMsgParameterMissing, {argString(arg)});
      *pathField = pathFromUtf8(arguments[++i]);
      continue;
    }
    if (!options.binaryFile.empty()) return fail(kMsgMultipleInputFiles);
    options.binaryFile = pathFromUtf8(arg);
  }
  if (options.binaryFile.empty()) return fail(kMsgNoInputFile);
  return true;
}

}  // namespace korvane
