// The source output's answers to the generator commands of a replacement pass: the lines
// of its identifier list and message tables, and the list of language names, each with
// the command's indent in front.

#include "console/messages.h"
#include "outputs/source/source_generator.h"
#include "outputs/source/source_lines.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {

bool SourceGenerator::processCommand(File& out, const TextReplaceCommand& command,
                                     const std::filesystem::path& fileToReplace) {
  const CsvTable& table = *sheet_;
  switch (command.command) {
    case ReplaceCommandKind::IdentifierList:
      writeIdentifierLines(out, table, command.indent);
      return true;
    case ReplaceCommandKind::LanguageList:
      // Every column is listed, one without a name too, so that the n-th entry is the
      // n-th language column whatever the header holds.
      for (int32_t column = 1; column < table.columnCount; ++column) {
        out.write(command.indent);
        out.write(table.cell(0, column));
        out.write(",\n");
      }
      return true;
    case ReplaceCommandKind::MessageTable:
      // Exact bytes, as the header names the column: the first column of that name wins.
      for (int32_t column = 1; column < table.columnCount; ++column) {
        if (table.cell(0, column) == command.parameter) {
          writeMessageLines(out, table, column, command.indent);
          return true;
        }
      }
      printError(getMessage(kMsgLanguageNotFound,
                            {argString(pathToUtf8(fileToReplace)), argUInt(command.lineNumber),
                             argString(command.parameter)}));
      return false;
    default:
      return true;
  }
}

}  // namespace korvane
