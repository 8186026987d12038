/*
 * Matches option names, builds the help text, reports command line errors and suggests the option
 * a mistyped argument may have meant. The report functions print their message and return false,
 * so a parser can return their result as its own. The suggestions need a list of known names:
 * keepOptionHintNames stores it, and the one-argument printStrayOptionHint reads it later, so the
 * storing must come first.
 */
#include "options/option_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "console/shift_jis_console.h"
#include "console/version.h"

namespace korvane {

bool namesOption(const OptionNames& names, const std::string& argument) {
  // Names an option lacks are nullptr and skipped. The match is exact, case included, unlike the
  // one in editDistance.
  for (const char* name : {names.shortName, names.longName, names.alias}) {
    if (name != nullptr && argument == name) return true;
  }
  return false;
}

std::string optionHeading(const OptionNames& names, const char* valueName) {
  std::string heading;
  // "-m" and "--metrics" without a value name give "-m or --metrics:"; "--csv" alone gives
  // "--csv:".
  if (names.shortName != nullptr) heading.append(names.shortName).append(" or ");
  heading.append(names.longName);
  if (valueName != nullptr) heading.append(" ").append(valueName);
  heading.push_back(':');
  return heading;
}

void appendOptionHelp(std::string& text, const OptionNames& names, const char* valueName,
                      const CatalogText& help, bool japanese) {
  const char* lines = japanese ? help.japanese : help.english;
  // An option without a text in this language is left out of the help, heading included.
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
  // The result goes to a string of its own, so a failed conversion leaves the text as it was.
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
  // Without both names to show, the general message stands alone.
  if (namesBoth) {
    printError(getMessage(kMsgTwoInputFiles, {argString(pathToUtf8(first)), argString(second)}));
  }
  return false;
}

bool reportNoInput() {
  printError(getMessage(kMsgNoInputFile));
  return false;
}

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The edits (a character added, dropped, changed, or two neighbours swapped) that turn `a`
// into `b`, ASCII case ignored.
size_t editDistance(const std::string& a, const std::string& b) {
  const size_t n = b.size();
  // Three rows of the distance table are enough: `before` is for i - 2 characters of `a`,
  // `previous` for i - 1 and `current` for i. The row two back serves the swap.
  std::vector<size_t> before(n + 1), previous(n + 1), current(n + 1);
  // From an empty start, j characters take j additions.
  for (size_t j = 0; j <= n; ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= n; ++j) {
      const bool same = asciiLower(a[i - 1]) == asciiLower(b[j - 1]);
      current[j] =
          std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      // Two neighbours swapped count as one edit, not two changes: "--ouptut" is 1 away from
      // "--output".
      if (i > 1 && j > 1 && asciiLower(a[i - 1]) == asciiLower(b[j - 2]) &&
          asciiLower(a[i - 2]) == asciiLower(b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // Moves each row back by one without copying; the oldest becomes `current`, which the next
    // round overwrites in full.
    before.swap(previous);
    previous.swap(current);
  }
  // The last row filled is in `previous` after the swaps; for an empty `a` it still holds n.
  return previous[n];
}

// The program's own options, set once as it reads its command line, before anything runs
// side by side.
std::vector<OptionHintName>& keptHintNames() {
  // Built on first use, so it does not depend on the order in which files initialize their
  // globals.
  static std::vector<OptionHintName> names;
  return names;
}

const OptionHintName* findHintName(const std::string& name,
                                   const std::vector<OptionHintName>& names) {
  for (const OptionHintName& option : names) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

const char* nearestOptionName(const std::string& argument,
                              const std::vector<OptionHintName>& names) {
  const char* nearest = nullptr;
  size_t best = 0;
  for (const OptionHintName& option : names) {
    const std::string name = option.name;
    const size_t distance = editDistance(argument, name);
    // A typo leaves most of a name as it was: one edit in three characters at most, so that
    // "-x" is not taken for "-o" while "--ouput" is for "--output".
    if (distance > 2 || distance * 3 > name.size()) continue;
    // On equal distances the earlier name in the list stays.
    if (nearest == nullptr || distance < best) {
      // The entry's own pointer is kept, not the local copy, which ends with this round.
      nearest = option.name;
      best = distance;
    }
  }
  return nearest;
}

void printStrayOptionHint(const std::string& argument, const std::vector<OptionHintName>& names) {
  // Plain words and a lone "-" get no hint.
  if (argument.size() < 2 || argument[0] != '-') return;
  // "-o=out": the option's name is there, joined to its value.
  const size_t equals = argument.find('=');
  // Splitting at the first "=" leaves later ones in the value. An option that takes no value falls
  // through to the general message, where the whole argument is compared: "--check=1" is 2 edits
  // from "--check", and 2 * 3 <= 7 still suggests it.
  if (equals != std::string::npos) {
    const std::string name = argument.substr(0, equals);
    const OptionHintName* option = findHintName(name, names);
    if (option != nullptr && option->takesValue) {
      printError(getMessage(kMsgOptionJoinedToValue, {argString(argument), argString(name),
                                                      argString(argument.substr(equals + 1))}));
      return;
    }
  }
  printError(getMessage(kMsgNotAnOption, {argString(argument)}));
  const char* nearest = nearestOptionName(argument, names);
  if (nearest != nullptr) printError(getMessage(kMsgDidYouMean, {argString(nearest)}));
}

// Before keepOptionHintNames has run the list is empty, so no name is suggested.
void printStrayOptionHint(const std::string& argument) {
  printStrayOptionHint(argument, keptHintNames());
}

void keepOptionHintNames(std::vector<OptionHintName> names) { keptHintNames() = std::move(names); }

std::string programVersionLine(const char* programName) {
  return std::string(programName) + " version " + kToolVersion + " (compiled at " + kBuildDate +
         " " + kBuildTime + ")\n";
}

void printVersionAndHelp(const char* programName, const std::string* helpText) {
  const std::string line = programVersionLine(programName);
  std::fwrite(line.data(), 1, line.size(), stdout);
  // A null help text means the version line alone.
  if (helpText != nullptr) printInfo(*helpText);
  std::fflush(stdout);
}

}  // namespace korvane
