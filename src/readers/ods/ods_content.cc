#include "readers/ods/ods_content.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "console/messages.h"
#include "rapidxml.hpp"
#include "readers/cell_grid.h"
#include "readers/csv/sheet_locator.h"
#include "readers/csv/utf8_validation.h"
#include "readers/ods/ods_values.h"
#include "readers/ods/ods_xml.h"
#include "readers/spreadsheet.h"

namespace korvane {

namespace {

using Node = rapidxml::xml_node<char>;

// Deeper than any cell a spreadsheet writes, and shallow enough that the parser's
// recursion, and this reader's, stay far from the end of a thread's stack.
constexpr size_t kMaxNesting = 256;

constexpr int kParseFlags = rapidxml::parse_no_string_terminators |
                            rapidxml::parse_no_element_values |
                            rapidxml::parse_validate_closing_tags;

std::string_view nameOf(const Node* node) { return {node->name(), node->name_size()}; }

std::string_view attribute(const Node* node, const char* name) {
  const rapidxml::xml_attribute<char>* found = node->first_attribute(name);
  return found == nullptr ? std::string_view()
                          : std::string_view(found->value(), found->value_size());
}

// A count such as table:number-columns-repeated: 1 when absent or unreadable, and held
// below a size that no sum of them can overflow.
uint64_t repeatCount(std::string_view text) {
  uint64_t value = 0;
  const std::from_chars_result read =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (read.ec == std::errc::result_out_of_range) return uint64_t{1} << 40;
  if (read.ec != std::errc() || read.ptr != text.data() + text.size() || value == 0) return 1;
  return std::min(value, uint64_t{1} << 40);
}

// The attributes of a cell that say what it holds, taken in one pass over them.
struct CellAttributes {
  std::string_view type;       // office:value-type
  std::string_view valueMark;  // calcext:value-type, which marks an error value
  std::string_view value;      // office:value
  std::string_view dateValue;  // office:date-value
  std::string_view timeValue;  // office:time-value
  std::string_view booleanValue;
  std::string_view style;  // table:style-name
  const rapidxml::xml_attribute<char>* stringValue = nullptr;
  std::string_view repeat;  // table:number-columns-repeated
  bool formula = false;

  explicit CellAttributes(const Node* cell) {
    for (const rapidxml::xml_attribute<char>* a = cell->first_attribute(); a != nullptr;
         a = a->next_attribute()) {
      const std::string_view name(a->name(), a->name_size());
      const std::string_view text(a->value(), a->value_size());
      if (name == "office:value-type") {
        type = text;
      } else if (name == "office:value") {
        value = text;
      } else if (name == "office:date-value") {
        dateValue = text;
      } else if (name == "office:time-value") {
        timeValue = text;
      } else if (name == "office:boolean-value") {
        booleanValue = text;
      } else if (name == "table:style-name") {
        style = text;
      } else if (name == "table:formula") {
        formula = true;
      } else if (name == "office:string-value") {
        stringValue = a;
      } else if (name == "calcext:value-type") {
        valueMark = text;
      } else if (name == "table:number-columns-repeated") {
        repeat = text;
      }
    }
  }
};

}  // namespace

bool odsDamaged(CsvTable& table, const std::string& fileName, std::string_view part,
                std::string_view what) {
  std::string where(part);
  where += ": ";
  where += what;
  failSpreadsheet(table,
                  getMessage(kMsgSpreadsheetDamaged, {argString(fileName), argString(where)}));
  return false;
}

namespace {

// The reader of one table: the tags between its rows, then each row on its own.
class TableReader {
 public:
  TableReader(std::string_view xml, const OdsDocument& document, CsvTable& table)
      : xml_(xml), document_(document), table_(table), dom_(new rapidxml::xml_document<char>) {}

  bool read(size_t start);

