#pragma once
// The message sheet in memory: row 0 names the languages, column 0 the messages.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "driver/decode.h"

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
  struct CellSpan {
    uint32_t offset;
    uint32_t size;
  };
  void clear();
  void endField(bool endsRecord);
  template <TextEncoding kEncoding>
  bool parseEncoded(CharacterReader reader);
  bool parseUtf8(CharacterReader reader);

  std::string text_;                 // every cell's bytes, one after the other
  std::vector<CellSpan> cells_;      // every cell, in reading order
  std::vector<uint32_t> recordStart_;  // index into cells_ of each record's first cell
  uint32_t fieldStart_ = 0;          // where the field being read begins in text_
};

// The encoding a byte order mark at the start of `reader`'s data announces (UTF-8 when
// there is none); `bomFound` tells whether one was recognised.
TextEncoding detectEncoding(const CharacterReader& reader, bool& bomFound);

// The byte length of the mark of an encoding.
uint64_t byteOrderMarkLength(TextEncoding encoding);

}  // namespace korvane
