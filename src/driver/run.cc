#include "driver/run.h"

#include <cstdio>

#include "binary/binary_generator.h"
#include "driver/command_line.h"
#include "console/messages.h"
#include "console/version.h"
#include "source/source_generator.h"

namespace korvane {

namespace {

template <typename Generator>
bool runGenerator(const Options& options) {
  // The generator lives only around its run: its tables are gone before "Succeeded.".
  Generator generator;
  return generator.generate(options);
}

}  // namespace

std::string versionLine() {
  return std::string(kToolName) + " version " + kToolVersion + " (compiled at " + kBuildDate +
         " " + kBuildTime + ")\n";
}

int runTool(const std::vector<std::string>& arguments) {
  chooseMessageLanguage();
  CommandLine commandLine;
  if (!parseCommandLine(commandLine, arguments)) return 1;
  if (commandLine.showVersion || commandLine.showHelp) {
    const std::string line = versionLine();
    std::fwrite(line.data(), 1, line.size(), stdout);
    if (commandLine.showHelp) printInfo(getMessage(kMsgUsage));
    std::fflush(stdout);
    return 0;
  }
  const Options& options = commandLine.options;
  // The version line and the usage text above are what was asked for, so only the lines
  // of a run are silenced.
  quietInfo = options.quiet;
  bool succeeded;
  if (options.sourceOutput) {
    if (!options.metricsFile.empty()) printWarning(getMessage(kMsgSourceNoIndexed));
    succeeded = runGenerator<SourceGenerator>(options);
  } else {
    succeeded = runGenerator<BinaryGenerator>(options);
  }
  if (!succeeded) return 1;
  // A check writes nothing: its summary line is its result.
  if (options.checkOnly) return 0;
  printInfo(getMessage(kMsgSucceeded));
  return 0;
}

}  // namespace korvane
