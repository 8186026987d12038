#pragma once
// Places in a sheet, as the reports name them: a character's line and column, a cell's
// record and field, and the first fault of a sheet that does not read.

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// A character's place in the sheet's file, both 1-based: the line counted by line feeds,
// the column in characters (not bytes, whatever the encoding) from the line's start.
//
// A spreadsheet's cells have no line of text: their place is the worksheet, and line and
// column are the cell's row and column, both 1-based.
struct SheetPlace {
  uint64_t line = 1;
  uint64_t column = 1;
  std::string worksheet;  // empty for a CSV sheet
};

// A cell of the sheet as the table stores it: the record and the field in it, from 0.
struct CellIndex {
  int32_t row = 0;
  int32_t column = 0;
};

// A cell a reader took with a doubt (a spreadsheet's formatted number, say), for a located
// warning after the sheet is read: the reason as the console shows it (a catalog text,
// UTF-8) and the cell.
struct CellNote {
  CellIndex cell;
  std::string reason;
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

}  // namespace korvane
