// Reading a file to replace into its records. Every line is read whole, whatever its
// length and whatever bytes it holds: a fixed-size line buffer would split a long text
// line into pieces, and a piece that happened to begin with blanks and a '$' would turn
// into a command (or stop the parse), with every later line number off by one.

#include <cctype>
#include <string>

#include "console/file_errors.h"
#include "console/messages.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "replace/text_replacer.h"

namespace korvane {

namespace {

constexpr ReplaceCommandKind kKnownKinds[] = {
    ReplaceCommandKind::If,         ReplaceCommandKind::Elif,
    ReplaceCommandKind::Else,       ReplaceCommandKind::Endif,
    ReplaceCommandKind::OutputName, ReplaceCommandKind::Text,
    ReplaceCommandKind::IdentifierList, ReplaceCommandKind::LanguageList,
    ReplaceCommandKind::MessageTable,
};

constexpr ReplaceCondition kKnownConditions[] = {
    ReplaceCondition::True,   ReplaceCondition::False,   ReplaceCondition::Binary,
    ReplaceCondition::Source, ReplaceCondition::Indexed,
};

// Names are recognised by their hash alone, so a name is compared against the list of
// kinds rather than trusted to hash to anything but Unknown's value.
ReplaceCommandKind kindOfName(std::string_view name) {
  if (name.empty()) return ReplaceCommandKind::Unknown;
  const uint32_t hash = hashName(name, kCommandHashSeed);
  for (const ReplaceCommandKind kind : kKnownKinds) {
    if (static_cast<uint32_t>(kind) == hash) return kind;
  }
  return ReplaceCommandKind::Unknown;
}

bool conditionOfName(std::string_view name, ReplaceCondition& condition) {
  if (name.empty()) return false;
  const uint32_t hash = hashName(name, kCommandHashSeed);
  for (const ReplaceCondition known : kKnownConditions) {
    if (static_cast<uint32_t>(known) == hash) {
      condition = known;
      return true;
    }
  }
  return false;
}

void makeText(std::string_view line, TextReplaceCommand& record) {
  record.command = ReplaceCommandKind::Text;
  record.condition = ReplaceCondition::False;
  record.name.clear();
  record.parameter.assign(line.data(), line.size());
  record.indent.clear();
}

// A line that opens a command ("$" and a name after the indent) and never closes it. Such a
// line is copied as text; a "$" before anything but a name is no command at all.
bool opensUnclosedCommand(std::string_view line, std::string_view& name) {
  size_t pos = line.find_first_not_of(" \t");
  if (pos == std::string_view::npos || line[pos] != '$') return false;
  const size_t start = pos + 1;
  size_t end = start;
  while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) != 0 ||
                               line[end] == '_')) {
    ++end;
  }
  if (end == start) return false;
  const size_t close = line.find('$', start);
  if (close != std::string_view::npos) return false;
  name = line.substr(start, end - start);
  return true;
}

// Finds the first control character of a name (C0, DEL, or C1 in UTF-8): such a character
// would end up in a file name and go raw to the console.
bool findControlCharacter(std::string_view name, uint32_t& code) {
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const unsigned char next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
    if (c < 0x20 || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F)) {
      code = c == 0xC2 ? next : c;
      return true;
    }
  }
  return false;
}

}  // namespace

bool parseReplaceLine(std::string_view line, TextReplaceCommand& record) {
  size_t pos = 0;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  // The '$' must come straight after the indent; anything else is a line of the user's own.
  if (pos == line.size() || line[pos] != '$') {
    makeText(line, record);
    return true;
  }
  const size_t nameStart = pos + 1;
  const size_t nameEnd = line.find_first_of(":$", nameStart);
  // An unclosed command is most likely ordinary text that happens to hold a '$'.
  if (nameEnd == std::string_view::npos) {
    makeText(line, record);
    return true;
  }
  std::string_view parameter;
  if (line[nameEnd] == ':') {
    const size_t close = line.find('$', nameEnd + 1);
    if (close == std::string_view::npos) {
      makeText(line, record);
      return true;
    }
    parameter = line.substr(nameEnd + 1, close - nameEnd - 1);
  }
  // What follows the closing '$', the line end included, is dropped: the command's
  // output supplies its own line ends.
  const std::string_view name = line.substr(nameStart, nameEnd - nameStart);
  record.command = kindOfName(name);
  record.condition = ReplaceCondition::False;
  record.name.assign(name.data(), name.size());
  record.parameter.assign(parameter.data(), parameter.size());
  record.indent.assign(line.data(), pos);
  return record.command != ReplaceCommandKind::Unknown;
}

bool TextReplacer::parseCommands(const std::filesystem::path& fileToReplace) {
  const std::string shownFile = pathToUtf8(fileToReplace);
  File in;
  // Text mode, so that a CR LF line end arrives as one LF on Windows.
  if (!openFile(in, fileToReplace, "r")) {
    printError(getMessage(kMsgReadFileFailed, {argString(shownFile)}));
    printFileError(fileToReplace, in.errorCode());
    reportInputKind(fileToReplace);
    return false;
  }

  std::string line;
  uint32_t lineNumber = 0;
  while (in.readLine(line)) {
    ++lineNumber;
    TextReplaceCommand record;
    record.lineNumber = lineNumber;
    std::string_view unclosed;
    if (opensUnclosedCommand(line, unclosed)) {
      printWarning(getMessage(kMsgUnclosedCommand,
                              {argString(shownFile), argUInt(lineNumber), argString(unclosed)}));
    }
    if (!parseReplaceLine(line, record)) {
      printError(getMessage(kMsgUnknownCommand,
                            {argString(shownFile), argUInt(lineNumber), argString(record.name)}));
      return false;
    }
    if (record.command == ReplaceCommandKind::OutputName) {
      if (record.parameter.empty()) {
        printError(getMessage(kMsgOutputNameMissing, {argString(shownFile), argUInt(lineNumber)}));
        return false;
      }
      uint32_t control = 0;
      if (findControlCharacter(record.parameter, control)) {
        printError(getMessage(kMsgOutputNameControl,
                              {argString(shownFile), argUInt(lineNumber), argUInt(control)}));
        return false;
      }
      // A later name replaces an earlier one; the line itself leaves no trace in the copy.
      outputName = pathFromUtf8(record.parameter);
      continue;
    }
    commands.push_back(std::move(record));
  }
  // A read that breaks off would leave a copy cut short that looks complete.
  if (in.readFailed()) {
    printError(getMessage(kMsgReadFileFailed, {argString(shownFile)}));
    printFileError(fileToReplace, in.errorCode());
    return false;
  }

  // The conditions are checked only once the whole file is known to parse, so that a
  // file that fails shows its one error and no warnings about lines it will never write.
  for (TextReplaceCommand& record : commands) {
    if (record.command != ReplaceCommandKind::If && record.command != ReplaceCommandKind::Elif) {
      continue;
    }
    if (!conditionOfName(record.parameter, record.condition)) {
      record.condition = ReplaceCondition::False;
      printWarning(getMessage(
          kMsgUnknownCondition,
          {argString(shownFile), argUInt(record.lineNumber), argString(record.parameter)}));
    }
  }
  return true;
}

}  // namespace korvane
