#pragma once
// PO files back from a translation platform: the header's Language, and each entry's
// context (the message's identifier), source text and translation. A fuzzy entry is one
// the platform itself does not count as translated, and an obsolete one (#~) no longer
// stands for a message: neither brings a text.

#include <string_view>

#include "exchange/exchange_unit.h"

namespace korvane {

// Reads the PO text (UTF-8, with or without a byte order mark) into `document`; false with
// the fault when it is no PO file this reader takes.
bool readPo(std::string_view text, ImportedDocument& document, ReadFault& fault);

}  // namespace korvane
