#include "sheet/csv_table.h"

#include <utility>

namespace korvane {

void CsvTable::clear() {
  source_.reset();
  textStart_ = 0;
  nulOffset_ = kNoNul;
  encoding_ = TextEncoding::Utf8;
  lfRecords_ = false;
  separator_ = ',';
  textBase_ = 0;
  gathered_.reset();
  cellArray_.reset();
  text_.clear();
  cells_.clear();
  records_.reset();
  cellBase_ = nullptr;
  columnCount = 0;
  rowCount = 0;
  worksheet.clear();
  readNotes.clear();
}

void CsvTable::setText(TextEncoding encoding, uint64_t start, bool lfRecords, char separator) {
  textStart_ = start;
  nulOffset_ = kNoNul;
  encoding_ = encoding;
  lfRecords_ = lfRecords;
  separator_ = separator;
}

void CsvTable::setCells(std::unique_ptr<CellSpan[]> cells, std::unique_ptr<Record[]> records,
                        std::unique_ptr<char[]> gathered, int32_t rows, int32_t columns) {
  textBase_ = source_.size();
  cellArray_ = std::move(cells);
  records_ = std::move(records);
  gathered_ = std::move(gathered);
  cellBase_ = cellArray_.get();
  rowCount = rows;
  columnCount = columns;
}

void CsvTable::setDecodedCells(std::string text, std::vector<CellSpan> cells,
                               std::unique_ptr<Record[]> records, int32_t rows, int32_t columns) {
  // The sheet's bytes stay, for the reports that place cells and faults in them.
  textBase_ = 0;
  text_ = std::move(text);
  cells_ = std::move(cells);
  records_ = std::move(records);
  cellBase_ = cells_.data();
  rowCount = rows;
  columnCount = columns;
}

void CsvTable::shortenCell(int32_t row, int32_t column, uint32_t size) {
  const Record& record = records_[static_cast<size_t>(row)];
  // The spans are the table's own, whichever array the parse filled.
  CellSpan* spans = cellBase_ == cellArray_.get() ? cellArray_.get() : cells_.data();
  CellSpan& span = spans[record.first + static_cast<uint32_t>(column)];
  if (size < span.size) span.size = size;
}

CharacterReader CsvTable::sheetText() const {
  CharacterReader reader;
  reader.data = source_.data();
  reader.size = source_.size();
  reader.encoding = encoding_;
  reader.position = textStart_ < source_.size() ? textStart_ : source_.size();
  return reader;
}

}  // namespace korvane
