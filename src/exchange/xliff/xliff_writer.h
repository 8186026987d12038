#pragma once
// XLIFF files for translators' tools, in version 1.2 (which every tool reads) or 2.0: one
// file element, one unit per message, the message's placeholders as inline placeholder
// elements that carry their text, so that a tool shows them as tags that cannot be broken.

#include <string>

#include "exchange/exchange_unit.h"

namespace korvane {

enum class XliffVersion { V12, V20 };

// Appends the whole file to `out` (UTF-8). The texts must hold only characters XML can
// (findNonXmlCharacter finds the others): the writer escapes, it does not refuse.
void writeXliff(const ExchangeDocument& document, XliffVersion version, std::string& out);

}  // namespace korvane
