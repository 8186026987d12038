#pragma once
// The cells of one table (a worksheet) of an OpenDocument spreadsheet's content.xml, read
// into the table that the CSV reader gives.
//
// A worksheet of a million rows is a few hundred megabytes of XML, and a tree of its nodes
// would cost several times that; so the tags between rows are scanned (ods_xml.h), and each
// row is copied out as its end is found and parsed alone, into a tree that is used again for
// the next one.
// Repeated rows and cells (table:number-rows-repeated, table:number-columns-repeated, which
// pad a sheet to its full size) are never made into cells: an empty one moves the row or
// column on, and only cells with text reach the grid, which sizes the table to the last of
// them.
//
// A cell's text is what the spreadsheet shows for text: its paragraphs joined by LF, with
// <text:s>, <text:tab> and <text:line-break> as the characters they stand for, and a ruby
// as its base text. A number is the shortest decimal of its value; a number in a format
// other than General is taken so too, with a warning that names the format. A formula
// cell is its stored value; one without a value, or holding an error value, is refused.

#include <cstdint>
#include <string>
#include <string_view>

#include "readers/ods/ods_styles.h"
#include "sheet/csv_table.h"

namespace korvane {

// The sizes of a sheet as the spreadsheet programs that write the format have them
// (16,384 columns, A to XFD, and 1,048,576 rows); a cell with text beyond them is refused.
constexpr uint64_t kOdsMaxColumns = 16384;
constexpr uint64_t kOdsMaxRows = 1048576;

// The most copies of cells with text that repeats may add to a sheet. The cells a file
// writes out are bounded by its size, but a repeat of a few bytes fills millions of cells,
// each of which costs memory as any other: a table of 16,384 repeated columns repeated in
// 131,072 rows would be two billion cells. A sheet that repeats text this often is refused
// at the cell that would pass it (a spreadsheet repeats empty cells, which cost nothing).
constexpr uint64_t kOdsMaxRepeatedCells = uint64_t{1} << 24;

// What the whole document says about the cells of its tables.
struct OdsDocument {
  std::string fileName;  // as messages name the file (UTF-8)
  OdsStyles styles;
  // The day a date's serial number counts from (table:null-date), in days after
  // 1899-12-30, the format's default and the day the serial numbers of .xlsx count from.
  int64_t nullDate = 0;
};

// Reads the table whose start tag lies at `start` of `xml` (content.xml, or a piece of it
// that holds the whole table) into `table`, whose worksheet the caller has set, with a
// warning in table.readNotes for each number in a format other than General. False, with
// the table's load status saying why, when the XML is damaged or a cell cannot be taken
// (the cells read up to it are in the table then, so the report names its language).
bool readOdsTable(std::string_view xml, size_t start, const OdsDocument& document, CsvTable& table);

// The value of the attribute `name` of the start tag `tag` (a whole tag, "<a b='1'>"), its
// entities decoded; false when it has none or the tag is not well-formed.
bool odsTagAttribute(std::string_view tag, const char* name, std::string& value);

// Marks the table's load as refused for a damaged file: `part` (its entry, "content.xml")
// and `what` say where and why. Returns false, for the caller to return.
bool odsDamaged(CsvTable& table, const std::string& fileName, std::string_view part,
                std::string_view what);

}  // namespace korvane
