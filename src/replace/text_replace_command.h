#pragma once
// Replace commands: the lines of a file to replace, and the interface through which a
// generator expands the commands that only it can answer.

#include <cstdint>
#include <filesystem>
#include <string>

#include "binary/hash.h"

namespace korvane {

class File;

// Command kinds: the hash of the keyword with the fixed seed.
enum class ReplaceCommandKind : uint32_t {
  If = hashName("IF", kFixedHashSeed),
  Elif = hashName("ELIF", kFixedHashSeed),
  Else = hashName("ELSE", kFixedHashSeed),
  Endif = hashName("ENDIF", kFixedHashSeed),
  OutputName = hashName("OUTPUT_NAME", kFixedHashSeed),
  Text = hashName("PUT", kFixedHashSeed),
  IdentifierList = hashName("ID_LIST", kFixedHashSeed),
  LanguageList = hashName("LANGUAGE_LIST", kFixedHashSeed),
  MessageTable = hashName("MESSAGE_LIST", kFixedHashSeed),
  Unknown = 0,
};

// Conditions of "IF" and "ELIF": the hash of the keyword with the fixed seed.
enum class ReplaceCondition : uint32_t {
  True = hashName("TRUE", kFixedHashSeed),
  False = hashName("FALSE", kFixedHashSeed),
  Binary = hashName("BINARY", kFixedHashSeed),
  Source = hashName("SOURCE", kFixedHashSeed),
  Indexed = hashName("INDEXED", kFixedHashSeed),
};

// One line of a file to replace.
struct TextReplaceCommand {
  ReplaceCommandKind command = ReplaceCommandKind::Text;
  ReplaceCondition condition = ReplaceCondition::False;
  std::string name;       // the command name as written
  std::string parameter;  // after ':' up to '$'; for text, the whole line with its line end
  std::string indent;     // the blanks before '$'
  uint32_t lineNumber = 0;
};

// A generator that answers the generator commands (identifier list, language list,
// message table) of a replacement pass.
class TextReplaceCommandProcessor {
 public:
  virtual ~TextReplaceCommandProcessor() = default;
  // Writes the command's lines to `out`; false after a failure it has reported.
  virtual bool processCommand(File& out, const TextReplaceCommand& command,
                              const std::filesystem::path& fileToReplace) = 0;
};

}  // namespace korvane
