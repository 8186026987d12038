#pragma once
// The message sheet in memory: row 0 names the languages, column 0 the messages.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/decode.h"
#include "platform/file.h"

namespace korvane {

class CsvTable {
 public:
  // Reads and parses the sheet at `path` (by byte order mark: UTF-8, UTF-16, UTF-32).
  // Prints nothing; false when the file cannot be read or is no well-formed CSV.
  bool load(const std::filesystem::path& path);

  // Parses CSV text from `reader` into the table, replacing what it held. Prints nothing.
  bool parse(CharacterReader reader);

  // The cell at (row, column); empty outside the table or past the end of a short record.
  // The view stays valid while the table lives and is not parsed again.
  std::string_view cell(int32_t row, int32_t column) const;

  // Number of fields of the first record.
  int32_t columnCount = 0;
  // Number of records, the first one included.
  int32_t rowCount = 0;

 private:
  // A cell's bytes: offsets below textBase_ lie in the loaded sheet itself (a UTF-8 cell
  // that needed no unescaping), the others in text_ (unescaped or decoded cells).
  struct CellSpan {
    uint32_t offset;
    uint32_t size;
  };
  void clear();
  // Parses the table's own source_ from `position` in `encoding`.
  bool parseSource(TextEncoding encoding, uint64_t position);
  void endField(bool endsRecord);
  template <TextEncoding kEncoding>
  bool parseEncoded(CharacterReader reader);
  bool parseUtf8(CharacterReader reader);

  FileBytes source_;                   // the sheet's bytes, kept while cells point into them
  uint64_t textBase_ = 0;              // span offsets from here on lie in text_
  std::string text_;                   // cells that are not a slice of source_
  std::vector<CellSpan> cells_;        // every cell, in reading order
  std::vector<uint32_t> recordStart_;  // index into cells_ of each record's first cell
  uint32_t fieldStart_ = 0;            // where the field being decoded begins in text_
  const uint8_t* sliceBegin_ = nullptr;  // the field so far as one slice of source_
  const uint8_t* sliceEnd_ = nullptr;
  bool fieldCopied_ = false;           // the field is being gathered in text_ instead
};

// The encoding a byte order mark at the start of `reader`'s data announces (UTF-8 when
// there is none); `bomFound` tells whether one was recognised.
TextEncoding detectEncoding(const CharacterReader& reader, bool& bomFound);

// The byte length of the mark of an encoding.
uint64_t byteOrderMarkLength(TextEncoding encoding);

}  // namespace korvane
