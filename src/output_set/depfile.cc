// The dependency file is written like the ones compilers write beside an object file: one
// rule whose targets are the outputs and whose prerequisites are the inputs, a word per
// line after a backslash line end. It is written on every successful run, even when every
// other output was left as it was, so that make, which compares times, sees the step done,
// while Ninja (which reads it for the prerequisites and restats the outputs) skips whatever
// depends on outputs that did not change.

#include "output_set/depfile.h"

#include <vector>

#include "console/file_errors.h"
#include "console/messages.h"
#include "platform/platform.h"

namespace korvane {

namespace {

bool isDriveColon(std::string_view path, size_t at) {
  if (at != 1) return false;
  const char letter = path[0];
  return ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) &&
         (path.size() == 2 || path[2] == '\\' || path[2] == '/');
}

bool appendWords(const std::vector<std::filesystem::path>& paths, std::string& text,
                 std::string& unlisted) {
  for (const std::filesystem::path& path : paths) {
    const std::string word = pathToUtf8(path);
    text += " \\\n ";
    if (!appendRuleWord(word, text)) {
      unlisted = word;
      return false;
    }
  }
  return true;
}

}  // namespace

bool appendRuleWord(std::string_view path, std::string& out) {
  size_t backslashes = 0;  // the run of backslashes just before the current character
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    switch (c) {
      case '\n':
      case '\r':
        return false;
      case '\\':
        ++backslashes;
        out += c;
        continue;
      case ' ':
      case '\t':
      case '#':
        // A backslash before an escaped character would be read as escaping the escape.
        out.append(backslashes + 1, '\\');
        out += c;
        break;
      case '$':
        out += "$$";
        break;
      case ':':
        if (!isDriveColon(path, i)) out += '\\';
        out += c;
        break;
      default:
        out += c;
        break;
    }
    backslashes = 0;
  }
  // A backslash at the end would join the word with the line end that follows.
  out.append(backslashes, '\\');
  return true;
}

bool dependencyRules(const OutputSet& outputs, std::string& text, std::string& unlisted) {
  text.clear();
  std::vector<std::filesystem::path> targets = outputs.outputPaths();
  if (!appendWords(targets, text, unlisted)) return false;
  // The first target starts the text, not a continued line.
  if (!text.empty()) text.erase(0, 4);
  text += ":";
  if (!appendWords(outputs.inputPaths(), text, unlisted)) return false;
  text += "\n";
  return true;
}

bool writeDependencyFile(OutputSet& outputs, const std::filesystem::path& path) {
  const std::string shown = pathToUtf8(path);
  printInfo(getMessage(kMsgOutputDepfile, {argString(shown)}));
  // The rule is made before the file is opened, so that it does not list itself.
  std::string text;
  std::string unlisted;
  if (!dependencyRules(outputs, text, unlisted)) {
    printError(getMessage(kMsgOutputDepfileFailed, {argString(shown)}));
    printError(getMessage(kMsgDepfileLineBreak, {argString(unlisted)}));
    return false;
  }
  File file;
  size_t slot = 0;
  // Always put in place, also when it reads as before: its time tells make the step ran.
  if (!outputs.open(file, path, "w", kMsgOutputDepfileFailed, shown, slot, false)) {
    printError(getMessage(kMsgOutputDepfileFailed, {argString(shown)}));
    printFileError(path, file.errorCode());
    return false;
  }
  file.write(text);
  if (!outputs.close(file, slot)) {
    printError(getMessage(kMsgOutputDepfileFailed, {argString(shown)}));
    printFileError(path, file.errorCode());
    return false;
  }
  return true;
}

}  // namespace korvane
