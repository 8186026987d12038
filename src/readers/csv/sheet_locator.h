#pragma once
// Places in a sheet for the console: the line and column of a character, the spreadsheet
// name of a cell, and the first fault of a sheet that does not parse. The parser keeps no
// positions, so each of these walks the sheet's text again; they are meant for reports,
// and a clean run never calls them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/decode.h"
#include "text/format.h"

namespace korvane {

// A character's place in the sheet's file, both 1-based: the line counted by line feeds,
// the column in characters (not bytes, whatever the encoding) from the line's start.
struct SheetPlace {
  uint64_t line = 1;
  uint64_t column = 1;
};

// A cell of the sheet as the parser stores it: the record and the field in it, from 0.
struct CellIndex {
  int32_t row = 0;
  int32_t column = 0;
};

// What keeps a sheet from parsing, in the order the grammar meets it.
enum class SheetFault : int {
  None = 0,
  TextAfterQuote,  // a character other than a separator or a line end after a closing quote
  UnclosedQuote,   // the text ends inside quotes; placed at the opening quote
  LoneCr,          // a CR not followed by LF outside quotes
  IllFormed,       // bytes that are no character of the sheet's encoding
};

// The first fault of a sheet: what, where, and in which cell.
struct SheetFaultReport {
  SheetFault fault = SheetFault::None;
  uint64_t offset = 0;  // byte offset of the faulty character in the walked data
  SheetPlace place;
  CellIndex cell;
  // The ill-formed bytes (at most four), for IllFormed.
  uint8_t bytes[4] = {};
  int byteCount = 0;
  // The texts of the first record's fields read before the fault (UTF-8): the languages
  // that name the fault's column.
  std::vector<std::string> header;
};

// The spreadsheet name of a cell: column letters (A to Z, then AA, AB, ...) from column 0,
// then the row number, record 0 being row 1. "C12" is row 11, column 2.
std::string cellReference(int32_t row, int32_t column);

// The places of the first character of each of `cells` (a quoted cell's opening quote; an
// empty cell's separator or line end) in `text`, walked from its position with the sheet
// grammar (`lfRecords`: an LF alone ends a record too). `places` gets one entry per cell;
// false when a cell is not in the text (its place is then the text's end).
bool locateCells(CharacterReader text, bool lfRecords, const std::vector<CellIndex>& cells,
                 std::vector<SheetPlace>& places);

// The place of the character at byte `offset` of `text`'s data (walked from its position).
SheetPlace placeOfOffset(CharacterReader text, uint64_t offset);

// The first fault of `text` by the sheet grammar; false when it has none.
bool findSheetFault(CharacterReader text, bool lfRecords, SheetFaultReport& report);

// Whether the first line break outside quotes in `text` is a lone LF, so that the sheet's
// records end with LF (or CR LF) rather than with CR LF only.
bool endsRecordsWithLf(CharacterReader text);

// A catalog message in the console language, as UTF-8: a piece of a longer line, which the
// line's own message converts for the console once.
std::string messageText(int number, const std::vector<FormatArg>& args = {});

// The console text "FILE:LINE:COLUMN: reason" for an error or warning line (`file` and
// `reason` UTF-8; the reason from messageText).
std::string locatedLine(std::string_view file, const SheetPlace& place, std::string_view reason);

// `reason` followed by the cell it names: "reason (cell C12, ja)" (UTF-8, console language).
std::string withCell(std::string_view reason, const CellIndex& cell, std::string_view language);

}  // namespace korvane
