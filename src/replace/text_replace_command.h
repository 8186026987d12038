#pragma once
// Replace commands: the lines of a file to replace, and the interface through which a
// generator expands the commands that only it can answer.

#include <cstdint>
#include <filesystem>
#include <string>

#include "korvane/hash.h"

namespace korvane {

class File;

// Command and condition keywords are hashed with the fixed seed of names the tool reads
// from files it did not write, so that no --hash-seed changes what a command is.
constexpr uint32_t kCommandHashSeed = kMessageFileDefaultSeed;

// Command kinds: the hash of the keyword with the fixed seed.
enum class ReplaceCommandKind : uint32_t {
  If = hashName("IF", kCommandHashSeed),
  Elif = hashName("ELIF", kCommandHashSeed),
  Else = hashName("ELSE", kCommandHashSeed),
  Endif = hashName("ENDIF", kCommandHashSeed),
  OutputName = hashName("OUTPUT_NAME", kCommandHashSeed),
  Text = hashName("PUT", kCommandHashSeed),
  IdentifierList = hashName("ID_LIST", kCommandHashSeed),
  LanguageList = hashName("LANGUAGE_LIST", kCommandHashSeed),
  MessageTable = hashName("MESSAGE_LIST", kCommandHashSeed),
  Unknown = 0,
};

// Conditions of "IF" and "ELIF": the hash of the keyword with the fixed seed.
enum class ReplaceCondition : uint32_t {
  True = hashName("TRUE", kCommandHashSeed),
  False = hashName("FALSE", kCommandHashSeed),
  Binary = hashName("BINARY", kCommandHashSeed),
  Source = hashName("SOURCE", kCommandHashSeed),
  Indexed = hashName("INDEXED", kCommandHashSeed),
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
