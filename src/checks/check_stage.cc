/*
 * Runs the sheet's checks around the building of its outputs and decides whether the run goes on.
 * checkNames comes first: it counts the errors, then either starts the text checks in the
 * background or runs them at once and prints the findings. finish waits for a background check and
 * prints its findings, while summarize closes a check-only run from counts already held.
 */
#include "checks/check_stage.h"

#include <new>

#include "console/messages.h"
#include "platform/platform.h"
#include "readers/csv/sheet_locator.h"

namespace korvane {

// Files to replace take precedence over the output kind. With prefix "app", a source output's name
// ends in app_id.inc, the other kind's in app_id_hash.inc and app_lang_hash.inc.
SheetCheckSettings withOutputNames(SheetCheckSettings settings, const Options& options) {
  if (!options.replaceFiles.empty()) {
    // The names reach the application through the files' commands.
    std::string files;
    for (const std::filesystem::path& file : options.replaceFiles) {
      if (!files.empty()) files += ", ";
      files += pathToUtf8(file);
    }
    settings.identifierOutput = messageText(kMsgCheckReplacedCopies, {argString(files)});
    settings.languageOutput = settings.identifierOutput;
    return settings;
  }
  const std::string base = pathToUtf8(joinPath(options.outputDirectory, options.prefix));
  if (options.output == OutputKind::Source) {
    // Language names go into file names there, not into code.
    settings.identifierOutput = base + "_id.inc";
  } else {
    settings.identifierOutput = base + "_id_hash.inc";
    settings.languageOutput = base + "_lang_hash.inc";
  }
  return settings;
}

// Only std::bad_alloc turns into false; other exceptions pass through to the caller.
bool CheckStage::withinMemory(const std::function<void()>& check) const {
  try {
    check();
    return true;
  } catch (const std::bad_alloc&) {
    printError(getMessage(kMsgReadCsvFailed, {argString(pathToUtf8(options_.inputFile))}));
    printError(getMessage(kMsgOutOfMemory));
    return false;
  }
}

void CheckStage::checkTexts() {
  checks_.checkTexts(sheet_, settings_);
  if (team_ != nullptr) teamChecks_.checkTexts(sheet_, *team_);
}

std::vector<std::pair<bool, std::string>> CheckStage::findingLines() const {
  std::vector<std::pair<bool, std::string>> lines = checks_.lines(options_.inputFile, sheet_);
  if (team_ == nullptr) return lines;
  const std::vector<std::pair<bool, std::string>> team =
      teamChecks_.lines(options_.inputFile, sheet_, *team_);
  lines.insert(lines.end(), team.begin(), team.end());
  return lines;
}

bool CheckStage::checkNames(size_t outputErrors, const std::function<void()>& reportOutputErrors) {
  if (!withinMemory([&] {
        checks_.checkNames(sheet_, settings_);
        if (team_ != nullptr) teamChecks_.checkHeader(sheet_, *team_);
      })) {
    return false;
  }
  errors_ = checks_.errorCount() + teamChecks_.errorCount() + outputErrors;
  // The text checks read the columns and languages stored by the name check, so they start only
  // once it has succeeded.
  if (errors_ == 0 && !options_.strict && !options_.checkOnly) {
    textChecks_.start([this] { checkTexts(); });
    return true;
  }
  std::vector<std::pair<bool, std::string>> lines;
  // The lines are complete before the first is printed, so running out of memory here leaves no
  // partial list.
  if (!withinMemory([&] {
        checkTexts();
        lines = findingLines();
      })) {
    return false;
  }
  textsPrinted_ = true;
  printLines(lines);
  // Two identifiers with one hash would leave one text unreachable in the file, so the run
  // stops here, before any file is written; the user picks another seed.
  if (outputErrors > 0) reportOutputErrors();
  // True even with errors: summarize gives the verdict.
  if (options_.checkOnly) return true;
  if (options_.strict && warningCount() > 0) {
    printError(getMessage(kMsgStrictFailed, {argUInt(warningCount())}));
  }
  return errors_ == 0 && warningCount() == 0;
}

bool CheckStage::summarize(bool replaceFilesRead) const {
  checks_.printStatistics();
  // Adds a single error however many the files held, so 2 becomes 3.
  const size_t errors = errors_ + (replaceFilesRead ? 0 : 1);
  printCheckSummary(errors, warningCount());
  return errors == 0 && warningCount() == 0;
}

bool CheckStage::finish() {
  if (!textsPrinted_) {
    std::vector<std::pair<bool, std::string>> lines;
    // The background check writes the findings that findingLines reads, so the wait comes first.
    if (!withinMemory([&] {
          textChecks_.wait();
          lines = findingLines();
        })) {
      return false;
    }
    printLines(lines);
  }
  if (options_.statistics) checks_.printStatistics();
  return true;
}

}  // namespace korvane
