// The binary output's stages: the name tables from the sheet, the pools from the tables,
// then the binary message file and the hash lists or the replacement passes. Each step
// reports its own failure and ends the run; the files are written as outputs of the run,
// which the driver puts in place only when all succeeded.

#include "outputs/binary/binary_generator.h"

#include <new>

#include "console/file_errors.h"
#include "console/messages.h"
#include "outputs/binary/binary_file.h"
#include "outputs/binary/hash_lists.h"
#include "outputs/binary/indexed_pool.h"
#include "platform/platform.h"
#include "replace/text_replacer.h"
#include "tasks/tasks.h"

namespace korvane {

namespace {

// What the files' names end in after the prefix: one place for the run and its list.
constexpr const char* kBinarySuffix = ".bin";
constexpr const char* kIdentifierListSuffix = "_id_hash.inc";
constexpr const char* kLanguageListSuffix = "_lang_hash.inc";

std::filesystem::path outputPath(const Options& options, const char* suffix) {
  // Plain concatenation to the path's text: a prefix ending in "." keeps its dot.
  std::filesystem::path name = joinPath(options.outputDirectory, options.prefix);
  name += suffix;
  return name;
}

// Runs a step that may run out of memory (a sheet too large for the machine): false then,
// as for the step's own failures, with `ranOut` set, so that the step's line is followed by
// the out-of-memory one (printRanOut) instead of ending the run without a word.
template <class Step>
bool withinMemory(Step step, bool& ranOut) {
  ranOut = false;
  try {
    return step();
  } catch (const std::bad_alloc&) {
    ranOut = true;
    return false;
  }
}

void printRanOut(bool ranOut) {
  if (ranOut) printError(getMessage(kMsgOutOfMemory));
}

// Prints catalog message `message` about `path`, as a line of the run or as an error.
void printAbout(int message, const std::filesystem::path& path) {
  printInfo(getMessage(message, {argString(pathToUtf8(path))}));
}
void printErrorAbout(int message, const std::filesystem::path& path) {
  printError(getMessage(message, {argString(pathToUtf8(path))}));
}

}  // namespace

void BinaryGenerator::begin(const Options& options) {
  printInfo(getMessage(kMsgUsingHashSeed, {argUInt(options.hashSeed)}));
}

SheetCheckSettings BinaryGenerator::checkSettings(const Options& options) const {
  SheetCheckSettings settings;
  settings.strict = options.strict;
  return settings;
}

bool BinaryGenerator::take(const CsvTable& sheet, const Options& options, OutputSet& outputs) {
  if (!options.metricsFile.empty()) outputs.addInput(InputRole::Metrics, options.metricsFile);
  sheet_ = &sheet;
  sheetName_ = pathToUtf8(options.inputFile);
  bool ranOut = false;
  if (withinMemory([&] { return buildNameTables(sheet, options.hashSeed, tables_); }, ranOut)) {
    return true;
  }
  printErrorAbout(kMsgReadCsvFailed, options.inputFile);
  printRanOut(ranOut);
  reportInputKind(options.inputFile);
  return false;
}

size_t BinaryGenerator::nameErrorCount() const { return identifiersUnique(tables_) ? 0 : 1; }

void BinaryGenerator::reportNameErrors() const { reportCollisions(tables_, sheet_, sheetName_); }

bool BinaryGenerator::build(const Options& options) {
  bool ranOut = false;
  // The offset pool is sized first, and every text's entry is set as the pool is laid out.
  if (!withinMemory(
          [this] {
            offsets_ = PoolOffsets(static_cast<size_t>(tables_.textCount()));
            return true;
          },
          ranOut)) {
    printError(getMessage(kMsgBuildOffsetPoolFailed));
    printRanOut(ranOut);
    return false;
  }
  return buildPool(options);
}

bool BinaryGenerator::buildPool(const Options& options) {
  if (options.output != OutputKind::Indexed) {
    if (layOutPlainPool(tables_, pool_, offsets_)) return true;
    printError(getMessage(kMsgBuildMessagePoolFailed));
    return false;
  }
  if (!readFont(options.metricsFile)) return false;
  bool ranOut = false;
  if (withinMemory(
          [this] {
            return buildIndexedPool(tables_, font_.table(), sheet_, sheetName_, pool_, offsets_);
          },
          ranOut)) {
    return true;
  }
  printError(getMessage(kMsgBuildMessagePoolFailed));
  printRanOut(ranOut);
  return false;
}

bool BinaryGenerator::readFont(const std::filesystem::path& path) {
  printAbout(kMsgUsingMetrics, path);
  clearLastFileError();
  if (readFontMetrics(path, font_)) return true;
  printErrorAbout(kMsgReadFontMetricsFailed, path);
  printFileError(path, lastFileError());
  reportInputKind(path);
  return false;
}

bool BinaryGenerator::generate(const Options& options, OutputSet& outputs) {
  if (options.replaceFiles.empty()) return writeWithHashLists(options, outputs);
  // With files to replace, their commands give the hash lines instead of the two lists.
  return writeBinary(outputs, outputPath(options, kBinarySuffix)) &&
         replaceFiles(*this, outputs, options.replaceFiles, options.outputDirectory,
                      options.output);
}

bool BinaryGenerator::outputPaths(const CsvTable&, const Options& options,
                                  std::vector<std::filesystem::path>& paths) {
  paths.push_back(outputPath(options, kBinarySuffix));
  if (!options.replaceFiles.empty()) {
    return nameCopies(*this, options.replaceFiles, options.outputDirectory, options.output, paths);
  }
  paths.push_back(outputPath(options, kIdentifierListSuffix));
  paths.push_back(outputPath(options, kLanguageListSuffix));
  return true;
}

bool BinaryGenerator::writeBinary(OutputSet& outputs, const std::filesystem::path& path,
                                  const std::function<void()>& opened) {
  printAbout(kMsgOutputBinary, path);
  clearLastFileError();
  if (writeBinaryFile(outputs, path, {tables_, offsets_, pool_}, opened)) return true;
  printErrorAbout(kMsgOutputBinaryFailed, path);
  printFileError(path, lastFileError());
  return false;
}

bool BinaryGenerator::writeWithHashLists(const Options& options, OutputSet& outputs) {
  // The hash lists depend on nothing the binary file is made of: they are written beside it,
  // as the system copies each file's bytes under a lock of that file alone. They are opened
  // after the binary file, as they would be one after another, and their lines come after
  // its own.
  struct List {
    std::filesystem::path path;
    const std::vector<HashedName>& entries;
    int line;     // the message that names it
    int failure;  // the message of its failure
    bool written = false;
    int error = 0;  // why it failed, as the system said
    bool ranOut = false;
  };
  List lists[2] = {{outputPath(options, kIdentifierListSuffix), tables_.identifiers,
                    kMsgOutputIdentifierList, kMsgOutputIdentifierHashFailed},
                   {outputPath(options, kLanguageListSuffix), tables_.languages,
                    kMsgOutputLanguageList, kMsgOutputLanguageHashFailed}};
  BackgroundTask listWriter;
  auto writeLists = [&] {
    for (List& list : lists) {
      clearLastFileError();
      list.written = withinMemory(
          [&] { return writeHashList(outputs, list.path, list.entries, list.failure); },
          list.ranOut);
      list.error = lastFileError();
      if (!list.written) return;
    }
  };
  if (!writeBinary(outputs, outputPath(options, kBinarySuffix),
                   [&] { listWriter.start(writeLists); })) {
    return false;
  }
  listWriter.wait();
  for (const List& list : lists) {
    printAbout(list.line, list.path);
    if (!list.written) {
      printErrorAbout(list.failure, list.path);
      if (list.ranOut) {
        printRanOut(true);
      } else {
        printFileError(list.path, list.error);
      }
      return false;
    }
  }
  return true;
}

}  // namespace korvane
