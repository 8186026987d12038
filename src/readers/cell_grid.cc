#include "readers/cell_grid.h"

#include <charconv>
#include <cmath>
#include <cstring>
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
    tooMuchText_ = true;
    return true;
  }
  cells_.push_back(
      {row, column, static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(text.size())});
  text_.append(text);
  if (column > lastColumn_) lastColumn_ = column;
  return true;
}

bool CellGrid::append(CellGrid&& later) {
  if (later.tooMuchText_) tooMuchText_ = true;
  if (later.cells_.empty()) {
    later = CellGrid();
    return true;
  }
  if (!cells_.empty()) {
    const Cell& last = cells_.back();
    const Cell& first = later.cells_.front();
    if (first.row < last.row || (first.row == last.row && first.column <= last.column)) {
      return false;
    }
  }
  if (text_.size() + later.text_.size() > kMaxSheetSize) {
    tooMuchText_ = true;
    later = CellGrid();
    return true;
  }
  const uint32_t base = static_cast<uint32_t>(text_.size());
  text_.append(later.text_);
  cells_.reserve(cells_.size() + later.cells_.size());
  for (Cell cell : later.cells_) {
    cell.offset += base;
    cells_.push_back(cell);
  }
  if (later.lastColumn_ > lastColumn_) lastColumn_ = later.lastColumn_;
  later = CellGrid();
  return true;
}

void CellGrid::reserve(size_t textBytes, size_t cells) {
  text_.reserve(textBytes);
  cells_.reserve(cells);
}

bool CellGrid::fill(CsvTable& table) {
  const uint64_t rowCount = rows();
  const uint64_t columnCount = columns();
  // The CSV reader's limits: counts in signed 32 bits, a text below 2 GiB, and cells that
  // a sheet of that size could hold (each at least a separator).
  if (tooMuchText_ || rowCount > INT32_MAX || columnCount > INT32_MAX ||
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
  *this = CellGrid();
  return true;
}

std::string_view generalNumberText(double value, char (&buffer)[32]) {
  if (value == 0) return "0";
  if (!std::isfinite(value)) return {};
  // The shortest digits that read back as `value`, as d.ddde±x.
  char scientific[32];
  const char* end = std::to_chars(scientific, scientific + sizeof scientific, value,
                                  std::chars_format::scientific)
                        .ptr;
  const char* p = scientific;
  char* out = buffer;
  if (*p == '-') *out++ = *p++;
  char digits[20];
  size_t count = 0;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  int exponent = 0;
  std::from_chars(p[1] == '+' ? p + 2 : p + 1, end, exponent);
  if (exponent >= -9 && exponent <= 15) {
    if (exponent < 0) {
      *out++ = '0';
      *out++ = '.';
      for (int k = -1; k > exponent; --k) *out++ = '0';
      std::memcpy(out, digits, count);
      out += count;
    } else {
      const size_t whole = static_cast<size_t>(exponent) + 1;
      for (size_t k = 0; k < whole; ++k) *out++ = k < count ? digits[k] : '0';
      if (count > whole) *out++ = '.';
      for (size_t k = whole; k < count; ++k) *out++ = digits[k];
    }
    return {buffer, static_cast<size_t>(out - buffer)};
  }
  *out++ = digits[0];
  if (count > 1) *out++ = '.';
  for (size_t k = 1; k < count; ++k) *out++ = digits[k];
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) *out++ = '0';
  out = std::to_chars(out, buffer + sizeof buffer, magnitude).ptr;
  return {buffer, static_cast<size_t>(out - buffer)};
}

}  // namespace korvane
