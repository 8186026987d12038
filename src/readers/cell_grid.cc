#include "readers/cell_grid.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <utility>

namespace korvane {

bool CellGrid::set(uint32_t row, uint32_t column, std::string_view text) {
  if (!cells_.empty()) {
    const Cell& last = cells_.back();
    if (row < last.row || (row == last.row && column <= last.column)) return false;
  }
  if (text.empty()) return true;
  // Offsets are 32-bit, as the table's are; a text past them fails the fill.
  if (text_.size() + text.size() > kMaxSheetSize) {
    text_.resize(kMaxSheetSize + uint64_t{1});
    return true;
  }
  cells_.push_back(
      {row, column, static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(text.size())});
  text_.append(text);
  if (column > lastColumn_) lastColumn_ = column;
  return true;
}

bool CellGrid::fill(CsvTable& table) {
  const uint64_t rowCount = rows();
  const uint64_t columnCount = columns();
  // The CSV reader's limits: counts in signed 32 bits, a text below 2 GiB, and cells that
  // a sheet of that size could hold (each at least a separator).
  if (text_.size() > kMaxSheetSize || rowCount > INT32_MAX || columnCount > INT32_MAX ||
      rowCount * columnCount > kMaxSheetSize) {
    return false;
  }
  // Each record is as long as its own last cell: the cells past it read as empty, as the
  // export's padding would, and a sparse sheet costs only what it holds.
  std::vector<CsvTable::CellSpan> spans;
  auto records = std::make_unique<CsvTable::Record[]>(static_cast<size_t>(rowCount));
  for (uint64_t r = 0; r < rowCount; ++r) records[r] = {0, 0};
  for (size_t k = 0; k < cells_.size();) {
    const uint32_t row = cells_[k].row;
    size_t end = k;
    while (end < cells_.size() && cells_[end].row == row) ++end;
    const uint32_t first = static_cast<uint32_t>(spans.size());
    const uint32_t count = cells_[end - 1].column + 1;
    spans.resize(spans.size() + count, CsvTable::CellSpan{0, 0});
    for (; k < end; ++k) spans[first + cells_[k].column] = {cells_[k].offset, cells_[k].size};
    records[row] = {first, count};
  }
  table.setDecodedCells(std::move(text_), std::move(spans), std::move(records),
                        static_cast<int32_t>(rowCount), static_cast<int32_t>(columnCount));
  text_.clear();
  cells_.clear();
  lastColumn_ = 0;
  return true;
}

size_t generalNumberText(double value, char (&out)[32]) {
  // Zero has a sign in a double and none on the screen.
  if (value == 0) value = 0;
  const double magnitude = std::fabs(value);
  const bool exponent = magnitude != 0 && (magnitude < 1e-7 || magnitude >= 1e21);
  const std::to_chars_result written =
      std::to_chars(out, out + sizeof out, value,
                    exponent ? std::chars_format::scientific : std::chars_format::fixed);
  for (char* c = out; c != written.ptr; ++c) {
    if (*c == 'e') *c = 'E';
  }
  return static_cast<size_t>(written.ptr - out);
}

}  // namespace korvane
