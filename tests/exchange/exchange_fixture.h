#pragma once
// A document with every case the exchange files must carry: XML's and PO's special
// characters, line breaks of both kinds, placeholders next to each other and with white
// space only between them, a fill character that is a quote, an empty target, notes,
// context and a limit. And the check that a reader refuses a file with the fault it must give.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_unit.h"

namespace korvane {

inline const std::vector<std::pair<std::string, std::string>>& fixtureTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"Hello, {0}!", "Hallo, {0}!"},
      {"<b> & \"quotes\" 'apostrophes' > ]]>", "<b> & \"Anf\xC3\xBChrung\" ]]>"},
      {"two\r\nlines\nand a lone\rCR", "zwei\r\nZeilen\nund\rCR"},
      {"{0} {1}", "{1} {0}"},
      {"{0}{1}\t{2:f\"<8}", "{2:f\"<8}\t{0}{1}"},
      {"back\\slash {{literal}} and { lone",
       "R\xC3\xBC"
       "ck\\strich {{w\xC3\xB6rtlich}} {"},
      {"  leading and trailing  ", ""},
      {"", ""},
  };
  return texts;
}

inline ExchangeDocument fixtureDocument() {
  ExchangeDocument document;
  document.original = "ui.csv";
  document.sourceLanguage = "en";
  document.targetLanguage = "de_DE";
  static const std::vector<std::string> ids = {"HELLO", "SPECIAL", "LINES", "SPACE",
                                               "FILL",  "BRACES",  "EMPTY", "NONE"};
  const auto& texts = fixtureTexts();
  for (size_t k = 0; k < texts.size(); ++k) {
    ExchangeUnit unit;
    unit.id = ids[k];
    unit.source = texts[k].first;
    unit.target = texts[k].second;
    unit.line = 2 + k;
    if (k == 0) {
      unit.note = "Shown on the title screen\nwith the player's <name> & \"title\"";
      unit.context = "greeting";
      unit.maxLength = 24;
    }
    document.units.push_back(unit);
  }
  return document;
}

// A file a reader must refuse, and its fault: the message and the line.
struct FaultCase {
  const char* text;
  int message;
  uint64_t line;
};

// Checks that `read` (readPo, readXliff) refuses every file of `cases` with its fault.
template <size_t N>
void expectFaults(bool (*read)(std::string_view, ImportedDocument&, ReadFault&),
                  const FaultCase (&cases)[N]) {
  for (const FaultCase& c : cases) {
    ImportedDocument document;
    ReadFault fault;
    EXPECT_FALSE(read(c.text, document, fault)) << c.text;
    EXPECT_EQ(fault.message, c.message) << c.text;
    EXPECT_EQ(fault.line, c.line) << c.text;
  }
}

}  // namespace korvane
