#pragma once
// The texts of a workbook's string cells: the shared strings (xl/sharedStrings.xml), which
// string cells name by their index, and the inline strings of a cell, each read as the text
// a spreadsheet shows in the cell.
//
// A string item (<si>, <is>) holds its text in <t>, or in runs of rich text (<r><t>), which
// are joined; phonetic guides (<rPh>, the reading of Japanese text) and their properties are
// no part of the text. The writer escapes characters XML cannot hold as _xHHHH_ (a UTF-16
// code unit in hexadecimal), and an underscore that would read as one as _x005F_. Line
// breaks are LF, as a CSV export of the sheet writes them, whether stored as CR LF or CR.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "readers/cell_grid.h"
#include "readers/xlsx/xlsx_xml.h"

namespace korvane {

// Appends the text of the string item `item` to `out`.
void appendItemText(const XmlNode& item, std::string& out);

// Appends the text of the element `text` (a <t>, or a <v> that a formula's string is
// stored in), CDATA sections included, unescaped, to `out`.
void appendStringText(const XmlNode& text, std::string& out);

// Appends `text` to `out` with its _xHHHH_ escapes decoded (a pair of escapes that holds a
// surrogate pair as the one character; an escape of a lone surrogate stays as it is).
void appendUnescaped(std::string_view text, std::string& out);

// Turns the line breaks of `text` from `from` on into LF.
void unifyLineBreaks(std::string& text, size_t from);

// The shared strings of a workbook.
class SharedStrings {
 public:
  SharedStrings() = default;
  // The strings view texts of their own.
  SharedStrings(const SharedStrings&) = delete;
  SharedStrings& operator=(const SharedStrings&) = delete;

  // Reads the shared-strings part `xml` (with up to `maxThreads` threads), replacing what
  // was held; false when it is not well formed or a text is no UTF-8. The part is parsed
  // where it lies, and so changed; a string that stands in it as the cell shows it is not
  // copied, so `xml` must outlive the strings.
  bool read(std::string& xml, size_t maxThreads);

  size_t size() const { return strings_.size(); }
  std::string_view operator[](size_t index) const { return strings_[index]; }
  const SharedTexts& all() const { return strings_; }

 private:
  void clear();

  std::vector<std::string> texts_;  // the strings not in the part, one text per piece
  SharedTexts strings_;
};

}  // namespace korvane
