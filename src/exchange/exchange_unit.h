#pragma once
// What the exchange files hold, apart from their syntax: a unit per message of the sheet on
// the way out, and a unit per translated text on the way back. The writers and readers of
// each format (xliff/, po/) work on these records alone, so they know nothing of the sheet.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// One message for translators: views into the sheet, which outlives the file being written.
struct ExchangeUnit {
  std::string_view id;
  std::string_view source;   // the first language's text
  std::string_view target;   // the file's language's text; empty: not translated yet
  std::string_view note;     // for the translator, or empty
  std::string_view context;  // what the text is about when it alone is ambiguous, or empty
  uint32_t maxLength = 0;    // the most characters the target may have; 0: no limit
  uint64_t line = 0;         // where the message's row starts in the sheet (1-based)
};

// One exchange file: a language of the sheet against its first language.
struct ExchangeDocument {
  std::string original;  // the sheet's file name, as the units' places name it
  std::string sourceLanguage;
  std::string targetLanguage;
  std::vector<ExchangeUnit> units;
};

// One unit of a file read back, its placeholders turned into their sheet text again.
struct ImportedUnit {
  std::string id;
  std::string source;
  std::string target;
  bool translated = false;  // a target with text: an empty or missing one leaves the cell
  uint64_t line = 0;        // of the unit in the file (1-based)
};

// A file read back.
struct ImportedDocument {
  std::string targetLanguage;
  std::vector<ImportedUnit> units;
};

// Why a file could not be read: a catalog message with one argument, at a line (0: none).
struct ReadFault {
  uint64_t line = 0;
  int message = 0;
  std::string argument;
};

}  // namespace korvane
