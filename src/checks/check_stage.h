#pragma once
// The check stage of a run: the sheet's names first, where every error lies, so that a run
// that stops (or only checks) shows every finding before anything is built; a run that goes
// on checks the texts, which can only warn, beside building and writing its outputs, and
// shows those warnings after the outputs' lines.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "checks/sheet_checks.h"
#include "checks/team_checks.h"
#include "options/options.h"
#include "sheet/csv_table.h"
#include "sheet/team_columns.h"
#include "tasks/tasks.h"

namespace korvane {

// `settings` with the outputs of `options` that list the sheet's names as C names.
SheetCheckSettings withOutputNames(SheetCheckSettings settings, const Options& options);

class CheckStage {
 public:
  // `team`: the sheet's own columns, checked too when the sheet has any (or null).
  CheckStage(const Options& options, const SheetCheckSettings& settings, const CsvTable& sheet,
             const TeamColumns* team = nullptr)
      : options_(options),
        settings_(withOutputNames(settings, options)),
        sheet_(sheet),
        team_(team != nullptr && team->rearranges() ? team : nullptr) {}

  // Checks the names. `outputErrors` are the errors the output found in them besides (two
  // identifiers of one hash), printed by `reportOutputErrors` after the checks' own. When the
  // run is to stop here or only checks (errors, strict, check only), the texts are checked at
  // once and every finding printed; otherwise their check starts beside the run. False when
  // the run ends here (after the lines that say why).
  bool checkNames(size_t outputErrors, const std::function<void()>& reportOutputErrors);

  // The end of a check-only run: the statistics and the summary line; true when nothing was
  // found. `replaceFilesRead` is false when a file to replace held an error.
  bool summarize(bool replaceFilesRead) const;

  // The end of a run that wrote its outputs: waits for the text checks, then prints their
  // findings and the statistics asked for; false when they ran out of memory.
  bool finish();

 private:
  // Runs `check`; false, after message 8, when it runs out of memory.
  bool withinMemory(const std::function<void()>& check) const;
  // Both checks of the texts; the lines of every finding; the warnings.
  void checkTexts();
  std::vector<std::pair<bool, std::string>> findingLines() const;
  size_t warningCount() const { return checks_.warningCount() + teamChecks_.warningCount(); }

  const Options& options_;
  const SheetCheckSettings settings_;
  const CsvTable& sheet_;
  const TeamColumns* team_;
  SheetChecks checks_;
  TeamChecks teamChecks_;
  size_t errors_ = 0;
  bool textsPrinted_ = false;  // the texts were checked before the outputs, and shown
  BackgroundTask textChecks_;
};

}  // namespace korvane
