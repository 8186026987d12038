#include "driver/run.h"

#include <cstdio>

#include "binary/binary_generator.h"
#include "driver/command_line.h"
#include "driver/messages.h"
#include "driver/version.h"
#include "platform/platform.h"
#include "source/source_generator.h"

namespace korvane {

namespace {

constexpr uint16_t kPrimaryLanguageMask = 0x3FF;
constexpr uint16_t kPrimaryLanguageJapanese = 0x11;

void chooseConsoleLanguage() {
  if ((userDefaultLanguage() & kPrimaryLanguageMask) != kPrimaryLanguageJapanese) return;
  const int codePage = multibyteCodePage();
  if (codePage == 65001 || codePage == 932) japaneseMessages = 1;
}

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
  chooseConsoleLanguage();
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
  bool succeeded;
  if (options.sourceOutput) {
    if (!options.metricsFile.empty()) printWarning(getMessage(kMsgSourceNoIndexed));
    succeeded = runGenerator<SourceGenerator>(options);
  } else {
    succeeded = runGenerator<BinaryGenerator>(options);
  }
  if (!succeeded) return 1;
  printInfo(getMessage(kMsgSucceeded));
  return 0;
}

}  // namespace korvane
