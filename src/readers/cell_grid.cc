#include "readers/cell_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "tasks/tasks.h"

namespace korvane {

void SharedTexts::append(std::vector<std::string_view> list) {
  starts_.push_back(starts_.back() + list.size());
  lists_.push_back(std::move(list));
}

void SharedTexts::clear() {
  lists_.clear();
  starts_.assign(1, 0);
}

std::string_view SharedTexts::operator[](size_t index) const {
  if (index >= size()) return {};
  // The last list that starts at or before `index`.
  const size_t list = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), index) -
                                          starts_.begin() - 1);
  return lists_[list][index - starts_[list]];
}

bool CellGrid::follows(uint32_t row, uint32_t column) const {
  if (cells_.empty()) return true;
  const Cell& last = cells_.back();
  return row > last.row || (row == last.row && column > last.column);
}

bool CellGrid::set(uint32_t row, uint32_t column, std::string_view text) {
  if (!follows(row, column)) return false;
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

bool CellGrid::setShared(uint32_t row, uint32_t column, uint32_t index) {
  if (!follows(row, column)) return false;
  cells_.push_back({row, column, index, kShared});
  if (column > lastColumn_) lastColumn_ = column;
  if (index >= sharedEnd_) sharedEnd_ = uint64_t{index} + 1;
  return true;
}

void CellGrid::reserve(size_t cells, size_t textBytes) {
  cells_.reserve(cells);
  text_.reserve(textBytes);
}

bool CellGrid::fill(CsvTable& table) {
  std::vector<CellGrid> parts(1);
  parts[0] = std::move(*this);
  *this = CellGrid();
  return fillParts(parts, SharedTexts(), 1, table).result == PartsFill::Result::Filled;
}

// The table is made in two passes over the parts side by side: the first measures what
// each part adds (its text, its rows' cells up to the last that is not empty), so that
// every part knows where its own text and cells start; the second writes them there.
struct CellGrid::PartShape {
  uint64_t textBytes = 0;
  uint64_t spans = 0;
  uint64_t rows = 0;  // up to its last row with text
  uint32_t columns = 0;
  uint64_t textBase = 0;
  uint64_t spanBase = 0;
};

std::string_view CellGrid::textOf(const Cell& cell, const SharedTexts& shared) const {
  if (cell.size != kShared) return {text_.data() + cell.offset, cell.size};
  return shared[cell.offset];
}

// The cells of the row that starts at cells_[first]: its end, and the column after its last
// cell with text (0 when none has any).
size_t CellGrid::rowEnd(size_t first, const SharedTexts& shared, uint32_t& width) const {
  size_t end = first;
  width = 0;
  for (; end < cells_.size() && cells_[end].row == cells_[first].row; ++end) {
    if (!textOf(cells_[end], shared).empty()) width = cells_[end].column + 1;
  }
  return end;
}

void CellGrid::measure(const SharedTexts& shared, PartShape& shape) const {
  for (size_t k = 0; k < cells_.size();) {
    uint32_t width = 0;
    const size_t end = rowEnd(k, shared, width);
    if (width > 0) {
      shape.spans += width;
      shape.rows = uint64_t{cells_[k].row} + 1;
      if (width > shape.columns) shape.columns = width;
      for (; k < end; ++k) shape.textBytes += textOf(cells_[k], shared).size();
    }
    k = end;
  }
}

void CellGrid::write(const SharedTexts& shared, const PartShape& shape, uint64_t textBase,
                     char* text, CsvTable::CellSpan* spans, CsvTable::Record* records) const {
  uint64_t textAt = shape.textBase;
  uint64_t spanAt = shape.spanBase;
  for (size_t k = 0; k < cells_.size();) {
    uint32_t width = 0;
    const size_t end = rowEnd(k, shared, width);
    if (width > 0) records[cells_[k].row] = {static_cast<uint32_t>(spanAt), width};
    std::fill(spans + spanAt, spans + spanAt + width, CsvTable::CellSpan{0, 0});
    for (; k < end; ++k) {
      const std::string_view cell = textOf(cells_[k], shared);
      if (cell.empty()) continue;
      std::memcpy(text + textAt, cell.data(), cell.size());
      spans[spanAt + cells_[k].column] = {static_cast<uint32_t>(textBase + textAt),
                                          static_cast<uint32_t>(cell.size())};
      textAt += cell.size();
    }
    spanAt += width;
  }
}

CellGrid::PartsFill CellGrid::fillParts(std::vector<CellGrid>& parts, const SharedTexts& shared,
                                        size_t maxThreads, CsvTable& table) {
  PartsFill fill;
  std::vector<PartShape> shapes(parts.size());
  runTasks(parts.size(), maxThreads, [&](size_t p) { parts[p].measure(shared, shapes[p]); });
  const CellGrid* before = nullptr;
  uint64_t textBytes = 0;
  uint64_t spanCount = 0;
  bool tooMuchText = false;
  for (size_t p = 0; p < parts.size(); ++p) {
    const CellGrid& part = parts[p];
    if (before != nullptr && !part.cells_.empty() &&
        part.cells_.front().row <= before->cells_.back().row) {
      fill.result = PartsFill::Result::OutOfOrder;
      return fill;
    }
    if (!part.cells_.empty()) before = &part;
    shapes[p].textBase = textBytes;
    shapes[p].spanBase = spanCount;
    textBytes += shapes[p].textBytes;
    spanCount += shapes[p].spans;
    if (shapes[p].rows > fill.rows) fill.rows = shapes[p].rows;
    if (shapes[p].columns > fill.columns) fill.columns = shapes[p].columns;
    tooMuchText = tooMuchText || part.tooMuchText_;
  }
  // The CSV reader's limits: counts in signed 32 bits, a text below 2 GiB, and cells that
  // a sheet of that size could hold (each at least a separator).
  if (tooMuchText || textBytes > kMaxSheetSize || fill.rows > INT32_MAX ||
      fill.columns > INT32_MAX || fill.rows * fill.columns > kMaxSheetSize) {
    fill.result = PartsFill::Result::TooLarge;
    return fill;
  }
  // Each record is as long as its own last cell: the cells past it read as empty, as the
  // export's padding would, and a sparse sheet costs only what it holds. The text and the
  // cells are written, and so first touched, by the parts side by side: the system hands out
  // new memory a page at a time, which costs more than writing it.
  auto text = std::unique_ptr<char[]>(new char[std::max<uint64_t>(textBytes, 1)]);
  auto spans = std::unique_ptr<CsvTable::CellSpan[]>(
      new CsvTable::CellSpan[std::max<uint64_t>(spanCount, 1)]);
  auto records = std::make_unique<CsvTable::Record[]>(static_cast<size_t>(fill.rows));
  // Gathered text lies past the sheet's bytes.
  const uint64_t textBase = table.bytes().size();
  runTasks(parts.size(), maxThreads, [&](size_t p) {
    parts[p].write(shared, shapes[p], textBase, text.get(), spans.get(), records.get());
    parts[p] = CellGrid();
  });
  table.setCells(std::move(spans), std::move(records), std::move(text),
                 static_cast<int32_t>(fill.rows), static_cast<int32_t>(fill.columns));
  return fill;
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
