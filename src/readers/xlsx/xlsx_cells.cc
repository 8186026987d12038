#include "readers/xlsx/xlsx_cells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "console/messages.h"
#include "rapidxml.hpp"
#include "readers/csv/sheet_locator.h"
#include "readers/csv/utf8_validation.h"
#include "tasks/ranges.h"

namespace korvane {

namespace {

using Kind = WorksheetFault::Kind;

// Pieces of the rows read side by side, and the XML parsed at a time within a piece (small
// enough that its DOM stays in the parser's fixed memory).
constexpr size_t kPieceBytes = size_t{1} << 20;
constexpr size_t kBatchBytes = 4096;

// What one piece of the rows gave.
struct RowPiece {
  CellGrid grid;
  std::vector<CellNote> notes;
  WorksheetFault fault;
  bool unnumberedStart = false;  // its first row has no number: it follows the piece before
  uint64_t nextRow = 0;          // the row that a row without a number after it would be
};

bool parseNumber(std::string_view text, uint64_t& number) {
  if (text.empty() || text.size() > 10) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                           text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// "C12" for row 11, column 2, past 32 bits as well.
std::string referenceText(uint64_t row, uint64_t column) {
  std::string letters;
  for (uint64_t n = column + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters + std::to_string(row + 1);
}

// Reads the rows of one piece into it.
class RowReader {
 public:
  RowReader(const SharedStrings& strings, const CellStyles& styles, RowPiece& piece)
      : strings_(strings), styles_(styles), piece_(piece) {}

  // The rows that start in [begin, end) of `xml`; a first row without a number is `firstRow`.
  bool readRows(std::string_view xml, size_t begin, size_t end, const XmlTags& rows,
                uint64_t firstRow);

 private:
  bool readRow(const XmlNode& row, bool first);
  bool readCell(const XmlNode& c, uint64_t row, uint64_t& nextColumn);
  bool readValue(const XmlNode& c, const CellIndex& cell, std::string_view& text);
  bool readText(const XmlNode& element, bool item, std::string_view& text);
  bool readNumber(const XmlNode& c, const CellIndex& cell, std::string_view value,
                  std::string_view& text);
  void noteFormat(const XmlNode& c, const CellIndex& cell, std::string_view text);

  bool fail(Kind kind, const CellIndex& cell = {}, std::string value = {}, bool placed = true) {
    piece_.fault = {kind, cell, placed, std::move(value)};
    return false;
  }

  const SharedStrings& strings_;
  const CellStyles& styles_;
  RowPiece& piece_;
  uint64_t nextRow_ = 0;
  std::string text_;  // a cell's text where it is not in the part as it is
  char number_[32];
};

bool RowReader::readRows(std::string_view xml, size_t begin, size_t end, const XmlTags& rows,
                         uint64_t firstRow) {
  nextRow_ = firstRow;
  XmlPieceParser parser;
  bool first = true;
  for (size_t at = begin; at < end;) {
    const size_t next = batchEnd(xml, at, end, rows, kBatchBytes);
    const XmlNode* root = parser.parseElements(xml.substr(at, next - at));
    if (root == nullptr) return fail(Kind::Damaged);
    for (const XmlNode* row = root->first_node(); row != nullptr; row = row->next_sibling()) {
      if (row->type() != rapidxml::node_element || localName(*row) != "row") continue;
      if (!readRow(*row, first)) return false;
      first = false;
    }
    at = next;
  }
  piece_.nextRow = nextRow_;
  const std::string_view text = piece_.grid.text();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return isWellFormedUtf8(bytes, bytes + text.size()) || fail(Kind::Damaged);
}

bool RowReader::readRow(const XmlNode& row, bool first) {
  bool numbered = false;
  const std::string_view number = attributeValue(row, "r", &numbered);
  uint64_t index = nextRow_;
  if (numbered) {
    if (!parseNumber(number, index) || index == 0) return fail(Kind::Damaged);
    --index;
  } else if (first) {
    piece_.unnumberedStart = true;
  }
  nextRow_ = index + 1;
  uint64_t nextColumn = 0;
  for (const XmlNode* c = row.first_node(); c != nullptr; c = c->next_sibling()) {
    if (c->type() != rapidxml::node_element || localName(*c) != "c") continue;
    if (!readCell(*c, index, nextColumn)) return false;
  }
  return true;
}

bool RowReader::readCell(const XmlNode& c, uint64_t row, uint64_t& nextColumn) {
  bool referenced = false;
  const std::string_view reference = attributeValue(c, "r", &referenced);
  uint64_t column = nextColumn;
  if (referenced && !parseCellReference(reference, row, column)) return fail(Kind::Damaged);
  nextColumn = column + 1;
  if (row >= kWorksheetRows || column >= kWorksheetColumns) {
    // Placed at its cell where a cell index holds it; the reference says where it is.
    const bool placed = row <= INT32_MAX && column <= INT32_MAX;
    const CellIndex cell{placed ? static_cast<int32_t>(row) : 0,
                         placed ? static_cast<int32_t>(column) : 0};
    return fail(Kind::BeyondLimits, cell,
                referenced ? std::string(reference) : referenceText(row, column), placed);
  }
  const CellIndex cell{static_cast<int32_t>(row), static_cast<int32_t>(column)};
  std::string_view text;
  if (!readValue(c, cell, text)) return false;
  if (!piece_.grid.set(static_cast<uint32_t>(row), static_cast<uint32_t>(column), text)) {
    return fail(Kind::Damaged, cell);
  }
  return true;
}

bool RowReader::readValue(const XmlNode& c, const CellIndex& cell, std::string_view& text) {
  const std::string_view type = attributeValue(c, "t");
  text = {};
  const XmlNode* item = type == "inlineStr" ? childElement(c, "is") : nullptr;
  if (item != nullptr) return readText(*item, true, text);
  const XmlNode* v = childElement(c, "v");
  if (v == nullptr) {
    // A cell with a style and nothing else is empty; a formula needs its value.
    return childElement(c, "f") == nullptr || fail(Kind::FormulaWithoutValue, cell);
  }
  if (type == "str" || type == "inlineStr") return readText(*v, false, text);
  const std::string_view value(v->value(), v->value_size());
  if (type.empty() || type == "n") return readNumber(c, cell, value, text);
  uint64_t index = 0;
  if (type == "s" && parseNumber(trimmed(value), index) && index < strings_.size()) {
    text = strings_[index];
  } else if (type == "b" && (trimmed(value) == "0" || trimmed(value) == "1")) {
    text = trimmed(value) == "1" ? "TRUE" : "FALSE";
  } else if (type == "e") {
    return fail(Kind::ErrorValue, cell, std::string(trimmed(value)));
  } else if (type == "d") {
    // A date stored as its ISO 8601 text, as the cell's format would not show it.
    text = trimmed(value);
    noteFormat(c, cell, text);
  } else {
    return fail(Kind::Damaged, cell);
  }
  return true;
}

// The text of a string item (<is>), or of a formula's string (<v>).
bool RowReader::readText(const XmlNode& element, bool item, std::string_view& text) {
  text_.clear();
  if (item) {
    appendItemText(element, text_);
  } else {
    appendStringText(element, text_);
  }
  unifyLineBreaks(text_, 0);
  text = text_;
  return true;
}

bool RowReader::readNumber(const XmlNode& c, const CellIndex& cell, std::string_view value,
                           std::string_view& text) {
  value = trimmed(value);
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  double number = 0;
  const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
  if (result.ec != std::errc() || result.ptr != value.data() + value.size() ||
      !std::isfinite(number)) {
    return fail(Kind::Damaged, cell);
  }
  text = generalNumberText(number, number_);
  noteFormat(c, cell, text);
  return true;
}

void RowReader::noteFormat(const XmlNode& c, const CellIndex& cell, std::string_view text) {
  uint64_t style = 0;
  if (!parseNumber(attributeValue(c, "s"), style) || style > UINT32_MAX) return;
  const std::string* format = styles_.numberFormat(static_cast<uint32_t>(style));
  if (format == nullptr) return;
  piece_.notes.push_back(
      {cell, messageText(kMsgCellFormattedNumber, {argString(*format), argString(text)})});
}

// Joins the pieces' grids and notes in the sheet's order, up to the first fault.
bool joinPieces(std::vector<RowPiece>& pieces, CellGrid& grid, std::vector<CellNote>& notes,
                WorksheetFault& fault) {
  size_t textBytes = 0;
  size_t cells = 0;
  for (const RowPiece& piece : pieces) {
    textBytes += piece.grid.text().size();
    cells += piece.grid.cellCount();
  }
  grid = CellGrid();
  grid.reserve(std::min<size_t>(textBytes, kMaxSheetSize), cells);
  for (RowPiece& piece : pieces) {
    if (!grid.append(std::move(piece.grid))) {
      fault = {Kind::Damaged, {}, false, {}};
      return false;
    }
    for (CellNote& note : piece.notes) notes.push_back(std::move(note));
    if (piece.fault.kind != Kind::None) {
      fault = std::move(piece.fault);
      return false;
    }
  }
  return true;
}

}  // namespace

bool parseCellReference(std::string_view reference, uint64_t& row, uint64_t& column) {
  size_t letters = 0;
  uint64_t columnNumber = 0;
  for (; letters < reference.size() && letters < 8; ++letters) {
    const char c = static_cast<char>(reference[letters] & ~0x20);
    if (c < 'A' || c > 'Z') break;
    columnNumber = columnNumber * 26 + static_cast<uint64_t>(c - 'A' + 1);
  }
  uint64_t rowNumber = 0;
  if (letters == 0 || letters > 7 || !parseNumber(reference.substr(letters), rowNumber) ||
      rowNumber == 0) {
    return false;
  }
  row = rowNumber - 1;
  column = columnNumber - 1;
  return true;
}

bool readWorksheetCells(std::string_view xml, const SharedStrings& strings,
                        const CellStyles& styles, size_t maxThreads, CellGrid& grid,
                        std::vector<CellNote>& notes, WorksheetFault& fault) {
  fault = WorksheetFault();
  std::string prefix;
  size_t begin = 0;
  size_t end = 0;
  if (!elementPrefix(xml, "worksheet", prefix) ||
      !elementContent(xml, XmlTags(prefix, "sheetData"), begin, end)) {
    fault.kind = Kind::Damaged;
    return false;
  }
  const XmlTags rows(prefix, "row");
  std::vector<size_t> cuts;
  cutAtTags(xml, begin, end, rows, partCount(end - begin, kPieceBytes, kPieceBytes), cuts);
  std::vector<RowPiece> pieces(cuts.size() - 1);
  runTasks(pieces.size(), maxThreads, [&](size_t p) {
    RowReader(strings, styles, pieces[p]).readRows(xml, cuts[p], cuts[p + 1], rows, 0);
  });
  // A piece whose rows have no numbers follows the piece before: read again in order, once
  // that one's last row is known.
  for (size_t p = 1; p < pieces.size() && pieces[p - 1].fault.kind == Kind::None; ++p) {
    if (!pieces[p].unnumberedStart) continue;
    pieces[p] = RowPiece();
    RowReader(strings, styles, pieces[p])
        .readRows(xml, cuts[p], cuts[p + 1], rows, pieces[p - 1].nextRow);
  }
  return joinPieces(pieces, grid, notes, fault);
}

}  // namespace korvane
