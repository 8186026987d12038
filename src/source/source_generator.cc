#include "source/source_generator.h"

#include <string>

#include "driver/messages.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "replace/text_replacer.h"
#include "source/source_lines.h"

namespace korvane {

namespace {

// File names fold only ASCII capitals, so EN and en meet in one file on every file system
// alike, and the bytes of other scripts stay as they are.
std::string asciiLowerCase(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

bool SourceGenerator::generate(const Options& options) {
  if (!table.load(options.inputFile)) {
    printError(getMessage(kMsgReadCsvFailed, {argString(pathToUtf8(options.inputFile))}));
    return false;
  }

  if (!options.replaceFiles.empty()) {
    // The replaced copies take the place of the .inc files: their content reaches the
    // application only through the commands, and the first failing pass ends the run.
    return replaceFiles(*this, options.replaceFiles, options.outputDirectory, false, true, false);
  }

  const std::filesystem::path baseName = joinPath(options.outputDirectory, options.prefix);
  if (!writeIdentifierListFile(baseName)) {
    printError(getMessage(kMsgCreateIdentifierListFailed, {argString(pathToUtf8(baseName))}));
    return false;
  }
  // A table that cannot be written fails the run, but the other languages are still
  // written, so one bad column does not hide what is wrong with the next.
  bool succeeded = true;
  for (int32_t column = 1; column < table.columnCount; ++column) {
    if (!writeMessageTableFile(baseName, column)) succeeded = false;
  }
  return succeeded;
}

bool SourceGenerator::writeIdentifierListFile(const std::filesystem::path& baseName) {
  std::filesystem::path fileName = baseName;
  fileName += "_id.inc";
  // Printed before the open, so that a failure names the file it was about.
  printInfo(getMessage(kMsgOutputIdentifierList, {argString(pathToUtf8(fileName))}));
  File file;
  if (!openFile(file, fileName, "w")) return false;
  writeIdentifierLines(file, table, {});
  // A full disk shows only here: the stream remembers every failed write.
  return file.close();
}

bool SourceGenerator::writeMessageTableFile(const std::filesystem::path& baseName, int32_t column) {
  const std::string_view language = table.cell(0, column);
  // A column without a name is no language: it has no file, and that is no failure.
  if (language.empty()) return true;
  // A separator in the name would put the table outside the output directory (and on
  // Windows some characters cannot be in a file name at all); such a column still serves
  // the replace commands, which name no file after it.
  if (!isPortableFileNameComponent(language)) {
    printError(getMessage(kMsgLanguageNotFileName, {argString(language)}));
    return false;
  }

  std::filesystem::path fileName = baseName;
  fileName += pathFromUtf8("_" + asciiLowerCase(language) + ".inc");
  const std::string shownName = pathToUtf8(fileName);
  printInfo(getMessage(kMsgOutputMessageTable, {argString(shownName)}));

  File file;
  bool written = openFile(file, fileName, "w");
  if (written) {
    writeMessageLines(file, table, column, {});
    written = file.close();
  }
  if (!written) {
    // Without this the application's build would go on with a stale or missing table.
    printError(getMessage(kMsgOutputMessageTableFailed, {argString(shownName)}));
    return false;
  }
  return true;
}

}  // namespace korvane
