// The CSV parse of a table's text (the grammar is csv_grammar.h's): the decoder's path,
// one character at a time for every encoding, and the choice of the path.

#include "readers/csv/csv_parse.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

namespace {

struct Character {
  uint32_t value;
};

// Notes where a NUL character ended the text: the grammar reads it as the end, as it
// does the end of the data.
struct DecodedInput {
  CharacterReader reader;
  uint64_t nulOffset = kNoNul;
  Character read() {
    const uint64_t at = reader.position;
    const uint32_t value = readCodePoint(reader);
    if (value == 0 && at < reader.size && nulOffset == kNoNul) nulOffset = at;
    return {value};
  }
};

using CellSpan = CsvTable::CellSpan;
using Record = CsvTable::Record;

// What the grammar reads, stored as the table's cells: every cell decoded into one text.
class DecodedCells {
 public:
  bool startField() { return true; }
  void append(uint32_t c) { appendUtf8(text_, c); }
  void endField(bool endsRecord) {
    if (rows_ == 0) ++columns_;
    // A record starts with the first field stored after the previous record ended.
    if (recordStart_.size() == static_cast<size_t>(rows_)) {
      recordStart_.push_back(static_cast<uint32_t>(cells_.size()));
    }
    if (endsRecord) ++rows_;
    cells_.push_back(
        {fieldStart_, static_cast<uint32_t>(text_.size() - static_cast<size_t>(fieldStart_))});
    fieldStart_ = static_cast<uint32_t>(text_.size());
  }
  void fault(SheetFault, const Character&) {}

  // Hands the cells to the table. Only complete records are rows; a record a failure cut
  // short holds no cells anyone reads.
  void finish(CsvTable& table) {
    std::unique_ptr<Record[]> records(new Record[static_cast<size_t>(rows_)]);
    for (size_t r = 0; r < static_cast<size_t>(rows_); ++r) {
      const size_t end = r + 1 < recordStart_.size() ? recordStart_[r + 1] : cells_.size();
      records[r] = {recordStart_[r], static_cast<uint32_t>(end - recordStart_[r])};
    }
    table.setDecodedCells(std::move(text_), std::move(cells_), std::move(records), rows_, columns_);
  }

 private:
  std::string text_;
  std::vector<CellSpan> cells_;
  std::vector<uint32_t> recordStart_;  // the index of each record's first cell
  uint32_t fieldStart_ = 0;            // where the field being read begins in text_
  int32_t rows_ = 0;
  int32_t columns_ = 0;
};

}  // namespace

bool parseDecoded(CsvTable& table, CharacterReader reader, const CsvSyntax& syntax) {
  DecodedInput input{reader};
  DecodedCells cells;
  const bool parsed = walkCsv(input, syntax, cells);
  cells.finish(table);
  table.setNulOffset(input.nulOffset);
  return parsed;
}

bool parseCsvText(CharacterReader reader, CsvTable& table, char separator, Utf8Parse utf8) {
  table.clear();
  // A reader that stands at or past its end holds the empty text. The mask scan works on
  // pointers, so it must never start beyond the data it was given.
  if (reader.position > reader.size) reader.position = reader.size;
  // The table keeps its own copy, since its UTF-8 cells point into the sheet's bytes.
  const uint64_t size = reader.size - reader.position;
  if (!table.bytes().copy(reader.data + reader.position, size)) return false;
  return parseTableBytes(table, reader.encoding, 0, separator, utf8);
}

bool parseTableBytes(CsvTable& table, TextEncoding encoding, uint64_t position, char separator,
                     Utf8Parse utf8) {
  // A sheet whose cells do not fit in memory cannot be read: the table is emptied and the
  // caller told why (the read stage says so), rather than taking it for a sheet that is no
  // CSV.
  try {
    CharacterReader reader;
    reader.data = table.bytes().data();
    reader.size = table.bytes().size();
    reader.encoding = encoding;
    reader.position = position;
    CsvSyntax syntax;
    syntax.separator = static_cast<uint8_t>(separator);
    syntax.lfRecords = endsRecordsWithLf(reader);
    table.setText(encoding, position, syntax.lfRecords, separator);
    if (encoding == TextEncoding::Utf8 && utf8 == Utf8Parse::Masks) {
      return parseUtf8Masks(table, position, syntax);
    }
    return parseDecoded(table, reader, syntax);
  } catch (const std::bad_alloc&) {
    table.clear();
    throw;
  }
}

}  // namespace korvane
