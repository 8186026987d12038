#include "outputs/source/source_generator.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/file_errors.h"
#include "console/messages.h"
#include "outputs/source/source_lines.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "replace/text_replacer.h"
#include "tasks/tasks.h"
#include "text/ascii.h"

namespace korvane {

namespace {

// Names that may name one file: some file systems fold the case of other scripts too, and
// Windows drops trailing dots and spaces, so all names outside ASCII share one key and
// those marks are left out of the others.
std::string fileGroupKey(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::string(1, '\x80');
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return asciiLowerCase(name);
}

std::filesystem::path identifierListPath(const std::filesystem::path& baseName) {
  std::filesystem::path path = baseName;
  path += "_id.inc";
  return path;
}

// A column without a name is no language: it has no file, and that is no failure. Neither
// has one whose name cannot be part of a file name, which fails the run.
bool hasTableFile(std::string_view language) {
  return !language.empty() && isPortableFileNameComponent(language);
}

std::filesystem::path messageTablePath(const std::filesystem::path& baseName,
                                       std::string_view language) {
  std::filesystem::path path = baseName;
  path += pathFromUtf8("_" + asciiLowerCase(language) + ".inc");
  return path;
}

// Message tables are written side by side, each on a core of its own, since the system's
// copying of the bytes is most of their cost; up to one per language of the usual sheets.
constexpr size_t kMaxTableThreads = 8;

}  // namespace

void SourceGenerator::Report::print() const {
  for (const auto& [error, text] : lines) {
    if (error) {
      printError(text);
    } else {
      printInfo(text);
    }
  }
}

SheetCheckSettings SourceGenerator::checkSettings(const Options& options) const {
  SheetCheckSettings settings;
  settings.sourceOutput = true;
  settings.strict = options.strict;
  settings.tableFiles = options.replaceFiles.empty();
  return settings;
}

bool SourceGenerator::take(const CsvTable& sheet, const Options&, OutputSet&) {
  sheet_ = &sheet;
  return true;
}

bool SourceGenerator::generate(const Options& options, OutputSet& outputs) {
  if (!options.replaceFiles.empty()) {
    // The replaced copies take the place of the .inc files: their content reaches the
    // application only through the commands, and the first failing pass ends the run.
    return replaceFiles(*this, outputs, options.replaceFiles, options.outputDirectory,
                        OutputKind::Source);
  }
  return writeSourceFiles(joinPath(options.outputDirectory, options.prefix), outputs);
}

bool SourceGenerator::outputPaths(const CsvTable& sheet, const Options& options,
                                  std::vector<std::filesystem::path>& paths) {
  if (!options.replaceFiles.empty()) {
    return nameCopies(*this, options.replaceFiles, options.outputDirectory, OutputKind::Source,
                      paths);
  }
  const std::filesystem::path baseName = joinPath(options.outputDirectory, options.prefix);
  paths.push_back(identifierListPath(baseName));
  for (int32_t column = 1; column < sheet.columnCount; ++column) {
    const std::string_view language = sheet.cell(0, column);
    if (hasTableFile(language)) paths.push_back(messageTablePath(baseName, language));
  }
  return true;
}

std::vector<std::vector<int32_t>> SourceGenerator::tableGroups() const {
  // Columns whose names fold to one file name are written in turn, in column order, so the
  // last one's table is the one left, as when every column is written in turn.
  std::vector<std::vector<int32_t>> groups;
  std::unordered_map<std::string, size_t> groupOfName;
  for (int32_t column = 1; column < sheet_->columnCount; ++column) {
    const auto [it, added] =
        groupOfName.emplace(fileGroupKey(sheet_->cell(0, column)), groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(column);
  }
  return groups;
}

bool SourceGenerator::writeSourceFiles(const std::filesystem::path& baseName,
                                       OutputSet& outputs) const {
  const std::filesystem::path identifierName = identifierListPath(baseName);
  auto identifierListFailed = [&](int error) {
    printError(getMessage(kMsgCreateIdentifierListFailed, {argString(pathToUtf8(baseName))}));
    printFileError(identifierName, error);
    return false;
  };
  // Printed before the open, so that a failure names the file it was about. The list is
  // opened first, as the first output, and written beside the tables.
  printInfo(getMessage(kMsgOutputIdentifierList, {argString(pathToUtf8(identifierName))}));
  File identifierFile;
  size_t identifierSlot = 0;
  clearLastFileError();
  if (!outputs.open(identifierFile, identifierName, "w", kMsgCreateIdentifierListFailed,
                    pathToUtf8(baseName), identifierSlot)) {
    return identifierListFailed(lastFileError());
  }
  // A table that cannot be written fails the run, but the other languages are still
  // written (and then dropped with the run), so one bad column does not hide what is
  // wrong with the next. The messages are kept per column and printed afterwards in column
  // order, so the console reads exactly as if the tables had been written one after another.
  const std::vector<std::vector<int32_t>> groups = tableGroups();
  std::vector<Report> reports(sheet_->columnCount > 1 ? sheet_->columnCount - 1 : 0);
  bool identifiersWritten = false;
  int identifierError = 0;
  runTasks(groups.size() + 1, kMaxTableThreads + 1, [&](size_t task) {
    if (task == 0) {
      clearLastFileError();
      writeIdentifierLines(identifierFile, *sheet_, {});
      // A full disk shows only here: the stream remembers every failed write.
      identifiersWritten = outputs.close(identifierFile, identifierSlot);
      identifierError = lastFileError();
      return;
    }
    for (int32_t column : groups[task - 1]) {
      Report& report = reports[static_cast<size_t>(column - 1)];
      report.written = writeMessageTable(outputs, baseName, column, report);
    }
  });
  // Without the list no table is of use: the run ends as if it had stopped there.
  if (!identifiersWritten) return identifierListFailed(identifierError);
  bool succeeded = true;
  for (const Report& report : reports) {
    report.print();
    if (!report.written) succeeded = false;
  }
  return succeeded;
}

bool SourceGenerator::writeMessageTable(OutputSet& outputs, const std::filesystem::path& baseName,
                                        int32_t column, Report& report) const {
  const CsvTable& table = *sheet_;
  const std::string_view language = table.cell(0, column);
  if (!hasTableFile(language)) {
    if (language.empty()) return true;
    // A separator in the name would put the table outside the output directory (and on
    // Windows some characters cannot be in a file name at all); such a column still serves
    // the replace commands, which name no file after it.
    report.lines.emplace_back(true, getMessage(kMsgLanguageNotFileName, {argString(language)}));
    return false;
  }

  const std::filesystem::path fileName = messageTablePath(baseName, language);
  const std::string shownName = pathToUtf8(fileName);
  report.lines.emplace_back(false, getMessage(kMsgOutputMessageTable, {argString(shownName)}));

  File file;
  size_t slot = 0;
  bool written = outputs.open(file, fileName, "w", kMsgOutputMessageTableFailed, shownName, slot);
  // The tables open side by side: they are listed (in the dependency file) in column order,
  // after the identifier list, whichever opened first.
  if (written) outputs.setListRank(slot, static_cast<uint64_t>(column));
  if (written) {
    writeMessageLines(file, table, column, {});
    written = outputs.close(file, slot);
  }
  if (!written) {
    // Without this the application's build would go on with a stale or missing table.
    report.lines.emplace_back(true,
                              getMessage(kMsgOutputMessageTableFailed, {argString(shownName)}));
    const std::string reason = fileErrorLine(fileName, file.errorCode());
    if (!reason.empty()) report.lines.emplace_back(true, reason);
    return false;
  }
  return true;
}

}  // namespace korvane
