#include "readers/xlsx/xlsx_cells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "console/messages.h"
#include "rapidxml.hpp"
#include "readers/csv/sheet_locator.h"
#include "readers/csv/utf8_validation.h"
#include "readers/xlsx/xlsx_strings.h"
#include "tasks/ranges.h"

namespace korvane {

namespace {

using Kind = WorksheetFault::Kind;

constexpr uint64_t kNotShared = UINT64_MAX;

// Pieces of the rows read side by side, and the XML parsed at a time within a piece (small
// enough that its DOM stays in the parser's fixed memory).
constexpr size_t kPieceBytes = size_t{1} << 20;
constexpr size_t kBatchBytes = 4096;

// What one piece of the rows gave.
struct RowPiece {
  CellGrid grid;
  std::vector<CellNote> notes;
  WorksheetFault fault;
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
  RowReader(const CellStyles& styles, RowPiece& piece) : styles_(styles), piece_(piece) {}

  // The rows that start in [begin, end) of `xml`.
  bool readRows(std::string& xml, size_t begin, size_t end, const XmlTags& rows);

 private:
  bool readBatches(std::string& xml, size_t begin, size_t end, const XmlTags& rows);
  bool readRow(const XmlNode& row);
  bool readCell(const XmlNode& c, uint64_t row, uint64_t& nextColumn);
  // The cell's text, or for a string cell, the index of its shared string (checked once the
  // strings are known).
  bool readValue(const XmlNode& c, const CellIndex& cell, std::string_view& text, uint64_t& shared);
  bool readText(const XmlNode& element, bool item, std::string_view& text);
  bool readNumber(const XmlNode& c, const CellIndex& cell, std::string_view value,
                  std::string_view& text);
  void noteFormat(const XmlNode& c, const CellIndex& cell, std::string_view text);

  bool fail(Kind kind, const CellIndex& cell = {}, std::string value = {}, bool placed = true) {
    piece_.fault = {kind, cell, placed, std::move(value)};
    return false;
  }