 private:
  // A cell of the row at hand that holds text: its first column, how many columns it fills,
  // its text in rowText_, and the format it warns about (empty for none).
  struct RowCell {
    uint64_t column;
    uint64_t repeat;
    size_t offset;
    size_t size;
    std::string_view format;
  };
  // Columns whose cells without a style of their own show numbers in a format.
  struct ColumnFormat {
    uint64_t first;
    uint64_t end;
    std::string_view format;
  };

  bool readColumn(const XmlTag& tag);
  bool readRow(const XmlTag& tag, size_t& end);
  bool readCell(const Node* cell, const CellAttributes& attributes, std::string_view rowStyle,
                std::string_view& format);
  bool readString(const Node* cell, const CellAttributes& attributes, bool formula);
  bool readNumberCell(const CellAttributes& attributes);
  bool appendContent(const Node* node);
  bool checkRowText();
  bool placeRow(uint64_t repeat);
  std::string_view columnFormat(uint64_t column) const;

  bool parse(std::string_view piece);
  bool parseBuffer();
  bool damaged(std::string_view what);
  bool failCell(uint64_t row, uint64_t column, std::string reason);
  bool failBeyondLimits(uint64_t row, uint64_t column);
  bool failRepeats(uint64_t row, uint64_t column);

  std::string_view xml_;
  const OdsDocument& document_;
  CsvTable& table_;
  std::unique_ptr<rapidxml::xml_document<char>> dom_;
  std::vector<char> buffer_;  // the piece being parsed, which the parser decodes in place
  CellGrid grid_;
  std::vector<ColumnFormat> columnFormats_;
  uint64_t columnCursor_ = 0;
  std::vector<RowCell> cells_;
  std::string rowText_;
  uint64_t row_ = 0;
  uint64_t column_ = 0;
  uint64_t textSize_ = 0;  // of every cell placed, repeated cells counted each time
  uint64_t copies_ = 0;    // cells placed as copies of a repeated one (kOdsMaxRepeatedCells)
  std::string parseError_;
};

bool isGroup(std::string_view name) {
  return name == "table:table-header-rows" || name == "table:table-rows" ||
         name == "table:table-row-group" || name == "table:table-columns" ||
         name == "table:table-header-columns" || name == "table:table-column-group";
}

std::string rowWhere(uint64_t row) { return "row " + std::to_string(row + 1) + ": "; }

bool TableReader::read(size_t start) {
  XmlTag tag;
  if (tagAt(xml_, start, tag) != XmlScan::Found || tag.name != "table:table" ||
      (tag.kind != XmlTag::Kind::Start && tag.kind != XmlTag::Kind::Empty)) {
    return damaged("no table where one was found");
  }
  size_t at = tag.end;
  for (bool open = tag.kind == XmlTag::Kind::Start; open;) {
    if (nextTag(xml_, at, tag) != XmlScan::Found) return damaged(rowWhere(row_) + "cut off");
    at = tag.end;
    if (tag.kind == XmlTag::Kind::End && tag.name == "table:table") open = false;
    if (tag.kind == XmlTag::Kind::End || tag.kind == XmlTag::Kind::Other) continue;
    if (tag.name == "table:table-row") {
      if (!readRow(tag, at)) return false;
    } else if (tag.name == "table:table-column") {
      if (!readColumn(tag)) return false;
    }
    // Anything else in a table (its shapes, forms, source) holds no cells.
    if (tag.kind == XmlTag::Kind::Start && tag.name != "table:table-row" && !isGroup(tag.name)) {
      at = elementEnd(xml_, tag);
      if (at == 0) return damaged(std::string(tag.name) + " not closed");
    }
  }
  if (grid_.fill(table_)) return true;
  return failCell(
      grid_.rows() - 1, grid_.columns() - 1,
      messageText(kMsgSheetGridTooLarge, {argUInt(grid_.rows()), argUInt(grid_.columns())}));
}

bool TableReader::readColumn(const XmlTag& tag) {
  std::string piece(xml_.substr(tag.begin, tag.end - tag.begin));
  if (tag.kind == XmlTag::Kind::Start) {
    piece.pop_back();
    piece += "/>";
  }
  if (!parse(piece)) return damaged("a column: " + parseError_);
  const Node* column = dom_->first_node();
  const uint64_t repeat = repeatCount(attribute(column, "table:number-columns-repeated"));
  const std::string_view style = attribute(column, "table:default-cell-style-name");
  const std::string_view format =
      style.empty() ? std::string_view() : document_.styles.format(style);
  if (!format.empty()) columnFormats_.push_back({columnCursor_, columnCursor_ + repeat, format});
  columnCursor_ = std::min(columnCursor_ + repeat, uint64_t{1} << 50);
  return true;
}

std::string_view TableReader::columnFormat(uint64_t column) const {
  const auto after = std::upper_bound(
      columnFormats_.begin(), columnFormats_.end(), column,
      [](uint64_t value, const ColumnFormat& range) { return value < range.first; });
  if (after == columnFormats_.begin()) return {};
  const ColumnFormat& range = *(after - 1);
  return column < range.end ? range.format : std::string_view();
}

bool TableReader::readRow(const XmlTag& tag, size_t& end) {
  size_t startTags = 1;
  if (tag.kind == XmlTag::Kind::Empty) {
    end = tag.end;
    copyForParser(xml_.substr(tag.begin, tag.end - tag.begin), buffer_);
  } else {
    end = copyElementForParser(xml_, tag, buffer_, startTags);
    if (end == 0) return damaged(rowWhere(row_) + "not closed");
  }
  // The parser, and the walk over its tree, recurse once for each level of nesting.
  if (startTags > kMaxNesting &&
      nestingDepth(xml_.substr(tag.begin, end - tag.begin)) > kMaxNesting) {
    return damaged(rowWhere(row_) + "elements nested too deeply, or cut off");
  }
  if (!parseBuffer()) return damaged(rowWhere(row_) + parseError_);
  const Node* row = dom_->first_node();
  // The piece copied is the row and nothing else, or the file is damaged.
  if (row == nullptr || nameOf(row) != "table:table-row" || row->next_sibling() != nullptr) {
    return damaged(rowWhere(row_) + "not one whole row");
  }
  const std::string_view rowStyle = attribute(row, "table:default-cell-style-name");
  cells_.clear();
  rowText_.clear();
  column_ = 0;
  for (const Node* cell = row->first_node(); cell != nullptr; cell = cell->next_sibling()) {
    if (cell->type() != rapidxml::node_element) continue;
    const std::string_view name = nameOf(cell);
    // A cell that a merged one covers keeps its column, and any text it was left with.
    if (name != "table:table-cell" && name != "table:covered-table-cell") continue;
    const CellAttributes attributes(cell);
    const uint64_t repeat = repeatCount(attributes.repeat);
    const size_t offset = rowText_.size();
    std::string_view format;
    if (!readCell(cell, attributes, rowStyle, format)) return false;
    if (rowText_.size() > offset) {
      if (column_ + repeat > kOdsMaxColumns) {
        return failBeyondLimits(row_, std::max(column_, kOdsMaxColumns));
      }
      if (repeat - 1 > kOdsMaxRepeatedCells - copies_) return failRepeats(row_, column_);
      copies_ += repeat - 1;
      cells_.push_back({column_, repeat, offset, rowText_.size() - offset, format});
    }
    column_ = std::min(column_ + repeat, uint64_t{1} << 50);
  }
  if (!checkRowText()) return false;
  return placeRow(repeatCount(attribute(row, "table:number-rows-repeated")));
}

bool TableReader::readCell(const Node* cell, const CellAttributes& attributes,
                           std::string_view rowStyle, std::string_view& format) {
  const std::string_view type = attributes.type;
  const bool formula = attributes.formula;
  if (type.empty()) {
    // A file written by a program that does not calculate keeps the formula alone.
    if (formula) return failCell(row_, column_, messageText(kMsgCellFormulaWithoutValue));
    return readString(cell, attributes, false);
  }
  if (type == "float" || type == "percentage" || type == "currency" || type == "date" ||
      type == "time") {
    if (!readNumberCell(attributes)) return false;
    const std::string_view style = attributes.style;
    // The cell's own style, else its row's default one, else its column's.
    if (!style.empty()) {
      format = document_.styles.format(style);
    } else if (!rowStyle.empty()) {
      format = document_.styles.format(rowStyle);
    } else {
      format = columnFormat(column_);
    }
    // A percentage, a currency amount or a date is never shown in General format.
    if (format.empty() && type != "float") format = type;
    return true;
  }
  if (type == "boolean") {
    const std::string_view value = attributes.booleanValue;
    if (value.empty()) {
      if (formula) return failCell(row_, column_, messageText(kMsgCellFormulaWithoutValue));
      return damaged(rowWhere(row_) + "a boolean cell without a value");
    }
    rowText_ += value == "true" || value == "1" ? "TRUE" : "FALSE";
    return true;
  }
  return readString(cell, attributes, formula && type == "string");
}

bool TableReader::readString(const Node* cell, const CellAttributes& attributes, bool formula) {
  const size_t start = rowText_.size();
  bool first = true;
  for (const Node* paragraph = cell->first_node(); paragraph != nullptr;
       paragraph = paragraph->next_sibling()) {
    const std::string_view name = nameOf(paragraph);
    if (paragraph->type() != rapidxml::node_element || (name != "text:p" && name != "text:h")) {
      continue;
    }
    if (!first) rowText_ += '\n';
    first = false;
    if (!appendContent(paragraph)) return false;
  }
  const std::string_view shown(rowText_.data() + start, rowText_.size() - start);
  // An error value is stored as the text of an empty string's result, marked so by the
  // programs that write the mark, and known by its text in files of those that do not.
  if (formula) {
    const std::string_view mark = attributes.valueMark;
    if (mark == "error" || (mark.empty() && odsLooksLikeError(shown))) {
      return failCell(row_, column_,
                      messageText(kMsgCellErrorValue, {argString(std::string(shown))}));
    }
  }
  // The string value, where it is stored apart, is the cell's value; the paragraphs only
  // show it.
  if (attributes.stringValue != nullptr) {
    rowText_.resize(start);
    rowText_.append(attributes.stringValue->value(), attributes.stringValue->value_size());
  }
  return true;
}

bool TableReader::readNumberCell(const CellAttributes& attributes) {
  const std::string_view type = attributes.type;
  // Dates and times as the serial numbers a spreadsheet calculates with: days since the
  // document's null date, the time a fraction of a day.
  double value = 0;
  bool stored = false;
  if (type == "date") {
    int64_t days = 0;
    double seconds = 0;
    stored = odsDateValue(attributes.dateValue, days, seconds);
    value = (static_cast<double>(days - document_.nullDate) * 86400 + seconds) / 86400;
  } else if (type == "time") {
    stored = odsDurationValue(attributes.timeValue, value);
    value /= 86400;
  } else {
    stored = odsNumberValue(attributes.value, value);
  }
  if (!stored) {
    if (attributes.formula)
      return failCell(row_, column_, messageText(kMsgCellFormulaWithoutValue));
    return damaged(rowWhere(row_) + "a " + std::string(type) + " cell without a value");
  }
  char text[32];
  rowText_.append(generalNumberText(value, text));
  return true;
}

bool TableReader::appendContent(const Node* node) {
  for (const Node* part = node->first_node(); part != nullptr; part = part->next_sibling()) {
    if (part->type() == rapidxml::node_data || part->type() == rapidxml::node_cdata) {
      rowText_.append(part->value(), part->value_size());
      continue;
    }
    if (part->type() != rapidxml::node_element) continue;
    const std::string_view name = nameOf(part);
    if (name == "text:s") {
      const uint64_t spaces = repeatCount(attribute(part, "text:c"));
      if (spaces > kMaxSheetSize - rowText_.size()) {
        return failCell(
            row_, column_,
            messageText(kMsgSheetGridTooLarge, {argUInt(row_ + 1), argUInt(column_ + 1)}));
      }
      rowText_.append(static_cast<size_t>(spaces), ' ');
    } else if (name == "text:tab") {
      rowText_ += '\t';
    } else if (name == "text:line-break") {
      rowText_ += '\n';
    } else if (name == "text:ruby") {
      // A ruby shows its base text; the reading above it is no part of the text.
      for (const Node* base = part->first_node("text:ruby-base"); base != nullptr;
           base = base->next_sibling("text:ruby-base")) {
        if (!appendContent(base)) return false;
      }
    } else if (name != "office:annotation" && name != "text:note" && name != "text:ruby-text") {
      // Spans, links and fields show their text.
      if (!appendContent(part)) return false;
    }
  }
  return true;
}

// The row's text must be UTF-8 for every later stage: the part's bytes are not checked
// before, and a character reference may name a surrogate, which the parser writes as bytes
// that are no UTF-8. The row is checked whole, and the first cell that is not, named. The
// cells lie one after another in the row's text, and are each well-formed when the row is
// only while each starts a character: a cell cut off inside one could be completed by the
// next cell's first bytes.
bool TableReader::checkRowText() {
  const uint8_t* text = reinterpret_cast<const uint8_t*>(rowText_.data());
  const bool cellsStartCharacters =
      std::none_of(cells_.begin(), cells_.end(),
                   [&](const RowCell& cell) { return (text[cell.offset] & 0xC0) == 0x80; });
  if (cellsStartCharacters && isWellFormedUtf8(text, text + rowText_.size())) return true;
  for (const RowCell& cell : cells_) {
    const uint8_t* at = text + cell.offset;
    const uint8_t* end = at + cell.size;
    if (isWellFormedUtf8(at, end)) continue;
    size_t length = 1;
    for (; at < end; at += length) {
      length = *at < 0xC0 ? 1 : *at < 0xE0 ? 2 : *at < 0xF0 ? 3 : 4;
      if (length > static_cast<size_t>(end - at)) length = static_cast<size_t>(end - at);
      if (!isWellFormedUtf8Scalar(at, at + length)) break;
    }
    static const char kDigits[] = "0123456789ABCDEF";
    std::string bytes;
    for (size_t k = 0; k < length; ++k) {
      if (k != 0) bytes += ' ';
      bytes += kDigits[at[k] >> 4];
      bytes += kDigits[at[k] & 0xF];
    }
    return failCell(row_, cell.column,
                    messageText(kMsgSheetIllFormed, {argString("UTF-8"), argString(bytes)}));
  }
  return true;
}

bool TableReader::placeRow(uint64_t repeat) {
  if (cells_.empty()) {
    row_ = std::min(row_ + repeat, uint64_t{1} << 50);
    return true;
  }
  const RowCell& last = cells_.back();
  const uint64_t columns = std::max(grid_.columns(), last.column + last.repeat);
  uint64_t rowSize = 0;
  for (const RowCell& cell : cells_) rowSize += cell.size * cell.repeat;
  // A small file may repeat a cell a billion times: the rows a repeat would fill are
  // checked against the sheet's limits before any of them costs memory. The first row past
  // the format's last, past the grid a table holds, or past the text it holds, is refused.
  const uint64_t pastGrid = kMaxSheetSize / columns;
  const uint64_t pastText = row_ + (rowSize == 0 ? repeat : (kMaxSheetSize - textSize_) / rowSize);
  uint64_t rowCells = 0;
  for (const RowCell& cell : cells_) rowCells += cell.repeat;
  const uint64_t pastCopies = row_ + 1 + (kOdsMaxRepeatedCells - copies_) / rowCells;
  const uint64_t refused = std::min({kOdsMaxRows, pastGrid, pastText, pastCopies});
  if (refused < row_ + repeat) {
    const uint64_t at = std::max(refused, row_);
    if (at >= kOdsMaxRows) return failBeyondLimits(at, cells_.front().column);
    if (refused == pastCopies) return failRepeats(at, cells_.front().column);
    return failCell(at, last.column,
                    messageText(kMsgSheetGridTooLarge, {argUInt(at + 1), argUInt(columns)}));
  }
  copies_ += (repeat - 1) * rowCells;
  for (uint64_t r = 0; r < repeat; ++r, ++row_) {
    textSize_ += rowSize;
    for (const RowCell& cell : cells_) {
      const std::string_view text(rowText_.data() + cell.offset, cell.size);
      for (uint64_t k = 0; k < cell.repeat; ++k) {
        grid_.set(static_cast<uint32_t>(row_), static_cast<uint32_t>(cell.column + k), text);
      }
      // A repeated cell is one cell of the file, and is warned about once.
      if (!cell.format.empty() && r == 0) {
        table_.readNotes.push_back(
            {CellIndex{static_cast<int32_t>(row_), static_cast<int32_t>(cell.column)},
             messageText(kMsgCellFormattedNumber,
                         {argString(std::string(cell.format)), argString(std::string(text))})});
      }
    }
  }
  return true;
}

bool TableReader::parse(std::string_view piece) {
  copyForParser(piece, buffer_);
  return parseBuffer();
}

bool TableReader::parseBuffer() {
  dom_->clear();
  try {
    dom_->parse<kParseFlags>(buffer_.data());
  } catch (const rapidxml::parse_error& fault) {
    parseError_ = fault.what();
    return false;
  }
  return true;
}

bool TableReader::damaged(std::string_view what) {
  return odsDamaged(table_, document_.fileName, "content.xml", what);
}

bool TableReader::failCell(uint64_t row, uint64_t column, std::string reason) {
  // The cells read so far make the table, so that the report can name the column's
  // language.
  grid_.fill(table_);
  const CellIndex cell{static_cast<int32_t>(std::min<uint64_t>(row, INT32_MAX - 1)),
                       static_cast<int32_t>(std::min<uint64_t>(column, INT32_MAX - 1))};
  failSpreadsheetCell(table_, cell, std::move(reason));
  return false;
}

bool TableReader::failBeyondLimits(uint64_t row, uint64_t column) {
  const int32_t shownRow = static_cast<int32_t>(std::min<uint64_t>(row, INT32_MAX - 1));
  const int32_t shownColumn = static_cast<int32_t>(std::min<uint64_t>(column, INT32_MAX - 1));
  return failCell(row, column,
                  messageText(kMsgCellReferenceBeyondLimits,
                              {argString(cellReference(shownRow, shownColumn))}));
}

bool TableReader::failRepeats(uint64_t row, uint64_t column) {
  return failCell(row, column, messageText(kMsgOdsRepeatsTooMany, {argUInt(kOdsMaxRepeatedCells)}));
}

}  // namespace

bool readOdsTable(std::string_view xml, size_t start, const OdsDocument& document,
                  CsvTable& table) {
  TableReader reader(xml, document, table);
  return reader.read(start);
}

bool odsTagAttribute(std::string_view tag, const char* name, std::string& value) {
  if (tag.size() < 2 || tag.back() != '>') return false;
  std::vector<char> text(tag.begin(), tag.end() - 1);
  if (text.back() != '/') text.push_back('/');
  text.push_back('>');
  text.push_back('\0');
  auto document = std::make_unique<rapidxml::xml_document<char>>();
  try {
    document->parse<kParseFlags>(text.data());
  } catch (const rapidxml::parse_error&) {
    return false;
  }
  const Node* element = document->first_node();
  const rapidxml::xml_attribute<char>* found =
      element != nullptr ? element->first_attribute(name) : nullptr;
  if (found == nullptr) return false;
  value.assign(found->value(), found->value_size());
  return true;
}

}  // namespace korvane
