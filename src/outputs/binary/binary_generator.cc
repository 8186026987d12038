// The binary output's run: tables, pools, the binary message file, then the hash lists or
// the replacement passes. Each step reports its own failure and ends the run; the files are
// written as outputs of the run, which the caller puts in place only when all succeeded.

#include "outputs/binary/binary_generator.h"

#include <functional>
#include <new>

#include "console/file_errors.h"
#include "console/messages.h"
#include "platform/platform.h"
#include "replace/text_replacer.h"
#include "checks/sheet_checks.h"
#include "readers/sheet_report.h"
#include "tasks/tasks.h"

namespace korvane {

namespace {

std::filesystem::path withSuffix(const std::filesystem::path& base, const char* suffix) {
  // Plain concatenation to the path's text: a prefix ending in "." keeps its dot.
  std::filesystem::path name = base;
  name += suffix;
  return name;
}

// Runs a step that may run out of memory (a sheet too large for the machine): false then,
// as for the step's own failures, instead of ending the run without a word.
template <class Step>
bool withinMemory(Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void reportPath(int message, const std::filesystem::path& path, bool error) {
  const std::string text = getMessage(message, {argString(pathToUtf8(path))});
  if (error) {
    printError(text);
  } else {
    printInfo(text);
  }
}

}  // namespace

bool BinaryGenerator::generate(const Options& options, OutputSet& outputs) {
  hashSeed = options.hashSeed;
  printInfo(getMessage(kMsgUsingHashSeed, {argUInt(hashSeed)}));

  // Every file the run reads is noted before it is read: no output may be put in its place.
  outputs.addInput(InputRole::Sheet, options.inputFile);
  if (!options.metricsFile.empty()) outputs.addInput(InputRole::Metrics, options.metricsFile);
  if (!withinMemory([&] { return loadTables(options.inputFile, options.sheetShiftJis); })) {
    if (unloadedSheet_ != nullptr) {
      reportSheetFailure(*unloadedSheet_, options.inputFile);
    } else {
      reportPath(kMsgReadCsvFailed, options.inputFile, true);
    }
    reportInputKind(options.inputFile);
    return false;
  }
  if (sheet_ != nullptr) warnAboutHeader(*sheet_, options.inputFile);
  // The sheet's errors all lie in its names, which are checked first: a run that stops
  // (or only checks) shows every finding before anything is built. A run that goes on
  // checks the texts, which can only warn, beside building and writing the binary file.
  SheetChecks checks;
  const SheetCheckSettings settings{false, options.strict, false};
  if (!withinMemory([&] {
        checks.checkNames(*sheet_, settings);
        return true;
      })) {
    reportPath(kMsgReadCsvFailed, options.inputFile, true);
    return false;
  }
  size_t errors = checks.errorCount() + (identifiersUnique() ? 0 : 1);
  BackgroundTask textChecks;
  if (errors > 0 || options.strict || options.checkOnly) {
    if (!withinMemory([&] {
          checks.checkTexts(*sheet_, settings);
          return true;
        })) {
      reportPath(kMsgReadCsvFailed, options.inputFile, true);
      return false;
    }
    checks.print(options.inputFile, *sheet_);
    // Two identifiers with one hash would leave one text unreachable in the file, so the
    // run stops here, before any file is written; the user picks another seed.
    reportCollisions(options.inputFile);
    if (!options.checkOnly) {
      if (options.strict && checks.warningCount() > 0) {
        printError(getMessage(kMsgStrictFailed, {argUInt(checks.warningCount())}));
      }
      if (errors > 0 || checks.warningCount() > 0) return false;
    }
  } else {
    textChecks.start([&] { checks.checkTexts(*sheet_, settings); });
  }
  // The text checks read the sheet: they are done before it goes.
  std::vector<std::pair<bool, std::string>> findingLines;
  bool textsChecked = errors > 0 || options.strict || options.checkOnly;
  auto finishTextChecks = [&] {
    if (textsChecked) return true;
    textsChecked = true;
    if (!withinMemory([&] {
          textChecks.wait();
          findingLines = checks.lines(options.inputFile, *sheet_);
          return true;
        })) {
      reportPath(kMsgReadCsvFailed, options.inputFile, true);
      return false;
    }
    return true;
  };

  if (options.metricsFile.empty()) {
    if (!buildMessagePool()) {
      printError(getMessage(kMsgBuildMessagePoolFailed));
      return false;
    }
  } else {
    reportPath(kMsgUsingMetrics, options.metricsFile, false);
    clearLastFileError();
    if (!readFontMetrics(options.metricsFile)) {
      reportPath(kMsgReadFontMetricsFailed, options.metricsFile, true);
      printFileError(options.metricsFile, lastFileError());
      reportInputKind(options.metricsFile);
      return false;
    }
    if (!withinMemory([this] { return buildIndexedMessagePool(); })) {
      printError(getMessage(kMsgBuildMessagePoolFailed));
      return false;
    }
  }
  if (!withinMemory([this] { return buildOffsetPool(); })) {
    printError(getMessage(kMsgBuildOffsetPoolFailed));
    return false;
  }
  if (options.checkOnly) {
    // Everything the run would read has been read, and nothing is written.
    const bool replaced = parseFilesToReplace(*this, options.replaceFiles, options.output);
    checks.printStatistics();
    errors += replaced ? 0 : 1;
    printCheckSummary(errors, checks.warningCount());
    return errors == 0 && checks.warningCount() == 0;
  }
  // An indexed pool holds every text in its own form now, so neither the sheet nor the
  // matrix is read again once the text checks are done; the plain pool is written from the
  // sheet's texts.
  if (indexed) {
    if (!finishTextChecks()) return false;
    retireTexts();
  }
  const std::filesystem::path base = joinPath(options.outputDirectory, options.prefix);
  const std::filesystem::path binaryName = withSuffix(base, ".bin");
  const std::filesystem::path identifierName = withSuffix(base, "_id_hash.inc");
  const std::filesystem::path languageName = withSuffix(base, "_lang_hash.inc");
  // Without files to replace, the hash lists depend on nothing the binary file is made of:
  // they are written beside it, as the system copies each file's bytes under a lock of that
  // file alone. They are opened after the binary file, as they would be one after another,
  // and their lines come after its own.
  struct ListResult {
    bool written = false;
    int error = 0;  // why it failed, as the system said
  };
  ListResult lists[2];
  BackgroundTask listWriter;
  auto writeLists = [&] {
    const std::filesystem::path* names[2] = {&identifierName, &languageName};
    const std::vector<HashedName>* entries[2] = {&identifiers, &languages};
    const int failures[2] = {kMsgOutputIdentifierHashFailed, kMsgOutputLanguageHashFailed};
    for (size_t k = 0; k < 2; ++k) {
      clearLastFileError();
      lists[k].written =
          withinMemory([&] { return writeHashList(outputs, *names[k], *entries[k], failures[k]); });
      lists[k].error = lastFileError();
      if (!lists[k].written) return;
    }
  };
  std::function<void()> opened;
  if (options.replaceFiles.empty()) opened = [&] { listWriter.start(writeLists); };
  reportPath(kMsgOutputBinary, binaryName, false);
  clearLastFileError();
  if (!writeBinaryFile(outputs, binaryName, opened)) {
    reportPath(kMsgOutputBinaryFailed, binaryName, true);
    printFileError(binaryName, lastFileError());
    return false;
  }
  // The offsets live on in the offset pool; neither the matrix nor the sheet is read
  // again once the text checks are done.
  if (!finishTextChecks()) return false;
  retireTexts();

  if (options.replaceFiles.empty()) {
    listWriter.wait();
    reportPath(kMsgOutputIdentifierList, identifierName, false);
    if (!lists[0].written) {
      reportPath(kMsgOutputIdentifierHashFailed, identifierName, true);
      printFileError(identifierName, lists[0].error);
      return false;
    }
    reportPath(kMsgOutputLanguageList, languageName, false);
    if (!lists[1].written) {
      reportPath(kMsgOutputLanguageHashFailed, languageName, true);
      printFileError(languageName, lists[1].error);
      return false;
    }
  } else if (!replaceFiles(*this, outputs, options.replaceFiles, options.outputDirectory,
                           options.output)) {
    // With files to replace, their commands give the hash lines instead of the two lists.
    return false;
  }
  // The warnings come after the outputs' lines, as the texts were checked beside them.
  printLines(findingLines);
  if (options.statistics) checks.printStatistics();
  return true;
}

}  // namespace korvane
