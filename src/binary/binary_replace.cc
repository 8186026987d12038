// The binary output's answers to the generator commands of a replacement pass: the lines
// of the hash list include files, each with the command's indent in front.

#include "binary/binary_generator.h"
#include "driver/messages.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace korvane {

namespace {

// " = 0x" + eight digits + ",\n", built by hand: a list of many thousand identifiers
// should not cost a formatted print per line.
void writeHashLines(File& out, const std::vector<HashedName>& entries, std::string_view indent) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char tail[] = " = 0x00000000,\n";
  constexpr size_t kFirstDigit = 5;
  for (const HashedName& entry : entries) {
    for (size_t i = 0; i < 8; ++i) {
      tail[kFirstDigit + i] = kDigits[(entry.hash >> (28 - 4 * i)) & 0xF];
    }
    out.write(indent);
    out.write(entry.name);
    out.write(tail, sizeof tail - 1);
  }
}

}  // namespace

bool BinaryGenerator::processCommand(File& out, const TextReplaceCommand& command,
                                     const std::filesystem::path& fileToReplace) {
  switch (command.command) {
    case ReplaceCommandKind::IdentifierList:
      writeHashLines(out, identifiers, command.indent);
      return true;
    case ReplaceCommandKind::LanguageList:
      writeHashLines(out, languages, command.indent);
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
