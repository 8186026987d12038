// The replacement pass: writes the copy of one file to replace, with the conditional lines
// written here and the lists and tables left to the generator that runs the pass.

#include <map>
#include <string>

#include "console/file_errors.h"
#include "console/messages.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "platform/replacing.h"
#include "replace/text_replacer.h"

namespace korvane {

namespace {

// The spaces after each keyword are part of the format the users' headers already hold,
// so that a re-generated copy differs from the last one only where the sheet changed.
constexpr std::string_view kIfStart = "#if ";
constexpr std::string_view kIfMiddle = "   /* auto generated: IF:";
constexpr std::string_view kElifStart = "#elif ";
constexpr std::string_view kElifMiddle = " /* auto generated: ELIF:";
constexpr std::string_view kConditionEnd = " */\n";
constexpr std::string_view kElseLine = "#else   /* auto generated */\n";
constexpr std::string_view kEndifLine = "#endif  /* auto generated */\n";

void writeConditional(File& out, const TextReplaceCommand& record, std::string_view start,
                      std::string_view middle, int value) {
  out.write(record.indent);
  out.write(start);
  out.put(value != 0 ? '1' : '0');
  out.write(middle);
  out.write(record.parameter);
  out.write(kConditionEnd);
}

}  // namespace

int conditionValue(ReplaceCondition condition, OutputKind output) {
  switch (condition) {
    case ReplaceCondition::True:
      return 1;
    case ReplaceCondition::False:
      return 0;
    case ReplaceCondition::Binary:
      return output != OutputKind::Source ? 1 : 0;
    case ReplaceCondition::Source:
      return output == OutputKind::Source ? 1 : 0;
    case ReplaceCondition::Indexed:
      return output == OutputKind::Indexed ? 1 : 0;
  }
  return 0;
}

std::filesystem::path TextReplacer::copyPath(const std::filesystem::path& outputDirectory,
                                             const std::filesystem::path& fileToReplace) const {
  std::filesystem::path path =
      joinPath(outputDirectory, outputName.empty() ? lastPathComponent(fileToReplace) : outputName);
  // The file being read is never written: truncating it would lose the user's template.
  if (isSameExistingFile(path, fileToReplace)) path += ".replaced";
  return path;
}

bool TextReplacer::execute(OutputSet& outputs, const std::filesystem::path& outputDirectory,
                           const std::filesystem::path& fileToReplace) {
  if (!parseCommands(fileToReplace)) return false;

  const std::filesystem::path outputPath = copyPath(outputDirectory, fileToReplace);
  const std::string shownOutput = pathToUtf8(outputPath);
  printInfo(getMessage(kMsgExecuteReplace,
                       {argString(pathToUtf8(fileToReplace)), argString(shownOutput)}));

  // Opening a pipe for writing waits for its reader, and a socket cannot be opened at all: a
  // copy is a header for a build, never a stream (a device such as the null one is written).
  const FileKind kind = fileKind(outputPath);
  if (kind == FileKind::Fifo || kind == FileKind::Socket) {
    printError(getMessage(kMsgOpenFileFailed, {argString(shownOutput)}));
    printError(getMessage(kMsgCopyIsPipe, {argString(shownOutput)}));
    return false;
  }
  File out;
  size_t slot = 0;
  if (!outputs.open(out, outputPath, "w", kMsgWriteFileFailed, shownOutput, slot)) {
    printError(getMessage(kMsgOpenFileFailed, {argString(shownOutput)}));
    printFileError(outputPath, out.errorCode());
    return false;
  }

  for (const TextReplaceCommand& record : commands) {
    switch (record.command) {
      case ReplaceCommandKind::Text:
        out.write(record.parameter);
        break;
      case ReplaceCommandKind::If:
        writeConditional(out, record, kIfStart, kIfMiddle,
                         conditionValue(record.condition, output));
        break;
      case ReplaceCommandKind::Elif:
        writeConditional(out, record, kElifStart, kElifMiddle,
                         conditionValue(record.condition, output));
        break;
      case ReplaceCommandKind::Else:
        out.write(record.indent);
        out.write(kElseLine);
        break;
      case ReplaceCommandKind::Endif:
        out.write(record.indent);
        out.write(kEndifLine);
        break;
      case ReplaceCommandKind::IdentifierList:
      case ReplaceCommandKind::LanguageList:
      case ReplaceCommandKind::MessageTable:
        if (!processor.processCommand(out, record, fileToReplace)) {
          // The generator has said why; a copy without its table is never put in place.
          outputs.close(out, slot);
          return false;
        }
        break;
      default:
        break;
    }
  }

  // A full disk or a failing device shows only once the buffered output is flushed.
  if (!outputs.close(out, slot)) {
    printError(getMessage(kMsgWriteFileFailed, {argString(shownOutput)}));
    printFileError(outputPath, out.errorCode());
    return false;
  }
  return true;
}

bool replaceFiles(TextReplaceCommandProcessor& processor, OutputSet& outputs,
                  const std::vector<std::filesystem::path>& files,
                  const std::filesystem::path& outputDirectory, OutputKind output) {
  for (const std::filesystem::path& file : files) outputs.addInput(InputRole::FileToReplace, file);
  // The file each copy reaches, with the file it is a copy of: two copies in one place
  // would keep only the last, so they fail the run, whichever way their names meet.
  std::map<std::filesystem::path, const std::filesystem::path*> copies;
  for (const std::filesystem::path& file : files) {
    // A fresh replacer per file: nothing of one file's commands carries over to the next.
    TextReplacer replacer(processor);
    replacer.output = output;
    if (!replacer.execute(outputs, outputDirectory, file)) return false;
    const std::filesystem::path copy = replacer.copyPath(outputDirectory, file);
    const auto [found, added] = copies.emplace(realOutputPath(copy), &file);
    // One file named twice makes one copy twice over, which is no collision.
    if (!added && !isSameExistingFile(*found->second, file)) {
      printError(
          getMessage(kMsgCopiesMeet, {argString(pathToUtf8(*found->second)),
                                      argString(pathToUtf8(file)), argString(pathToUtf8(copy))}));
      return false;
    }
  }
  return true;
}

bool nameCopies(TextReplaceCommandProcessor& processor,
                const std::vector<std::filesystem::path>& files,
                const std::filesystem::path& outputDirectory, OutputKind output,
                std::vector<std::filesystem::path>& paths) {
  for (const std::filesystem::path& file : files) {
    TextReplacer replacer(processor);
    replacer.output = output;
    if (!replacer.parseCommands(file)) return false;
    paths.push_back(replacer.copyPath(outputDirectory, file));
  }
  return true;
}

bool parseFilesToReplace(TextReplaceCommandProcessor& processor,
                         const std::vector<std::filesystem::path>& files, OutputKind output) {
  bool parsed = true;
  for (const std::filesystem::path& file : files) {
    // Every file is read, so that one run shows the mistakes of all of them.
    TextReplacer replacer(processor);
    replacer.output = output;
    if (!replacer.parseCommands(file)) parsed = false;
  }
  return parsed;
}

}  // namespace korvane
