#pragma once
// The inspector's own console messages, in English and Japanese, shown by the same rules as
// the tool's catalog. Messages both programs print (a missing parameter, an unreadable file)
// come from the tool's catalog instead.

#include <string>
#include <vector>

#include "korvane/message_file.h"
#include "text/format.h"

namespace korvane {

enum InspectMessageId : int {
  kInspectUsage = 0,
  kInspectFile = 1,
  kInspectSeed = 2,
  kInspectLanguages = 3,
  kInspectIdentifiers = 4,
  kInspectPlainStrings = 5,
  kInspectIndexedStrings = 6,
  kInspectOffsetPoolSize = 7,
  kInspectMessagePoolSize = 8,
  kInspectFileSize = 9,
  kInspectOutputSheet = 10,
  kInspectValid = 11,
  kInspectInvalid = 12,
  kInspectNotHashList = 13,
  kInspectNameMismatch = 14,
  kInspectUnnamedHashes = 15,
  kInspectGlyphNotShown = 16,
  kInspectMetricsUnused = 17,
  kInspectFirstReason = 18,  // one per MessageFileError, in its order
  kInspectFirstPart = 30,    // one per MessageFilePart, in its order
  kInspectStandardOutputFailed = 39,
};

// The console text of one of the inspector's messages, in the chosen language and converted
// for the console's code page. Never fails.
std::string getInspectMessage(int number, const std::vector<FormatArg>& args = {});
// The same for a given language choice and code page.
std::string getInspectMessage(int number, const std::vector<FormatArg>& args, bool japanese,
                              int codePage);

// The texts of a reason and of a part in the chosen language, unconverted: arguments of
// kInspectInvalid.
std::string reasonText(MessageFileError error);
std::string partText(MessageFilePart part);

}  // namespace korvane
