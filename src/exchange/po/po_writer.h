#pragma once
// PO files for translation platforms that take the gettext catalog form: a header that
// names the language, then an entry per message, its identifier as the context (msgctxt),
// so that two messages of one source text stay apart. Placeholders stay as text and carry
// no format flag: they are not the syntax of any flag the gettext tools check.

#include <string>

#include "exchange/exchange_unit.h"

namespace korvane {

// Appends the whole file to `out` (UTF-8).
void writePo(const ExchangeDocument& document, std::string& out);

}  // namespace korvane
