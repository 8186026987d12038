/*
 * Keeps what a parse found in a sheet and reshapes it afterwards. A cell is an offset and a size:
 * offsets below `textBase_` lie in the sheet's bytes, those from it on in the gathered text.
 * `setCells` and `setDecodedCells` install a parse's result, and `cellBase_` then points at
 * whichever array holds the spans. `rearrange` builds new spans in another column order and
 * `shortenCell` trims one in place; neither moves the sheet's bytes.
 */
#include "sheet/csv_table.h"

#include <algorithm>
#include <cstring>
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
  // Points into `cellArray_` or `cells_`, both just released.
  cellBase_ = nullptr;
  columnCount = 0;
  rowCount = 0;
  worksheet.clear();
  readNotes.clear();
  sheetColumns_.clear();
  fieldCounts_.clear();
  keptCount_ = 0;
  generatedColumn_ = 0;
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
  // The sheet's bytes must be in `source_` by now: with 100 of them, offset 105 means byte 5 of
  // the gathered text.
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

// `gathered_` carries no length, so the size in use is the furthest end of a span in it: with
// `textBase_` 100, spans {104, 6} and {102, 3} give 10.
uint64_t CsvTable::gatheredSize() const {
  uint64_t size = 0;
  for (int32_t row = 0; row < rowCount; ++row) {
    const Record& record = records_[static_cast<size_t>(row)];
    for (uint32_t k = 0; k < record.count; ++k) {
      const CellSpan span = cellBase_[record.first + k];
      if (span.offset >= textBase_)
        size = std::max<uint64_t>(size, span.offset - textBase_ + span.size);
    }
  }
  return size;
}

// `size` is the length of gathered text in use; the result is the offset at which the added text
// starts, to be added to its spans.
uint64_t CsvTable::appendGathered(const std::string& text, uint64_t size) {
  // Spans are offsets, not pointers, so the gathered text may move as it grows.
  if (!gathered_) {
    text_ += text;
    return textBase_ + size;
  }
  std::unique_ptr<char[]> grown(new char[size + text.size()]);
  std::memcpy(grown.get(), gathered_.get(), size);
  std::memcpy(grown.get() + size, text.data(), text.size());
  gathered_ = std::move(grown);
  return textBase_ + size;
}

// Lays out each record as `columns`, the generated column, then `kept`. With columns {1, 3}, a
// generated one and kept {0}, the width is 4 and row 2 starts at cell 8; `columnCount` becomes 3,
// the kept cell lying past it.
bool CsvTable::rearrange(const std::vector<int32_t>& columns, const std::vector<int32_t>& kept,
                         const GeneratedColumn* generated) {
  const auto rows = static_cast<uint64_t>(rowCount);
  const uint64_t width = columns.size() + (generated != nullptr ? 1 : 0) + kept.size();
  uint64_t generatedBase = 0;
  if (generated != nullptr) {
    const uint64_t size = gathered_ ? gatheredSize() : text_.size();
    // Cell indices and offsets are 32 bits wide. Both limits are tested before text is appended,
    // so a false return leaves the table unchanged.
    if (rows * width > UINT32_MAX || textBase_ + size + generated->text.size() > UINT32_MAX) {
      return false;
    }
    generatedBase = appendGathered(generated->text, size);
  }
  if (rows * width > UINT32_MAX) return false;
  std::unique_ptr<CellSpan[]> cells(new CellSpan[rows * width]);
  std::unique_ptr<Record[]> records(new Record[rows]);
  // Short records are padded with empty cells, so their count no longer tells how many of
  // `columns` they really had.
  fieldCounts_.assign(rows, 0);
  for (size_t row = 0; row < rows; ++row) {
    const Record old = records_[row];
    const auto first = static_cast<uint32_t>(row * width);
    records[row] = {first, static_cast<uint32_t>(width)};
    CellSpan* to = cells.get() + first;
    auto take = [&](int32_t column) {
      const auto k = static_cast<uint32_t>(column);
      *to++ = k < old.count ? cellBase_[old.first + k] : CellSpan{0, 0};
    };
    int32_t inFile = 0;
    for (int32_t column : columns) {
      take(column);
      // The languages keep the sheet's order: those in the record come first.
      if (static_cast<uint32_t>(column) < old.count) ++inFile;
    }
    fieldCounts_[row] = inFile;
    if (generated != nullptr) {
      const CellSpan span = row < generated->cells.size() ? generated->cells[row] : CellSpan{0, 0};
      *to++ = {static_cast<uint32_t>(generatedBase + span.offset), span.size};
    }
    for (int32_t column : kept) take(column);
  }
  sheetColumns_.assign(columns.begin(), columns.end());
  // The generated column gets the index just past the sheet's columns, so this must precede the
  // new `columnCount`.
  if (generated != nullptr) sheetColumns_.push_back(columnCount);
  sheetColumns_.insert(sheetColumns_.end(), kept.begin(), kept.end());
  cellArray_ = std::move(cells);
  records_ = std::move(records);
  // Swapping frees the storage, which `clear` would keep; the old spans have all been copied by
  // now.
  std::vector<CellSpan>().swap(cells_);
  cellBase_ = cellArray_.get();
  columnCount = static_cast<int32_t>(columns.size()) + (generated != nullptr ? 1 : 0);
  keptCount_ = static_cast<int32_t>(kept.size());
  generatedColumn_ = generated != nullptr ? static_cast<int32_t>(columns.size()) : 0;
  return true;
}

// A larger `size` changes nothing. Row and column are not checked.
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
  // Clamped so that size minus position cannot wrap.
  reader.position = textStart_ < source_.size() ? textStart_ : source_.size();
  return reader;
}

}  // namespace korvane
