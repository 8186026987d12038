#pragma once
// A program's command line as one table: each entry names an option, says how it sets its
// field, and holds its help lines in both console languages. The parser walks the table and
// the help text is written from it, so no option is taken without being documented, nor
// documented without being taken. Both programs of the project read their arguments through
// these rules:
//
// - An option and its value are two arguments; the value is the next argument whatever it
//   looks like ("-o -s" names the directory "-s"). Names match the whole argument exactly.
// - Any argument that is no option is the input file; a second one is an error. When either
//   of the two begins with "-", it was most likely meant as an option: the error says so,
//   with the nearest option's name, or that an option and its value are two arguments.
// - "-v" and "--help" end the walk at once: what follows them is never read, so a later
//   mistake cannot hide the version or the help. No arguments at all ask for the help.
// - The first error is printed and ends the walk; the fields set before it keep their values.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/messages.h"
#include "platform/platform.h"

namespace korvane {

// What a command line asks for in place of a run.
struct InfoRequest {
  bool showVersion = false;
  bool showHelp = false;
};

// The names an option answers to. The help shows the short and the long name; an alias is
// taken as well but not shown.
struct OptionNames {
  const char* shortName = nullptr;  // "-o", or none
  const char* longName = nullptr;
  const char* alias = nullptr;
};

enum class OptionKind : uint8_t {
  Version,   // asks for the version line
  Help,      // asks for the help text
  Flag,      // sets a boolean field
  Path,      // the value replaces a path field: the last one wins
  PathList,  // the value is added to a list of paths, in command-line order
  Value,     // the value goes to the option's own function, which reports what it refuses
  Action,    // takes no value; the option's own function sets what it means
};

// One option of the table; the functions below make each kind.
template <typename Fields>
struct OptionEntry {
  OptionNames names;
  const char* valueName = nullptr;  // shown after the names in the help ("FILE"), or none
  OptionKind kind = OptionKind::Flag;
  bool Fields::*flag = nullptr;
  std::filesystem::path Fields::*path = nullptr;
  std::vector<std::filesystem::path> Fields::*paths = nullptr;
  bool (*parse)(Fields&, const std::string& value) = nullptr;
  void (*act)(Fields&) = nullptr;
  // The help lines, parted by "\n"; none when the fixed head of the help text documents the
  // option.
  CatalogText help{nullptr, nullptr};
};

// A program's command line: its name for the version line, the fixed head of its help text,
// its options (in the order the help shows them) and the field of its input file.
template <typename Fields>
struct CommandSyntax {
  const char* programName;
  std::string (*head)(bool japanese);  // UTF-8, no line feed at its end
  const OptionEntry<Fields>* options;
  size_t optionCount;
  std::filesystem::path Fields::*input;
  // A second input file is also reported with both names.
  bool namesBothInputs;
};

template <typename Fields>
constexpr OptionEntry<Fields> makeOption(OptionKind kind, OptionNames names, const char* valueName,
                                         CatalogText help) {
  OptionEntry<Fields> entry;
  entry.kind = kind;
  entry.names = names;
  entry.valueName = valueName;
  entry.help = help;
  return entry;
}

template <typename Fields>
constexpr OptionEntry<Fields> versionOption(OptionNames names, CatalogText help = {}) {
  return makeOption<Fields>(OptionKind::Version, names, nullptr, help);
}

template <typename Fields>
constexpr OptionEntry<Fields> helpOption(OptionNames names, CatalogText help = {}) {
  return makeOption<Fields>(OptionKind::Help, names, nullptr, help);
}

template <typename Fields>
constexpr OptionEntry<Fields> flagOption(OptionNames names, bool Fields::*field,
                                         CatalogText help = {}) {
  OptionEntry<Fields> entry = makeOption<Fields>(OptionKind::Flag, names, nullptr, help);
  entry.flag = field;
  return entry;
}

template <typename Fields>
constexpr OptionEntry<Fields> pathOption(OptionNames names, const char* valueName,
                                         std::filesystem::path Fields::*field,
                                         CatalogText help = {}) {
  OptionEntry<Fields> entry = makeOption<Fields>(OptionKind::Path, names, valueName, help);
  entry.path = field;
  return entry;
}

template <typename Fields>
constexpr OptionEntry<Fields> pathListOption(OptionNames names, const char* valueName,
                                             std::vector<std::filesystem::path> Fields::*field,
                                             CatalogText help = {}) {
  OptionEntry<Fields> entry = makeOption<Fields>(OptionKind::PathList, names, valueName, help);
  entry.paths = field;
  return entry;
}

template <typename Fields>
constexpr OptionEntry<Fields> valueOption(OptionNames names, const char* valueName,
                                          bool (*parse)(Fields&, const std::string& value),
                                          CatalogText help = {}) {
  OptionEntry<Fields> entry = makeOption<Fields>(OptionKind::Value, names, valueName, help);
  entry.parse = parse;
  return entry;
}

template <typename Fields>
constexpr OptionEntry<Fields> actionOption(OptionNames names, void (*act)(Fields&),
                                           CatalogText help = {}) {
  OptionEntry<Fields> entry = makeOption<Fields>(OptionKind::Action, names, nullptr, help);
  entry.act = act;
  return entry;
}

// True when the argument is one of the option's names.
bool namesOption(const OptionNames& names, const std::string& argument);
// The help's first line of an option, without its indent: "-o or --output:", "--replace FILE:".
std::string optionHeading(const OptionNames& names, const char* valueName);
// Adds the option's paragraph to a help text in one language: an empty line, the heading
// indented by 4, each help line by 8. Adds nothing for an option the head documents.
void appendOptionHelp(std::string& text, const OptionNames& names, const char* valueName,
                      const CatalogText& help, bool japanese);
// The console's form of a help text: converted to the console's code page as catalog
// messages are. False when it cannot be shown in it.
bool convertHelpForConsole(std::string& text);

// The errors of a walk; each prints its message and returns false.
bool reportMissingValue(const std::string& option);
bool reportSecondInput(bool namesBoth, const std::filesystem::path& first,
                       const std::string& second);
bool reportNoInput();

// An option's names as the hints compare them, and whether it takes a value.
struct OptionHintName {
  const char* name;
  bool takesValue;
};
// When `argument` looks like an option but is none ("--ouput", "-o=out"), prints why it is
// no option, and the option meant when one is close. Prints nothing for any other argument.
void printStrayOptionHint(const std::string& argument, const std::vector<OptionHintName>& names);
// The same with the names of the command line the program read last (parseOptions keeps
// them), for an argument that was taken as the input file and then could not be read.
void printStrayOptionHint(const std::string& argument);
void keepOptionHintNames(std::vector<OptionHintName> names);
// The name among `names` nearest to `argument` when it is close enough to be a typo of it
// (ASCII case ignored), or none.
const char* nearestOptionName(const std::string& argument,
                              const std::vector<OptionHintName>& names);

// "NAME version X (compiled at DATE TIME)" and a line feed.
std::string programVersionLine(const char* programName);
// Prints the version line and, for help, the help text, both to standard output.
void printVersionAndHelp(const char* programName, const std::string* helpText);

template <typename Fields>
const OptionEntry<Fields>* findOption(const CommandSyntax<Fields>& syntax,
                                      const std::string& argument) {
  for (size_t i = 0; i < syntax.optionCount; ++i) {
    if (namesOption(syntax.options[i].names, argument)) return &syntax.options[i];
  }
  return nullptr;
}

// Sets what an option without a value means.
template <typename Fields>
void applyOption(const OptionEntry<Fields>& option, Fields& fields) {
  if (option.kind == OptionKind::Flag) fields.*option.flag = true;
  if (option.kind == OptionKind::Action) option.act(fields);
}

// Sets what an option's value means; false after reporting a value it refuses.
template <typename Fields>
bool applyOption(const OptionEntry<Fields>& option, Fields& fields, const std::string& value) {
  switch (option.kind) {
    case OptionKind::Path:
      fields.*option.path = pathFromUtf8(value);
      return true;
    case OptionKind::PathList:
      (fields.*option.paths).push_back(pathFromUtf8(value));
      return true;
    case OptionKind::Value:
      return option.parse(fields, value);
    default:
      return true;
  }
}

template <typename Fields>
bool takesValue(const OptionEntry<Fields>& option) {
  return option.kind == OptionKind::Path || option.kind == OptionKind::PathList ||
         option.kind == OptionKind::Value;
}

// Every name the help shows (aliases are left out of the hints), with whether it takes a value.
template <typename Fields>
std::vector<OptionHintName> optionHintNames(const CommandSyntax<Fields>& syntax) {
  std::vector<OptionHintName> names;
  for (size_t i = 0; i < syntax.optionCount; ++i) {
    const OptionEntry<Fields>& option = syntax.options[i];
    for (const char* name : {option.names.shortName, option.names.longName}) {
      if (name != nullptr) names.push_back({name, takesValue(option)});
    }
  }
  return names;
}

// Message 17 for a second input file, then why either input may have been meant as an
// option.
template <typename Fields>
bool reportSecondInput(const CommandSyntax<Fields>& syntax, const std::filesystem::path& first,
                       const std::string& second) {
  reportSecondInput(syntax.namesBothInputs, first, second);
  const std::vector<OptionHintName> names = optionHintNames(syntax);
  printStrayOptionHint(pathToUtf8(first), names);
  printStrayOptionHint(second, names);
  return false;
}

// Fills `fields` and `request` from the UTF-8 arguments (the program's path excluded) by the
// rules above. On the first error prints it and returns false. On true either a request is
// set or the input file is not empty.
template <typename Fields>
bool parseOptions(const CommandSyntax<Fields>& syntax, const std::vector<std::string>& arguments,
                  Fields& fields, InfoRequest& request) {
  if (arguments.empty()) {
    request.showHelp = true;
    return true;
  }
  keepOptionHintNames(optionHintNames(syntax));
  std::filesystem::path& input = fields.*syntax.input;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const OptionEntry<Fields>* option = findOption(syntax, argument);
    if (option == nullptr) {
      if (!input.empty()) return reportSecondInput(syntax, input, argument);
      input = pathFromUtf8(argument);
    } else if (option->kind == OptionKind::Version || option->kind == OptionKind::Help) {
      (option->kind == OptionKind::Version ? request.showVersion : request.showHelp) = true;
      return true;
    } else if (!takesValue(*option)) {
      applyOption(*option, fields);
    } else if (i + 1 >= arguments.size()) {
      return reportMissingValue(argument);
    } else if (!applyOption(*option, fields, arguments[++i])) {
      return false;
    }
  }
  if (input.empty()) return reportNoInput();
  return true;
}

// The help text in one language, UTF-8: the head, then a paragraph per option it leaves out.
template <typename Fields>
std::string helpText(const CommandSyntax<Fields>& syntax, bool japanese) {
  std::string text = syntax.head(japanese);
  for (size_t i = 0; i < syntax.optionCount; ++i) {
    const OptionEntry<Fields>& option = syntax.options[i];
    appendOptionHelp(text, option.names, option.valueName, option.help, japanese);
  }
  return text;
}

// Prints what `request` asks for in place of a run: the version line, and for help the help
// text in the chosen language. False, printing nothing, when it asks for neither.
template <typename Fields>
bool printVersionOrHelp(const CommandSyntax<Fields>& syntax, const InfoRequest& request) {
  if (!request.showVersion && !request.showHelp) return false;
  if (!request.showHelp) {
    printVersionAndHelp(syntax.programName, nullptr);
    return true;
  }
  std::string text = helpText(syntax, japaneseMessages == 1);
  // As the catalog does: what the console cannot show is shown in English, as it stands.
  if (!convertHelpForConsole(text)) text = helpText(syntax, false);
  printVersionAndHelp(syntax.programName, &text);
  return true;
}

}  // namespace korvane
