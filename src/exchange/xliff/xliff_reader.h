#pragma once
// XLIFF files back from translators' tools, in version 1.x or 2.x as the root's version
// attribute says: the target language, and each unit's identifier (its resname or name,
// else its id), source and target. Inline elements become text again: a placeholder by the
// text it carries (equiv-text, equiv, disp), else by the source's element of the same id;
// paired and marker elements by their content, which tools add around segments.

#include <string_view>

#include "exchange/exchange_unit.h"

namespace korvane {

// Whether this build reads XLIFF files (it needs the XML parser the spreadsheets use).
bool readsXliff();

// Reads the XLIFF text (UTF-8) into `document`; false with the fault when it is no XLIFF
// file this reader takes.
bool readXliff(std::string_view text, ImportedDocument& document, ReadFault& fault);

}  // namespace korvane
