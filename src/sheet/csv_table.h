#pragma once
// The message sheet in memory: row 0 names the languages, column 0 the messages.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/prefetch.h"
#include "sheet/sheet_place.h"
#include "text/decode.h"

namespace korvane {

// Why a sheet could not be loaded.
enum class LoadFailure : int {
  None = 0,
  Open,        // the file did not open (errorCode says why)
  NotRegular,  // it opened but is no regular file (a directory, a device)
  TooLarge,    // beyond the size limit
  Read,        // its bytes could not be read (errorCode says why)
  Parse,       // no well-formed CSV text (findFault says where)
  // A spreadsheet the reader refused: damaged, encrypted, a cell it cannot take (`reason`
  // says why, `inCell` and `cell` where), or one given to a build that reads CSV only.
  Spreadsheet,
  // A CSV sheet read with commas whose first record shows that its fields are separated by
  // ';' or tabs (`separatorFound`, at `place` in `cell`): a header of one cell that holds
  // one, or a quoted field of the first record closed right before one.
  OtherSeparator,
  // A CSV sheet whose text holds a NUL character (at `nulPlace`) followed by bytes other than
  // NULs (`bytesAfterNul` of them): the text would end there and every row after it be lost.
  Nul,
  OutOfMemory,  // the sheet, or its cells, did not fit in memory
};

// The offset of no NUL character: the text ended with its bytes.
constexpr uint64_t kNoNul = UINT64_MAX;

// The largest sheet a table holds, in bytes: offsets into it are 32-bit and its counts
// signed 32-bit, so a sheet must stay below 2 GiB. A reader refuses a larger one before
// anything is allocated for it.
constexpr uint64_t kMaxSheetSize = 0x7FFFFFFF;

// The formats a sheet may be in, told by its content.
enum class SheetFormat : int { Csv, Xlsx, Ods };

// What the last load met, for the lines that explain a failure.
struct LoadStatus {
  SheetFormat format = SheetFormat::Csv;
  LoadFailure failure = LoadFailure::None;
  int errorCode = 0;           // the system's error code of an Open or Read failure
  uint64_t size = 0;           // the file's size in bytes, once known
  uint64_t limit = 0;          // the largest size a sheet may have
  bool byteOrderMark = false;  // the text started with one
  // A Spreadsheet failure: the reason as the console shows it (a catalog text, UTF-8), and
  // the cell of the table's worksheet it lies in, if any.
  std::string reason;
  bool inCell = false;
  CellIndex cell;
  // An OtherSeparator failure: the separator found, and the place of the character.
  char separatorFound = 0;
  SheetPlace place;
  // A CSV sheet's first NUL character, at `nulPlace`: a Nul failure and the bytes after it, or
  // a sheet that ends with NULs alone (warned about) and the bytes of its padding, the first
  // NUL's included; `nulOffset` kNoNul when there is none.
  uint64_t nulOffset = kNoNul;
  uint64_t bytesAfterNul = 0;
  SheetPlace nulPlace;
};

// A table is filled by a sheet reader (readers/), whatever the sheet's format, and read by
// every later stage of a run. Its cells are views into memory it owns: the sheet's own bytes
// where a cell stands in them as it is, or text gathered for the cells that needed
// unescaping or decoding.
class CsvTable {
 public:
  // Reading a sheet. These are the readers' work and are defined with them
  // (readers/table_reading.cc), above the table's layer; they are members so that the
  // stages that hold a table can ask for them.
  //
  // Reads and parses the sheet at `path` (by byte order mark: UTF-8, UTF-16, UTF-32;
  // without one UTF-8, or Shift_JIS when `shiftJis` is set): readSheet (readers/
  // sheet_reader.h) with these settings. Prints nothing; false when the file cannot be
  // read or is no well-formed CSV.
  bool load(const std::filesystem::path& path, bool shiftJis = false);
  // Parses CSV text from `reader` into the table, replacing what it held. Prints nothing.
  bool parse(CharacterReader reader);
  // The place of the first character of each of `cells` (record and field, as cell() takes
  // them) in the sheet; false when one is not in it. Walks the sheet again: for reports only.
  bool locateCells(const std::vector<CellIndex>& cells, std::vector<SheetPlace>& places) const;
  // The place of the character at byte `offset` of the sheet (of its file, when loaded).
  SheetPlace placeOfOffset(uint64_t offset) const;
  // The first fault of the sheet the last load or parse failed on; false when there is none
  // (the file was never read, or it parsed).
  bool findFault(SheetFaultReport& report) const;

