#pragma once
// The stages of a run that exports or imports translators' files (exchange/).

#include "options/options.h"

namespace korvane {

// Whether the options ask for an export or an import of translators' files.
inline bool isExchangeRun(const Options& options) {
  return !options.exportXliff.empty() || !options.exportPo.empty() || !options.importFiles.empty();
}

// Reads and checks the sheet, then exports or imports as the options say, and puts the
// files in place with the dependency file; false after the lines that say why not.
bool runExchangeStages(const Options& options);

}  // namespace korvane
