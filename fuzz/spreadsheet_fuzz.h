#pragma once
// What the spreadsheet targets share: the fuzzed bytes cut into the XML parts of a
// spreadsheet, a ZIP container built around them in memory (entries stored, so the bytes
// reach the reader as they are), and the invariants of the table a reader hands back.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "readers/zip/zip_archive.h"
#include "sheet/csv_table.h"

namespace korvane::fuzz {

// The byte that separates the parts of an input: never in well-formed UTF-8, so XML that
// the readers take is written without it, and a NUL stays free to reach them.
constexpr char kPartSeparator = '\xFF';

// `bytes` cut at the first count - 1 separators; the last part keeps the rest, separators
// and all. Parts that are not there are empty.
template <size_t count>
std::array<std::string_view, count> splitParts(std::string_view bytes) {
  std::array<std::string_view, count> parts{};
  for (size_t p = 0; p < count; ++p) {
    const size_t cut = p + 1 < count ? bytes.find(kPartSeparator) : std::string_view::npos;
    parts[p] = bytes.substr(0, cut);
    if (cut == std::string_view::npos) break;
    bytes.remove_prefix(cut + 1);
  }
  return parts;
}

struct ZipPart {
  std::string_view name;
  std::string_view data;
};

inline uint32_t crc32(std::string_view data) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : data) crc = table[(crc ^ static_cast<uint8_t>(c)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

inline void put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// A ZIP archive of `parts`, in their order, every entry stored; `out` is replaced. The
// parts of one input stay far below the format's 32-bit sizes.
inline void storedZip(const std::vector<ZipPart>& parts, std::string& out) {
  out.clear();
  std::string directory;
  for (const ZipPart& part : parts) {
    const uint32_t crc = crc32(part.data);
    const auto size = static_cast<uint32_t>(part.data.size());
    const auto offset = static_cast<uint32_t>(out.size());
    // Version, flags (UTF-8 names), method 0, time and date, CRC, sizes, name length.
    auto common = [&](std::string& to) {
      put16(to, 20);
      put16(to, 0x0800);
      put16(to, 0);
      put32(to, 0);
      put32(to, crc);
      put32(to, size);
      put32(to, size);
      put16(to, static_cast<uint32_t>(part.name.size()));
    };
    put32(out, 0x04034B50);
    common(out);
    put16(out, 0);  // extra field
    out.append(part.name).append(part.data);

    put32(directory, 0x02014B50);
    put16(directory, 20);  // made by
    common(directory);
    put16(directory, 0);  // extra field
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory.append(part.name);
  }
  const auto directoryOffset = static_cast<uint32_t>(out.size());
  out.append(directory);
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(parts.size()));
  put16(out, static_cast<uint32_t>(parts.size()));
  put32(out, static_cast<uint32_t>(directory.size()));
  put32(out, directoryOffset);
  put16(out, 0);
}

// The invariants of what a spreadsheet reader hands back, read or refused:
// - a refusal is a Spreadsheet failure with a reason, at a cell of the table if at one;
// - a table read has no failure; it is empty, or its last row and its last column each
//   hold a cell with text (the grid ends at the last cell that holds any);
// - every cell, read or kept from before a refusal, is well-formed UTF-8, no record is
//   wider than the table, and a cell outside it is empty;
// - a read table's notes are at cells that hold text.
inline void checkSpreadsheetResult(const CsvTable& table, bool read) {
  const LoadStatus& status = table.loadStatus();
  if (read) {
    fuzz::check(status.failure == LoadFailure::None, "a table read with a failure");
  } else {
    fuzz::check(status.failure == LoadFailure::Spreadsheet, "a refusal of another failure");
    fuzz::check(!status.reason.empty(), "a refusal without a reason");
    fuzz::check(!status.inCell || (status.cell.row >= 0 && status.cell.column >= 0),
                "a refusal at a cell before the first");
  }
  fuzz::check(table.rowCount >= 0 && table.columnCount >= 0 &&
                  (table.rowCount == 0) == (table.columnCount == 0),
              "a table of counts that make no grid");
  bool lastRowText = table.rowCount == 0;
  bool lastColumnText = table.rowCount == 0;
  for (int32_t row = 0; row < table.rowCount; ++row) {
    fuzz::check(table.fieldCount(row) >= 0 && table.fieldCount(row) <= table.columnCount,
                "a record wider than the table");
    for (int32_t column = 0; column < table.columnCount; ++column) {
      const std::string_view cell = table.cell(row, column);
      fuzz::check(fuzz::isValidUtf8(cell), "a cell that is not well-formed UTF-8", cell);
      if (cell.empty()) continue;
      if (row == table.rowCount - 1) lastRowText = true;
      if (column == table.columnCount - 1) lastColumnText = true;
    }
  }
  fuzz::check(table.cell(table.rowCount, 0).empty() && table.cell(0, table.columnCount).empty() &&
                  table.cell(-1, 0).empty() && table.cell(0, -1).empty(),
              "a cell outside the table is not empty");
  if (!read) return;
  fuzz::check(lastRowText && lastColumnText, "a table larger than its cells");
  for (const CellNote& note : table.readNotes) {
    fuzz::check(!note.reason.empty(), "a note without a reason");
    fuzz::check(!table.cell(note.cell.row, note.cell.column).empty(),
                "a note at a cell without text", note.reason);
  }
}

// Reads the container of `entries` with `read(zip, worksheet, table)`, which checks each
// result: the worksheet named `worksheet`, and when that is the first (an empty name) and
// it reads, the worksheet read once more by its name, which must give the same table.
template <typename Read>
int readTwiceByName(const std::vector<ZipPart>& entries, std::string_view worksheet, Read read) {
  std::string bytes;
  storedZip(entries, bytes);
  ZipArchive zip;
  check(zip.open(bytes), "the container built around the parts does not open");

  CsvTable table;
  if (!read(zip, std::string(worksheet), table) || !worksheet.empty()) return 0;
  CsvTable again;
  check(read(zip, table.worksheet, again), "the worksheet read does not read by its name",
        table.worksheet);
  const std::string difference = tableDifference(table, again);
  check(difference.empty() && table.worksheet == again.worksheet,
        "the worksheet reads to another table by its name", difference);
  return 0;
}

}  // namespace korvane::fuzz