  // Where a Shift_JIS sheet held bytes that are no character of the table, as the last
  // load found them: the 1-based line (counted by line feeds) and character in it, and the
  // bytes in hexadecimal ("0x85 0x40").
  struct Undecodable {
    bool found = false;
    uint64_t line = 0;
    uint64_t column = 0;
    std::string bytes;
  };
  Undecodable undecodable;

  // The byte offset in bytes() of the first NUL character, at which the last parse ended the
  // text (csv_parse.h); kNoNul when the text ended with the bytes.
  uint64_t nulOffset() const { return nulOffset_; }
  void setNulOffset(uint64_t offset) { nulOffset_ = offset; }

  // The sheet's text as the parser read it (after any byte order mark), for reports; valid
  // while the table lives and is not loaded again.
  CharacterReader sheetText() const;

  // What the last load met: why it failed, or LoadFailure::None.
  const LoadStatus& loadStatus() const { return status_; }

  // The cell at (row, column); empty outside the table or past the end of a short record.
  // The view stays valid while the table lives and is not parsed again.
  std::string_view cell(int32_t row, int32_t column) const {
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount) return {};
    return fieldAt(row, column);
  }

 private:
  // Field `column` of record `row`, both in range; the kept columns' lie beyond columnCount.
  std::string_view fieldAt(int32_t row, int32_t column) const {
    // Every record addresses its own fields: a short record reads its missing cells as
    // empty and a long one's extra fields are never read, so no later row is shifted.
    const Record& record = records_[static_cast<size_t>(row)];
    if (static_cast<uint32_t>(column) >= record.count) return {};
    return spanText(cellBase_[record.first + static_cast<uint32_t>(column)]);
  }

 public:
  // Where the cells of one record lie, for a reader that takes many of its cells in turn out
  // of the sheet's order: cellIn(rowPlace(row), column) is cell(row, column), without the
  // record's own lookup each time.
  struct RowPlace {
    uint32_t first = 0;
    uint32_t count = 0;  // 0 outside the table
  };
  RowPlace rowPlace(int32_t row) const {
    if (row < 0 || row >= rowCount || columnCount <= 0) return {};
    const Record& record = records_[static_cast<size_t>(row)];
    return {record.first, record.count};
  }
  std::string_view cellIn(RowPlace place, int32_t column) const {
    if (column < 0 || column >= columnCount || static_cast<uint32_t>(column) >= place.count) {
      return {};
    }
    return spanText(cellBase_[place.first + static_cast<uint32_t>(column)]);
  }
  // Asks for the place of a cell ahead of reading it (a hint only).
  void prefetchCellIn(RowPlace place, int32_t column) const {
    if (static_cast<uint32_t>(column) < place.count) {
      prefetch(cellBase_ + place.first + static_cast<uint32_t>(column));
    }
  }

  // Whether the sheet's records end with a lone LF as well as with CR LF (its first line
  // break outside quotes is a lone LF).
  bool lfRecords() const { return lfRecords_; }
  // The character that separates the sheet's fields (',', ';' or a tab).
  char separator() const { return separator_; }

  // The number of fields record `row` holds in the file (0 outside the table): a cell at or
  // beyond it reads as empty without being in the file.
  int32_t fieldCount(int32_t row) const {
    if (row < 0 || row >= rowCount) return 0;
    if (!fieldCounts_.empty()) return fieldCounts_[static_cast<size_t>(row)];
    return static_cast<int32_t>(records_[static_cast<size_t>(row)].count);
  }

  // A table rearranged for the team's columns (sheet/team_columns.h) holds the languages
  // alone, then a generated language; these say where its cells stand in the sheet.
  //
  // The sheet's column of table column `column`: itself in a table as read; for the
  // generated column, the one after the sheet's last (it is in no record of the file).
  int32_t sheetColumn(int32_t column) const {
    if (sheetColumns_.empty() || column < 0) return column;
    const auto at = static_cast<size_t>(column);
    return at < sheetColumns_.size() ? sheetColumns_[at] : column;
  }
  CellIndex sheetCell(CellIndex cell) const { return {cell.row, sheetColumn(cell.column)}; }
  // The cell of kept column `kept` (a "#" column the rearrangement set aside) at `row`;
  // empty outside the table.
  std::string_view keptCell(int32_t row, int32_t kept) const {
    if (row < 0 || row >= rowCount || kept < 0 || kept >= keptCount_) return {};
    return fieldAt(row, columnCount + kept);
  }

  // Asks for the cells of `row` ahead of reading them out of order (a hint only).
  void prefetchRow(int32_t row) const {
    if (row >= 0 && row < rowCount) prefetch(cellBase_ + records_[static_cast<size_t>(row)].first);
  }

