#include "driver/run.h"

#include <cstdio>
#include <new>

#include "binary/binary_generator.h"
#include "driver/command_line.h"
#include "console/messages.h"
#include "console/version.h"
#include "outputs/depfile.h"
#include "outputs/output_set.h"
#include "platform/standard_output.h"
#include "source/source_generator.h"

namespace korvane {

namespace {

template <typename Generator>
bool runGenerator(const Options& options, OutputSet& outputs) {
  // The generator lives only around its run: its tables are gone before "Succeeded.".
  Generator generator;
  return generator.generate(options, outputs);
}

// Runs the generator, then writes the dependency file and puts every output in place;
// until then no file of the user's has changed, so a failure anywhere leaves them all.
bool generateAll(const Options& options) {
  OutputSet outputs;
  const bool generated = options.sourceOutput ? runGenerator<SourceGenerator>(options, outputs)
                                              : runGenerator<BinaryGenerator>(options, outputs);
  if (!generated) return false;
  // A check has read what a run would read and writes nothing, not even the depfile.
  if (options.checkOnly) return true;
  if (!options.depfile.empty() && !writeDependencyFile(outputs, options.depfile)) return false;
  return outputs.commit();
}

}  // namespace

std::string versionLine() {
  return std::string(kToolName) + " version " + kToolVersion + " (compiled at " + kBuildDate +
         " " + kBuildTime + ")\n";
}

int runTool(const std::vector<std::string>& arguments) {
  keepRunningWhenOutputCloses();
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
  if (options.sourceOutput && !options.metricsFile.empty()) {
    printWarning(getMessage(kMsgSourceNoIndexed));
  }
  bool succeeded = false;
  try {
    succeeded = generateAll(options);
  } catch (const std::bad_alloc&) {
    // Wherever memory ran out, the outputs are dropped with the set and the run fails with
    // a word rather than ending without one.
    printError(getMessage(kMsgOutOfMemory));
  }
  if (!succeeded) return 1;
  // A check writes nothing: its summary line is its result.
  if (options.checkOnly) return 0;
  printInfo(getMessage(kMsgSucceeded));
  return 0;
}

}  // namespace korvane
