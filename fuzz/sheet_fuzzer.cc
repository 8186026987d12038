// Raw bytes as a sheet: byte order mark detection and CSV parsing in all five encodings.
//
// Invariants, beyond running clean under the sanitizers:
// - a parsed table has at least one record and one column, and every cell is well-formed
//   UTF-8 without NUL bytes (the decoder never lets an ill-formed sequence through);
// - the grid written back as CSV with every field quoted parses to the same grid;
// - a text without a mark is read up to its first NUL: it parses only when that prefix is
//   well-formed UTF-8, and that prefix re-encoded as UTF-8 with a mark, UTF-16 and UTF-32
//   gives the same result and the same grid, so the UTF-8 fast path and the path that
//   decodes one character at a time agree;
// - scanning the bytes in segments, as a large sheet is scanned, gives the same verdict and
//   the same grid as one scan.

#include <cstring>

#include "fuzz_support.h"

using namespace korvane;

namespace {

void checkTable(const CsvTable& table) {
  fuzz::check(table.rowCount >= 1 && table.columnCount >= 1, "a parsed sheet has a cell");
  for (int32_t row = 0; row < table.rowCount; ++row) {
    for (int32_t column = 0; column < table.columnCount; ++column) {
      const std::string_view cell = table.cell(row, column);
      fuzz::check(fuzz::isValidUtf8(cell), "cell is not well-formed UTF-8", cell);
      fuzz::check(cell.find('\0') == std::string_view::npos, "cell holds a NUL byte");
    }
  }
  fuzz::check(table.cell(table.rowCount, 0).empty() && table.cell(0, table.columnCount).empty() &&
                  table.cell(-1, 0).empty() && table.cell(0, -1).empty(),
              "a cell outside the table is not empty");

  const std::string csv = fuzz::quotedCsv(table);
  CsvTable again;
  bool bomFound = false;
  const bool parsed = fuzz::parseSheetBytes(again, reinterpret_cast<const uint8_t*>(csv.data()),
                                            csv.size(), bomFound);
  // A grid whose first cell begins with a mark's bytes cannot be written without one; the
  // quote in front of every field rules that out.
  fuzz::check(parsed && !bomFound, "the quoted form of a parsed grid does not parse", csv);
  const std::string difference = fuzz::tableDifference(table, again);
  fuzz::check(difference.empty(), "the quoted form parses to another grid", difference);
}

}  // namespace

// Up to here every input is scanned in one piece.
const uint64_t kOneScan = utf8SegmentedFrom;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CsvTable table;
  bool bomFound = false;
  const bool parsed = fuzz::parseSheetBytes(table, data, size, bomFound);
  if (parsed) checkTable(table);
  {
    // The same bytes scanned in segments of whole 64-byte blocks, as large sheets are.
    CsvTable segmented;
    bool segmentedMark = false;
    utf8SegmentedFrom = 0;
    const bool segmentedParsed = fuzz::parseSheetBytes(segmented, data, size, segmentedMark);
    utf8SegmentedFrom = kOneScan;
    fuzz::check(segmentedParsed == parsed, "segments disagree on whether the sheet parses");
    const std::string difference = fuzz::tableDifference(table, segmented);
    fuzz::check(difference.empty() && segmented.rowCount == table.rowCount &&
                    segmented.columnCount == table.columnCount,
                "segments parse to another grid", difference);
  }
  if (bomFound) return 0;

  const void* nul = std::memchr(data, 0, size);
  const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
  const std::string_view text(reinterpret_cast<const char*>(data), length);
  if (!fuzz::isValidUtf8(text)) {
    fuzz::check(!parsed, "a sheet with an ill-formed UTF-8 sequence parses", text);
    return 0;
  }
  const std::vector<uint32_t> codePoints = fuzz::decodeUtf8(text);
  for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                TextEncoding::Utf32LE, TextEncoding::Utf32BE}) {
    const std::vector<uint8_t> bytes = fuzz::encodeWithMark(codePoints, encoding);
    CsvTable other;
    bool otherMark = false;
    const bool otherParsed = fuzz::parseSheetBytes(other, bytes.data(), bytes.size(), otherMark);
    fuzz::check(otherMark, "the re-encoded sheet's mark is not recognised");
    fuzz::check(otherParsed == parsed, "encodings disagree on whether the sheet parses", text);
    if (parsed) {
      const std::string difference = fuzz::tableDifference(table, other);
      fuzz::check(difference.empty(), "encodings parse to different grids", difference);
    }
  }
  return 0;
}
