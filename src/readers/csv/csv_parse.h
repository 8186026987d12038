#pragma once
// The CSV parse of a sheet's text into a table: the entry, which picks the path, and the
// two paths, the decoder's for any encoding (csv_parse.cc) and the bit-mask scan for UTF-8
// (csv_parse_utf8.cc).

#include <cstdint>

#include "readers/csv/csv_grammar.h"
#include "sheet/csv_table.h"
#include "text/decode.h"

namespace korvane {

// Which parse reads a UTF-8 text.
enum class Utf8Parse {
  Masks,    // the bit-mask scan, which every run uses
  Decoded,  // the decoder's, one character at a time: for the tests that hold them equal
};

// Parses CSV text from `reader` (in its encoding, from its position) into `table`, its
// fields separated by `separator` (',', ';' or a tab), replacing what the table held; the
// table keeps a copy of the text's bytes. Prints nothing; false when the text breaks the
// grammar or its encoding; throws std::bad_alloc, the table emptied, when its cells do not
// fit in memory. A failed table holds the records stored before the fault (none when the
// mask scan found bytes that are no UTF-8, since it checks them before the grammar).
bool parseCsvText(CharacterReader reader, CsvTable& table, char separator = ',',
                  Utf8Parse utf8 = Utf8Parse::Masks);

// parseCsvText over the table's own bytes, from `position` on, in `encoding`.
bool parseTableBytes(CsvTable& table, TextEncoding encoding, uint64_t position, char separator,
                     Utf8Parse utf8 = Utf8Parse::Masks);

// The two paths over the table's own bytes, whose text setText has placed: the decoder's
// from `reader`'s position, and the mask scan of UTF-8 from byte `position` on.
bool parseDecoded(CsvTable& table, CharacterReader reader, const CsvSyntax& syntax);
bool parseUtf8Masks(CsvTable& table, uint64_t position, const CsvSyntax& syntax);

// UTF-8 texts from this many bytes on are scanned in segments (side by side once they are
// large); lowered by tests to check the segments on small texts.
extern uint64_t utf8SegmentedFrom;

}  // namespace korvane
