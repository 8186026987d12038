#pragma once
// Places in a sheet for the console: the line and column of a character, the spreadsheet
// name of a cell, and the first fault of a sheet that does not parse. The parser keeps no
// positions, so each of these walks the sheet's text again; they are meant for reports,
// and a clean run never calls them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "readers/csv/csv_grammar.h"
#include "sheet/sheet_place.h"
#include "text/decode.h"
#include "text/format.h"

namespace korvane {

// The spreadsheet name of a cell: column letters (A to Z, then AA, AB, ...) from column 0,
// then the row number, record 0 being row 1. "C12" is row 11, column 2.
std::string cellReference(int32_t row, int32_t column);

// The places of the first character of each of `cells` (a quoted cell's opening quote; an
// empty cell's separator or line end) in `text`, walked from its position with the sheet
// grammar by `syntax`, the separator and line ends the sheet was read with. `places` gets
// one entry per cell; false when a cell is not in the text (its place is then the text's
// end).
bool locateCells(CharacterReader text, const CsvSyntax& syntax, const std::vector<CellIndex>& cells,
                 std::vector<SheetPlace>& places);

// The place of the character at byte `offset` of `text`'s data (walked from its position).
SheetPlace placeOfOffset(CharacterReader text, uint64_t offset);

// The first fault of `text` by the sheet grammar and `syntax`; false when it has none.
bool findSheetFault(CharacterReader text, const CsvSyntax& syntax, SheetFaultReport& report);

// findSheetFault for the first record of `text` alone: the walk ends with that record.
bool findFirstRecordFault(CharacterReader text, const CsvSyntax& syntax, SheetFaultReport& report);

// The first of the characters `a` and `b` in `text` (walked from its position), with its
// place; 0 when the text holds neither.
uint32_t findCharacter(CharacterReader text, uint32_t a, uint32_t b, SheetPlace& place);

// A catalog message in the console language, as UTF-8: a piece of a longer line, which the
// line's own message converts for the console once.
std::string messageText(int number, const std::vector<FormatArg>& args = {});

// The console text "FILE:LINE:COLUMN: reason" for an error or warning line (`file` and
// `reason` UTF-8; the reason from messageText); for a spreadsheet's place,
// "FILE: sheet "Texts", cell C12: reason".
std::string locatedLine(std::string_view file, const SheetPlace& place, std::string_view reason);

// `reason` followed by the cell it names: "reason (cell C12, ja)" (UTF-8, console language).
std::string withCell(std::string_view reason, const CellIndex& cell, std::string_view language);

// The console text of a line about `cell` at `place`, with the language of its column when
// `language` is not empty: "FILE:LINE:COLUMN: reason (cell C12, ja)" in a CSV sheet,
// "FILE: sheet "Texts", cell C12 (ja): reason" in a spreadsheet, whose cells have no line.
std::string cellLine(std::string_view file, const SheetPlace& place, const CellIndex& cell,
                     std::string_view language, std::string_view reason);

}  // namespace korvane
