#include "driver/exchange_stages.h"

#include <memory>
#include <new>

#include "checks/check_stage.h"
#include "driver/team_stage.h"
#include "exchange/exchange_run.h"
#include "output_set/depfile.h"
#include "output_set/output_set.h"
#include "readers/read_stage.h"
#include "sheet/team_columns.h"

namespace korvane {

namespace {

// As a run's stages (driver/run.cc): nothing of the user's changes until the commit.
bool exchangeStages(const Options& options, CsvTable& sheet, OutputSet& outputs) {
  if (!readSheetStage(options, outputs, sheet)) return false;
  TeamColumns team;
  if (!teamStage(options, sheet, team)) return false;
  SheetCheckSettings settings = exchangeCheckSettings(options);
  settings.generatedColumn = team.pseudoColumn;
  CheckStage checks(options, settings, sheet, &team);
  if (!checks.checkNames(0, [] {})) return false;
  // A check reads the sheet as the run would and writes nothing.
  if (options.checkOnly) return checks.summarize(true);
  const bool done = importsExchangeFiles(options)
                        ? importExchangeFiles(options, sheet, team, outputs)
                        : exportExchangeFiles(options, sheet, team, outputs);
  if (!done || !checks.finish()) return false;
  if (!options.depfile.empty() && !writeDependencyFile(outputs, options.depfile)) return false;
  return outputs.commit();
}

}  // namespace

bool runExchangeStages(const Options& options) {
  OutputSet outputs;
  auto sheet = std::make_unique<CsvTable>();
  return exchangeStages(options, *sheet, outputs);
}

}  // namespace korvane