  const CellStyles& styles_;
  RowPiece& piece_;
  uint64_t nextRow_ = 0;
  std::string text_;  // a cell's text where it is not in the part as it is
  char number_[32];
};

// The cells' own texts are checked for UTF-8 together, once the piece is read: they are
// each well-formed when they are, since each starts a character (readCell). A piece that
// stopped at a fault keeps the cells before it, which the report names its cell by; a text
// among them that is not UTF-8 comes before the fault, and is the piece's fault.
bool RowReader::readRows(std::string& xml, size_t begin, size_t end, const XmlTags& rows) {
  const bool read = readBatches(xml, begin, end, rows);
  const std::string_view text = piece_.grid.text();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return (isWellFormedUtf8(bytes, bytes + text.size()) || fail(Kind::Damaged)) && read;
}

// Batches are parsed where they lie, but for the last, which ends where the next piece,
// read by another thread, starts.
bool RowReader::readBatches(std::string& xml, size_t begin, size_t end, const XmlTags& rows) {
  XmlPieceParser parser;
  // A cell that is kept has a value, so its XML is at least "<c><v>1</v></c>"; a text is no
  // longer than the XML it comes from. Room reserved once is never outgrown, and what is
  // never touched costs no memory.
  piece_.grid.reserve((end - begin) / 15 + 1, end - begin);
  for (size_t at = begin; at < end;) {
    const size_t next = batchEnd(xml, at, end, rows, kBatchBytes);
    bool inPlace = false;
    const XmlNode* root =
        next < end ? parser.parseElementsInPlace(&xml[at], next - at, inPlace) : nullptr;
    if (!inPlace) root = parser.parseElements(std::string_view(xml).substr(at, next - at));
    if (root == nullptr) return fail(Kind::Damaged);
    for (const XmlNode* row = root->first_node(); row != nullptr; row = row->next_sibling()) {
      if (row->type() != rapidxml::node_element || localName(*row) != "row") continue;
      if (!readRow(*row)) return false;
    }
    at = next;
  }
  return true;
}

bool RowReader::readRow(const XmlNode& row) {
  bool numbered = false;
  const std::string_view number = attributeValue(row, "r", &numbered);
  uint64_t index = nextRow_;
  if (numbered) {
    if (!parseNumber(number, index) || index == 0) return fail(Kind::Damaged);
    --index;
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
  const auto gridRow = static_cast<uint32_t>(row);
  const auto gridColumn = static_cast<uint32_t>(column);
  std::string_view text;
  uint64_t shared = kNotShared;
  if (!readValue(c, cell, text, shared)) return false;
  // A text that starts with a byte continuing a character is no UTF-8; joined to the one
  // before it, it could complete that one's last character and pass the piece's check.
  if (!text.empty() && (static_cast<uint8_t>(text.front()) & 0xC0) == 0x80) {
    return fail(Kind::Damaged, cell);
  }
  const bool set = shared == kNotShared
                       ? piece_.grid.set(gridRow, gridColumn, text)
                       : piece_.grid.setShared(gridRow, gridColumn, static_cast<uint32_t>(shared));
  return set || fail(Kind::Damaged, cell);
}

bool RowReader::readValue(const XmlNode& c, const CellIndex& cell, std::string_view& text,
                          uint64_t& shared) {
  const std::string_view type = attributeValue(c, "t");
  text = {};
  const XmlNode* item = type == "inlineStr" ? childElement(c, "is") : nullptr;
  if (item != nullptr) return readText(*item, true, text);
  const XmlNode* v = childElement(c, "v");
  if (v != nullptr && (type == "str" || type == "inlineStr")) return readText(*v, false, text);
  const std::string_view value =
      v != nullptr ? trimmed({v->value(), v->value_size()}) : std::string_view();
  if (value.empty()) {
    // A cell with a style and nothing else is empty; a formula needs its value, which a
    // writer that does not compute leaves out or empty.
    return childElement(c, "f") == nullptr || fail(Kind::FormulaWithoutValue, cell);
  }
  if (type.empty() || type == "n") return readNumber(c, cell, value, text);
  if (type == "s") {
    return (parseNumber(value, shared) && shared < UINT32_MAX) || fail(Kind::Damaged, cell);
  }
  if (type == "b" && (value == "0" || value == "1")) {
    text = value == "1" ? "TRUE" : "FALSE";
  } else if (type == "e") {
    return fail(Kind::ErrorValue, cell, std::string(value));
  } else if (type == "d") {
    // A date stored as its ISO 8601 text, as the cell's format would not show it.
    text = value;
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
  if (value.front() == '+') value.remove_prefix(1);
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

// Whether the row whose start tag is at `at` has its number.
bool isNumberedRow(std::string_view xml, size_t at) {
  const size_t tagEnd = startTagEnd(xml, at);
  if (tagEnd == std::string_view::npos) return false;
  std::string tag(xml.substr(at, tagEnd - at));
  if (tag.back() != '/') tag.push_back('/');
  tag.push_back('>');
  XmlPieceParser parser;
  const XmlNode* root = parser.parseElements(tag);
  bool numbered = false;
  if (root != nullptr && root->first_node() != nullptr) {
    attributeValue(*root->first_node(), "r", &numbered);
  }
  return numbered;
}

// Reads the rows in [begin, end) of `xml` in pieces side by side. A row without a number
// follows the one before, which another piece may hold: where a piece would start with
// one, the rows are read in one piece.
void readPieces(std::string& xml, size_t begin, size_t end, const XmlTags& rows,
                const CellStyles& styles, size_t maxThreads, std::vector<RowPiece>& pieces) {
  std::vector<size_t> cuts;
  cutAtTags(xml, begin, end, rows, partCount(end - begin, kPieceBytes, kPieceBytes), cuts);
  for (size_t p = 1; p + 1 < cuts.size(); ++p) {
    if (cuts[p] < end && !isNumberedRow(xml, cuts[p])) {
      cuts = {begin, end};
      break;
    }
  }
  pieces.resize(cuts.size() - 1);
  runTasks(pieces.size(), maxThreads, [&](size_t p) {
    RowReader(styles, pieces[p]).readRows(xml, cuts[p], cuts[p + 1], rows);
  });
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

void readWorksheetCells(std::string& xml, const CellStyles& styles, size_t maxThreads,
                        WorksheetCells& cells) {
  std::string prefix;
  size_t begin = 0;
  size_t end = 0;
  std::vector<RowPiece> pieces;
  if (!elementPrefix(xml, "worksheet", prefix) ||
      !elementContent(xml, XmlTags(prefix, "sheetData"), begin, end)) {
    pieces.resize(1);
    pieces[0].fault.kind = Kind::Damaged;
  } else {
    readPieces(xml, begin, end, XmlTags(prefix, "row"), styles, maxThreads, pieces);
  }
  cells = WorksheetCells();
  for (RowPiece& piece : pieces) {
    cells.grids.push_back(std::move(piece.grid));
    cells.notes.push_back(std::move(piece.notes));
    cells.faults.push_back(std::move(piece.fault));
  }
}

bool firstWorksheetFault(WorksheetCells& cells, size_t sharedCount, WorksheetFault& fault,
                         std::vector<CellNote>& notes) {
  notes.clear();
  for (size_t p = 0; p < cells.grids.size(); ++p) {
    // The piece stopped at its fault: a string it names lies before it.
    const bool strings = cells.grids[p].sharedEnd() <= sharedCount;
    if (strings && cells.faults[p].kind == Kind::None) {
      for (CellNote& note : cells.notes[p]) notes.push_back(std::move(note));
      continue;
    }
    fault = strings ? std::move(cells.faults[p]) : WorksheetFault{Kind::Damaged, {}, false, {}};
    cells.grids.resize(p + 1);
    return true;
  }
  fault = WorksheetFault();
  return false;
}

}  // namespace korvane
