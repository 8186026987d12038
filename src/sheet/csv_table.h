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
#include "readers/csv/sheet_locator.h"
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
};

// What the last load met, for the lines that explain a failure.
struct LoadStatus {
  LoadFailure failure = LoadFailure::None;
  int errorCode = 0;           // the system's error code of an Open or Read failure
  uint64_t size = 0;           // the file's size in bytes, once known
  uint64_t limit = 0;          // the largest size a sheet may have
  bool byteOrderMark = false;  // the text started with one
};

class CsvTable {
 public:
  // Reads and parses the sheet at `path` (by byte order mark: UTF-8, UTF-16, UTF-32;
  // without one UTF-8, or Shift_JIS when `shiftJis` is set). Prints nothing; false when the
  // file cannot be read or is no well-formed CSV.
  bool load(const std::filesystem::path& path, bool shiftJis = false);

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

  // The sheet's text as the parser read it (after any byte order mark), for reports; valid
  // while the table lives and is not loaded again.
  CharacterReader sheetText() const;

  // What the last load met: why it failed, or LoadFailure::None.
  const LoadStatus& loadStatus() const { return status_; }

  // Parses CSV text from `reader` into the table, replacing what it held. Prints nothing.
  bool parse(CharacterReader reader);

  // The cell at (row, column); empty outside the table or past the end of a short record.
  // The view stays valid while the table lives and is not parsed again.
  std::string_view cell(int32_t row, int32_t column) const {
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount) return {};
    // Every record addresses its own fields: a short record reads its missing cells as
    // empty and a long one's extra fields are never read, so no later row is shifted.
    const Record& record = records_[static_cast<size_t>(row)];
    if (static_cast<uint32_t>(column) >= record.count) return {};
    const CellSpan span = cellBase_[record.first + static_cast<uint32_t>(column)];
    if (span.offset < textBase_) {
      return {reinterpret_cast<const char*>(source_.data()) + span.offset, span.size};
    }
    // Gathered text, at the offset's distance from textBase_.
    const char* gathered = gathered_ ? gathered_.get() : text_.data();
    return {gathered + (span.offset - textBase_), span.size};
  }

  // The place of the first character of each of `cells` (record and field, as cell() takes
  // them) in the sheet; false when one is not in it. Walks the sheet again: for reports only.
  bool locateCells(const std::vector<CellIndex>& cells, std::vector<SheetPlace>& places) const;
  // The place of the character at byte `offset` of the sheet (of its file, when loaded).
  SheetPlace placeOfOffset(uint64_t offset) const;
  // The first fault of the sheet the last load or parse failed on; false when there is none
  // (the file was never read, or it parsed).
  bool findFault(SheetFaultReport& report) const;
  // Whether the sheet's records end with a lone LF as well as with CR LF (its first line
  // break outside quotes is a lone LF).
  bool lfRecords() const { return lfRecords_; }

  // The number of fields record `row` holds in the file (0 outside the table): a cell at or
  // beyond it reads as empty without being in the file.
  int32_t fieldCount(int32_t row) const {
    if (row < 0 || row >= rowCount) return 0;
    return static_cast<int32_t>(records_[static_cast<size_t>(row)].count);
  }

  // Asks for the cells of `row` ahead of reading them out of order (a hint only).
  void prefetchRow(int32_t row) const {
    if (row >= 0 && row < rowCount) prefetch(cellBase_ + records_[static_cast<size_t>(row)].first);
  }

  // UTF-8 texts from this many bytes on are scanned in segments (side by side once they
  // are large); lowered by tests to check the segments on small texts.
  static uint64_t segmentedFrom;

  // Number of fields of the first record.
  int32_t columnCount = 0;
  // Number of records, the first one included.
  int32_t rowCount = 0;

 private:
  // A cell's bytes: offsets below textBase_ lie in the loaded sheet itself (a UTF-8 cell
  // that needed no unescaping), the others in the gathered text (unescaped or decoded
  // cells): gathered_ after a UTF-8 parse, text_ after a decoding one.
  struct CellSpan {
    uint32_t offset;
    uint32_t size;
  };
  // A whole record: its cells lie together, from cellBase_[first] on.
  struct Record {
    uint32_t first;
    uint32_t count;
  };
  void clear();
  // Reads the `size` bytes of the open sheet into source_; false when they cannot be had
  // whole or the file holds more.
  bool readWhole(File& file, uint64_t size);
  // Parses the table's own source_ from `position` in `encoding`; false, with the table
  // empty, when its cells do not fit in memory.
  bool parseSource(TextEncoding encoding, uint64_t position);
  bool parseSourceAs(TextEncoding encoding, uint64_t position);
  // Counts the cell about to be stored: a column of the first record, a record's start or
  // end.
  void startCell(bool endsRecord) {
    if (rowCount == 0) ++columnCount;
    // A record starts with the first field stored after the previous record ended.
    if (recordStart_.size() == static_cast<size_t>(rowCount)) {
      recordStart_.push_back(static_cast<uint32_t>(cells_.size()));
    }
    if (endsRecord) ++rowCount;
  }
  // Stores the decoded field gathered in text_.
  void endField(bool endsRecord);
  // Turns the cells and record starts a decoding parse stored into the table's records.
  void finishDecodedRecords();
  template <TextEncoding kEncoding>
  bool parseEncoded(CharacterReader reader);
  bool parseUtf8(CharacterReader reader);
  // The scan of one stretch of a UTF-8 text (see csv_parse_utf8.cc).
  struct Utf8Segment;
  friend struct Utf8Segment;

  // The sheet's bytes, kept while cells point into them, and for the reports that place
  // cells and faults in them.
  FileBytes source_;
  LoadStatus status_;
  uint64_t textStart_ = 0;  // where the text starts in source_, after any byte order mark
  TextEncoding encoding_ = TextEncoding::Utf8;
  bool lfRecords_ = false;
  uint64_t textBase_ = 0;  // span offsets from here on lie in the gathered text
  // A UTF-8 parse's unescaped cells, each segment's where its first such cell starts in the
  // sheet (see csv_parse_utf8.cc), and its cells, one after another.
  std::unique_ptr<char[]> gathered_;
  std::unique_ptr<CellSpan[]> cellArray_;
  std::unique_ptr<Record[]> records_;   // the records, the first one included
  const CellSpan* cellBase_ = nullptr;  // cellArray_ or cells_, whichever the parse filled
  // A decoding parse's text, its cells, and the index of each record's first cell.
  std::string text_;
  std::vector<CellSpan> cells_;
  std::vector<uint32_t> recordStart_;
  uint32_t fieldStart_ = 0;  // where the field being decoded begins in text_
};

// The encoding a byte order mark at the start of `reader`'s data announces (UTF-8 when
// there is none); `bomFound` tells whether one was recognised.
TextEncoding detectEncoding(const CharacterReader& reader, bool& bomFound);

// The byte length of the mark of an encoding.
uint64_t byteOrderMarkLength(TextEncoding encoding);

}  // namespace korvane
