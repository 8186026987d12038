// The binary output's answers to the generator commands of a replacement pass: the lines
// of the hash list include files, each with the command's indent in front.

#include "console/messages.h"
#include "outputs/binary/binary_generator.h"
#include "outputs/binary/hash_lists.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {

bool BinaryGenerator::processCommand(File& out, const TextReplaceCommand& command,
                                     const std::filesystem::path& fileToReplace) {
  switch (command.command) {
    case ReplaceCommandKind::IdentifierList:
      writeHashLines(out, tables_.identifiers, command.indent);
      return true;
    case ReplaceCommandKind::LanguageList:
      writeHashLines(out, tables_.languages, command.indent);
      return true;
    default:
      // A message table names texts by position, which the binary file does not offer;
      // the rest of the copy is still useful, so this only warns.
      printWarning(getMessage(kMsgCommandNotForBinary,
                              {argString(pathToUtf8(fileToReplace)), argUInt(command.lineNumber),
                               argString(command.name)}));
      return true;
  }
}

}  // namespace korvane
