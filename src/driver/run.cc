#include "driver/run.h"

#include <cstdio>
#include <new>

#include "outputs/binary/binary_generator.h"
#include "console/messages.h"
#include "console/version.h"
#include "driver/command_line.h"
#include "output_set/depfile.h"
#include "output_set/output_set.h"
#include "platform/standard_output.h"
#include "outputs/source/source_generator.h"

namespace korvane {

namespace {

// Builds made to find leaks free what a run holds before it ends, so that only true leaks
// are reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreeAtExit = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
constexpr bool kFreeAtExit = true;
#else
constexpr bool kFreeAtExit = false;
#endif
#else
constexpr bool kFreeAtExit = false;
#endif

template <typename Generator>
bool runGenerator(const Options& options, OutputSet& outputs) {
  // The generator's tables, millions of entries for a large sheet, are left to the end of
  // the process, which takes them back at once: freeing them one by one would cost a good
  // part of the run. Every file is closed by the time generate returns, and no output may
  // be put in place over an input, so nothing the generator still holds is in the way.
  auto* generator = new Generator;
  const bool succeeded = generator->generate(options, outputs);
  if (kFreeAtExit) delete generator;
  return succeeded;
}

// Runs the generator, then writes the dependency file and puts every output in place;
// until then no file of the user's has changed, so a failure anywhere leaves them all.
bool generateAll(const Options& options) {
  OutputSet outputs;
  const bool generated = options.output == OutputKind::Source ? runGenerator<SourceGenerator>(options, outputs)
                                              : runGenerator<BinaryGenerator>(options, outputs);
  if (!generated) return false;
  // A check has read what a run would read and writes nothing, not even the depfile.
  if (options.checkOnly) return true;
  if (!options.depfile.empty() && !writeDependencyFile(outputs, options.depfile)) return false;
  return outputs.commit();
}

}  // namespace

std::string versionLine() {
  return std::string(kToolName) + " version " + kToolVersion + " (compiled at " + kBuildDate + " " +
         kBuildTime + ")\n";
}

int runTool(const std::vector<std::string>& arguments) {
  keepRunningWhenOutputCloses();
  chooseMessageLanguage();
  CommandLine commandLine;
  if (!parseCommandLine(commandLine, arguments)) return 1;
  if (printVersionOrHelp(kToolSyntax, commandLine)) return 0;
  const Options& options = commandLine.options;
  // The version line and the usage text above are what was asked for, so only the lines
  // of a run are silenced.
  quietInfo = options.quiet;
  if (options.output == OutputKind::Source && !options.metricsFile.empty()) {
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