  // Number of fields of the first record.
  int32_t columnCount = 0;
  // Number of records, the first one included.
  int32_t rowCount = 0;
  // The worksheet of a spreadsheet the cells came from; empty for a CSV sheet. Reports name
  // a spreadsheet's cells by it rather than by a line and column of the file.
  std::string worksheet;
  // The reader's doubts about cells it read, warned about once the sheet is read.
  std::vector<CellNote> readNotes;

  // Filling, for the sheet readers alone. A reader keeps the sheet's bytes in the table,
  // says where its text lies in them, then hands the table its cells.
  //
  // A cell's bytes: offsets below the text base lie in the sheet's bytes (a UTF-8 cell that
  // needed no unescaping), the others in the gathered text, at their distance from it.
  struct CellSpan {
    uint32_t offset;
    uint32_t size;
  };
  // A whole record: its cells lie together, from the cell `first` on.
  struct Record {
    uint32_t first;
    uint32_t count;
  };
  // A generated column: one cell per row, the header first, each a span of `text`.
  struct GeneratedColumn {
    std::string text;
    std::vector<CellSpan> cells;
  };
  // Makes the table's columns the sheet's `columns` (0, the identifiers, first), then
  // `generated` when given, and keeps the sheet's `kept` columns beyond columnCount for
  // keptCell(). False, the table unchanged, when the texts would exceed its 32-bit offsets.
  bool rearrange(const std::vector<int32_t>& columns, const std::vector<int32_t>& kept,
                 const GeneratedColumn* generated);
  // Empties the table and lets go of the sheet's bytes; the load status stays.
  void clear();
  // The sheet's bytes, which the table keeps while cells point into them, and for the
  // reports that place cells and faults in them.
  FileBytes& bytes() { return source_; }
  const FileBytes& bytes() const { return source_; }
  void setLoadStatus(const LoadStatus& status) { status_ = status; }
  // The sheet's text starts at byte `start` of its bytes, in `encoding`; `lfRecords` and
  // `separator` as lfRecords() and separator() tell.
  void setText(TextEncoding encoding, uint64_t start, bool lfRecords, char separator);
  // Cells of a parse that slices the sheet's bytes: the text base is their size, and
  // `gathered` holds the cells that are no slice. `records` holds `rows` records.
  void setCells(std::unique_ptr<CellSpan[]> cells, std::unique_ptr<Record[]> records,
                std::unique_ptr<char[]> gathered, int32_t rows, int32_t columns);
  // Keeps the first `size` bytes of the cell at (row, column), one the table holds.
  void shortenCell(int32_t row, int32_t column, uint32_t size);
  // Cells of a parse that decodes every cell into `text` (the text base is 0).
  void setDecodedCells(std::string text, std::vector<CellSpan> cells,
                       std::unique_ptr<Record[]> records, int32_t rows, int32_t columns);

 private:
  std::string_view spanText(CellSpan span) const {
    if (span.offset < textBase_) {
      return {reinterpret_cast<const char*>(source_.data()) + span.offset, span.size};
    }
    // Gathered text, at the offset's distance from textBase_.
    const char* gathered = gathered_ ? gathered_.get() : text_.data();
    return {gathered + (span.offset - textBase_), span.size};
  }

  FileBytes source_;
  LoadStatus status_;
  uint64_t textStart_ = 0;  // where the text starts in source_, after any byte order mark
  uint64_t nulOffset_ = kNoNul;
  TextEncoding encoding_ = TextEncoding::Utf8;
  bool lfRecords_ = false;
  char separator_ = ',';
  uint64_t textBase_ = 0;  // span offsets from here on lie in the gathered text
  // A slicing parse's gathered text and cells, or a decoding parse's; the records of either.
  std::unique_ptr<char[]> gathered_;
  std::unique_ptr<CellSpan[]> cellArray_;
  std::string text_;
  std::vector<CellSpan> cells_;
  std::unique_ptr<Record[]> records_;   // the records, the first one included
  const CellSpan* cellBase_ = nullptr;  // cellArray_ or cells_, whichever the parse filled
  // The bytes of the gathered text the cells use; walks every cell.
  uint64_t gatheredSize() const;
  // Adds `text` after the gathered text of `size` bytes; gives the offset it starts at.
  uint64_t appendGathered(const std::string& text, uint64_t size);
  // A rearranged table's: the sheet's column of each column (kept ones after columnCount),
  // each record's field count in the file by the table's columns, and the kept columns.
  std::vector<int32_t> sheetColumns_;
  std::vector<int32_t> fieldCounts_;
  int32_t keptCount_ = 0;
  int32_t generatedColumn_ = 0;  // the generated column, 0 when there is none
};

}  // namespace korvane
