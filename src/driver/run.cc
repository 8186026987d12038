#include "driver/run.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "checks/check_stage.h"
#include "console/messages.h"
#include "console/version.h"
#include "driver/command_line.h"
#include "driver/exchange_stages.h"
#include "driver/generators.h"
#include "driver/team_stage.h"
#include "exchange/exchange_run.h"
#include "output_set/depfile.h"
#include "output_set/output_set.h"
#include "outputs/characters/character_list.h"
#include "platform/platform.h"
#include "platform/standard_output.h"
#include "readers/read_stage.h"
#include "readers/sheet_reader.h"
#include "replace/text_replacer.h"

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

// A run, stage by stage: the sheet is read into the one table every later stage reads, its
// names checked (its texts too, beside the outputs, unless the run stops or only checks),
// what the output's files need built, the files written into the output set, and the set
// put in place with the dependency file. Until then no file of the user's has changed, so a
// failure anywhere leaves them all; each stage reports its own failure.
bool runStages(const Options& options, Generator& generator, CsvTable& sheet, OutputSet& outputs) {
  generator.begin(options);
  if (!readSheetStage(options, outputs, sheet)) return false;
  TeamColumns team;
  if (!teamStage(options, sheet, team)) return false;
  if (!generator.take(sheet, options, outputs)) return false;
  SheetCheckSettings settings = generator.checkSettings(options);
  settings.generatedColumn = team.pseudoColumn;
  CheckStage checks(options, settings, sheet, &team);
  CharacterListOutput characters;
  if (!characters.take(sheet, options)) return false;
  if (!checks.checkNames(generator.nameErrorCount(), [&] { generator.reportNameErrors(); })) {
    return false;
  }
  if (!generator.build(options)) return false;
  // A check has read what a run would read and writes nothing, not even the depfile.
  if (options.checkOnly) {
    return checks.summarize(parseFilesToReplace(generator, options.replaceFiles, options.output));
  }
  if (!generator.generate(options, outputs)) return false;
  if (!characters.write(options, outputs)) return false;
  // The texts' warnings come after the outputs' lines, as the texts were checked beside them.
  if (!checks.finish()) return false;
  if (!options.depfile.empty() && !writeDependencyFile(outputs, options.depfile)) return false;
  return outputs.commit();
}

// Prints the paths one per line, each once (as the dependency file lists them), in UTF-8
// whatever the console's code page, so that a build reads them as they are; false, printing
// none of them, when one holds a line break.
bool printOutputList(const std::vector<std::filesystem::path>& paths) {
  std::string list;
  std::set<std::filesystem::path> seen;
  for (const std::filesystem::path& path : paths) {
    if (!seen.insert(path).second) continue;
    const std::string name = pathToUtf8(path);
    if (name.find_first_of("\r\n") != std::string::npos) {
      printError(getMessage(kMsgListLineBreak, {argString(name)}));
      return false;
    }
    list.append(name).push_back('\n');
  }
  if (writeStandardOutputBytes(list)) return true;
  printError(getMessage(kMsgListNotWritten));
  return false;
}

// A list of the outputs reads what their names come from as the run reads it, so that it
// fails where the run would fail to read: the sheet, and the files to replace for their
// OUTPUT_NAME commands. Nothing is checked or built (the run reports the sheet's mistakes),
// and nothing is written, not even the dependency file, which is no output of the run.
bool listStages(const Options& options, Generator& generator, CsvTable& sheet, OutputSet& inputs) {
  if (!readSheetStage(options, inputs, sheet)) return false;
  TeamColumns team;
  if (!teamStage(options, sheet, team)) return false;
  std::vector<std::filesystem::path> paths;
  if (isExchangeRun(options)) {
    exchangeOutputPaths(options, sheet, team, paths);
  } else {
    if (!generator.outputPaths(sheet, options, paths)) return false;
    CharacterListOutput::outputPaths(options, paths);
  }
  // A check writes no file, yet reads its inputs as a run does.
  if (options.checkOnly) paths.clear();
  return printOutputList(paths);
}

}  // namespace

bool generateAll(const Options& options) {
  // A run with translators' files writes those alone (or the sheet alone).
  if (isExchangeRun(options) && !options.listOutputs) return runExchangeStages(options);
  OutputSet outputs;
  // What a run holds, millions of entries for a large sheet, is left to the end of the
  // process, which takes it back at once: freeing it piece by piece would cost a good part
  // of the run. Every file is closed by the time the outputs are written, and no output may
  // be put in place over an input, so nothing still held is in the way.
  std::unique_ptr<Generator> generator = makeGenerator(options.output);
  auto sheet = std::make_unique<CsvTable>();
  const bool succeeded = options.listOutputs ? listStages(options, *generator, *sheet, outputs)
                                             : runStages(options, *generator, *sheet, outputs);
  if (!kFreeAtExit) {
    generator.release();
    sheet.release();
  }
  return succeeded;
}

int runTool(const std::vector<std::string>& arguments) {
  keepRunningWhenOutputCloses();
  chooseMessageLanguage();
  CommandLine commandLine;
  if (!parseCommandLine(commandLine, arguments)) return 1;
  if (printVersionOrHelp(kToolSyntax, commandLine)) {
    // A build that reads CSV sheets alone says so after its version line.
    if (commandLine.showVersion && !readsSpreadsheets()) printInfo(getMessage(kMsgCsvOnlyBuild));
    return 0;
  }
  const Options& options = commandLine.options;
  // The version line and the usage text above are what was asked for, so only the lines
  // of a run are silenced; a list of the outputs is the only thing on standard output.
  quietInfo = options.quiet || options.listOutputs;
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
  // A check's summary line is its result, and a list of the outputs is its own.
  if (options.checkOnly || options.listOutputs) return 0;
  printInfo(getMessage(kMsgSucceeded));
  return 0;
}

}  // namespace korvane
