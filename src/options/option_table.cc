#include "options/option_table.h"

#include <cstdio>
#include <cstring>

#include "console/shift_jis_console.h"
#include "console/version.h"

namespace korvane {

bool namesOption(const OptionNames& names, const std::string& argument) {
  for (const char* name : {names.shortName, names.longName, names.alias}) {
    if (name != nullptr && argument == name) return true;
  }
  return false;
}

std::string optionHeading(const OptionNames& names, const char* valueName) {
  std::string heading;
  if (names.shortName != nullptr) heading.append(names.shortName).append(" or ");
  heading.append(names.longName);
  if (valueName != nullptr) heading.append(" ").append(valueName);
  heading.push_back(':');
  return heading;
}

void appendOptionHelp(std::string& text, const OptionNames& names, const char* valueName,
                      const CatalogText& help, bool japanese) {
  const char* lines = japanese ? help.japanese : help.english;
  if (lines == nullptr) return;
  text.append("\n\n    ").append(optionHeading(names, valueName));
  for (const char* line = lines;;) {
    const char* end = std::strchr(line, '\n');
    text.append("\n        ");
    if (end == nullptr) {
      text.append(line);
      return;
    }
    text.append(line, static_cast<size_t>(end - line));
    line = end + 1;
  }
}

bool convertHelpForConsole(std::string& text) {
  if (multibyteCodePage() != 932) return true;
  std::string converted;
  if (!convertToShiftJis(text.data(), text.size(), converted)) return false;
  text.swap(converted);
  return true;
}

bool reportMissingValue(const std::string& option) {
  printError(getMessage(kMsgParameterMissing, {argString(option)}));
  return false;
}

bool reportSecondInput(bool namesBoth, const std::filesystem::path& first,
                       const std::string& second) {
  printError(getMessage(kMsgMultipleInputFiles));
  if (namesBoth) {
    printError(getMessage(kMsgTwoInputFiles, {argString(pathToUtf8(first)), argString(second)}));
  }
  return false;
}

bool reportNoInput() {
  printError(getMessage(kMsgNoInputFile));
  return false;
}

std::string programVersionLine(const char* programName) {
  return std::string(programName) + " version " + kToolVersion + " (compiled at " + kBuildDate +
         " " + kBuildTime + ")\n";
}

void printVersionAndHelp(const char* programName, const std::string* helpText) {
  const std::string line = programVersionLine(programName);
  std::fwrite(line.data(), 1, line.size(), stdout);
  if (helpText != nullptr) printInfo(*helpText);
  std::fflush(stdout);
}

}  // namespace korvane
