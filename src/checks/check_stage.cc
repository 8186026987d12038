#include "checks/check_stage.h"

#include <new>

#include "console/messages.h"
#include "platform/platform.h"

namespace korvane {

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

bool CheckStage::checkNames(size_t outputErrors, const std::function<void()>& reportOutputErrors) {
  if (!withinMemory([&] { checks_.checkNames(sheet_, settings_); })) return false;
  errors_ = checks_.errorCount() + outputErrors;
  if (errors_ == 0 && !options_.strict && !options_.checkOnly) {
    textChecks_.start([this] { checks_.checkTexts(sheet_, settings_); });
    return true;
  }
  if (!withinMemory([&] { checks_.checkTexts(sheet_, settings_); })) return false;
  textsPrinted_ = true;
  checks_.print(options_.inputFile, sheet_);
  // Two identifiers with one hash would leave one text unreachable in the file, so the run
  // stops here, before any file is written; the user picks another seed.
  if (outputErrors > 0) reportOutputErrors();
  if (options_.checkOnly) return true;
  if (options_.strict && checks_.warningCount() > 0) {
    printError(getMessage(kMsgStrictFailed, {argUInt(checks_.warningCount())}));
  }
  return errors_ == 0 && checks_.warningCount() == 0;
}

bool CheckStage::summarize(bool replaceFilesRead) const {
  checks_.printStatistics();
  const size_t errors = errors_ + (replaceFilesRead ? 0 : 1);
  printCheckSummary(errors, checks_.warningCount());
  return errors == 0 && checks_.warningCount() == 0;
}

bool CheckStage::finish() {
  if (!textsPrinted_) {
    std::vector<std::pair<bool, std::string>> lines;
    if (!withinMemory([&] {
          textChecks_.wait();
          lines = checks_.lines(options_.inputFile, sheet_);
        })) {
      return false;
    }
    printLines(lines);
  }
  if (options_.statistics) checks_.printStatistics();
  return true;
}

}  // namespace korvane
