// The CSV grammar: ',' separates fields, CR LF ends a record, '"' opens a quoted section in
// which ',', CR and LF are ordinary and '""' is one quote; the text ends at its end or at
// its first U+0000. A lone LF is an ordinary character, a lone CR an error.
//
// Unless the sheet's records end with LF: text editors and scripts write LF line ends, and
// the grammar above would read such a sheet as one record and call it a success. The first
// line break outside quotes tells the two kinds apart, and a sheet with CR LF there reads
// exactly as above. In an LF sheet an LF outside quotes ends a record as CR LF does, and a
// line break inside a text needs quotes, as in every common CSV reader.

#include <cstring>
#include <new>
#include <utility>

#include "sheet/csv_table.h"
#include "readers/csv/utf8_validation.h"

namespace korvane {

namespace {

constexpr uint32_t kQuote = '"';
constexpr uint32_t kComma = ',';
constexpr uint32_t kCr = '\r';
constexpr uint32_t kLf = '\n';

}  // namespace

void CsvTable::clear() {
  source_.reset();
  textStart_ = 0;
  encoding_ = TextEncoding::Utf8;
  lfRecords_ = false;
  textBase_ = 0;
  gathered_.reset();
  cellArray_.reset();
  records_.reset();
  cellBase_ = nullptr;
  text_.clear();
  cells_.clear();
  recordStart_.clear();
  fieldStart_ = 0;
  columnCount = 0;
  rowCount = 0;
}

void CsvTable::endField(bool endsRecord) {
  startCell(endsRecord);
  cells_.push_back({static_cast<uint32_t>(textBase_ + fieldStart_),
                    static_cast<uint32_t>(text_.size() - fieldStart_)});
  fieldStart_ = static_cast<uint32_t>(text_.size());
}

void CsvTable::finishDecodedRecords() {
  // The text and the cells stay where the parse left them. Only complete records are rows;
  // a record a failure cut short holds no cells anyone reads.
  cellBase_ = cells_.data();
  records_.reset(new Record[static_cast<size_t>(rowCount)]);
  for (size_t r = 0; r < static_cast<size_t>(rowCount); ++r) {
    const size_t end = r + 1 < recordStart_.size() ? recordStart_[r + 1] : cells_.size();
    records_[r] = {recordStart_[r], static_cast<uint32_t>(end - recordStart_[r])};
  }
  recordStart_ = {};
}

bool CsvTable::parse(CharacterReader reader) {
  clear();
  // A reader that stands at or past its end holds the empty text. The byte-run parser
  // works on pointers, so it must never start beyond the data it was given.
  if (reader.position > reader.size) reader.position = reader.size;
  // The table keeps its own copy, since its UTF-8 cells point into the sheet's bytes.
  const uint64_t size = reader.size - reader.position;
  if (!source_.copy(reader.data + reader.position, size)) return false;
  return parseSource(reader.encoding, 0);
}

bool CsvTable::parseSource(TextEncoding encoding, uint64_t position) {
  // A sheet whose cells do not fit in memory cannot be read; it fails like one that is
  // not CSV, rather than ending the run.
  try {
    return parseSourceAs(encoding, position);
  } catch (const std::bad_alloc&) {
    clear();
    return false;
  }
}

bool CsvTable::parseSourceAs(TextEncoding encoding, uint64_t position) {
  CharacterReader reader;
  reader.data = source_.data();
  reader.size = source_.size();
  reader.encoding = encoding;
  reader.position = position;
  textStart_ = position;
  encoding_ = encoding;
  lfRecords_ = endsRecordsWithLf(reader);
  if (encoding == TextEncoding::Utf8) {
    textBase_ = source_.size();
    return parseUtf8(reader);
  }
  bool parsed = true;
  switch (encoding) {
    case TextEncoding::Utf16BE:
      parsed = parseEncoded<TextEncoding::Utf16BE>(reader);
      break;
    case TextEncoding::Utf16LE:
      parsed = parseEncoded<TextEncoding::Utf16LE>(reader);
      break;
    case TextEncoding::Utf32BE:
      parsed = parseEncoded<TextEncoding::Utf32BE>(reader);
      break;
    case TextEncoding::Utf32LE:
      parsed = parseEncoded<TextEncoding::Utf32LE>(reader);
      break;
    default:
      // An unknown encoding decodes to the end of the text at once.
      endField(true);
      break;
  }
  // Decoded cells all live in the gathered text; the encoded bytes stay for reports.
  finishDecodedRecords();
  return parsed;
}

CharacterReader CsvTable::sheetText() const {
  CharacterReader reader;
  reader.data = source_.data();
  reader.size = source_.size();
  reader.encoding = encoding_;
  reader.position = textStart_ < source_.size() ? textStart_ : source_.size();
  return reader;
}

bool CsvTable::locateCells(const std::vector<CellIndex>& cells,
                           std::vector<SheetPlace>& places) const {
  return korvane::locateCells(sheetText(), lfRecords_, cells, places);
}

SheetPlace CsvTable::placeOfOffset(uint64_t offset) const {
  // A byte order mark is no character of the first line.
  return korvane::placeOfOffset(sheetText(), offset < textStart_ ? textStart_ : offset);
}

bool CsvTable::findFault(SheetFaultReport& report) const {
  return findSheetFault(sheetText(), lfRecords_, report);
}

// The grammar one decoded character at a time, for the UTF-16 and UTF-32 sheets.
template <TextEncoding kEncoding>
bool CsvTable::parseEncoded(CharacterReader reader) {
  reader.encoding = kEncoding;
  textBase_ = 0;
  const bool lfRecords = lfRecords_;
  for (;;) {
    uint32_t c = readCodePoint(reader);
    if (c & InvalidCharacter) return false;
    if (c == kComma) {
      endField(false);
    } else if (c == kCr) {
      if (readCodePoint(reader) != kLf) return false;
      endField(true);
    } else if (c == kLf && lfRecords) {
      endField(true);
    } else if (c == 0) {
      endField(true);
      return true;
    } else if (c != kQuote) {
      appendUtf8(text_, c);
    } else {
      for (;;) {  // quoted section
        c = readCodePoint(reader);
        if ((c & InvalidCharacter) || c == 0) return false;
        if (c != kQuote) {
          appendUtf8(text_, c);
          continue;
        }
        c = readCodePoint(reader);
        if (c == kQuote) {
          text_.push_back('"');
          continue;
        }
        if (c == kComma) {
          endField(false);
        } else if (c == kCr) {
          if (readCodePoint(reader) != kLf) return false;
          endField(true);
        } else if (c == kLf && lfRecords) {
          endField(true);
        } else if (c == 0) {
          endField(true);
          return true;
        } else {
          return false;
        }
        break;
      }
    }
  }
}

}  // namespace korvane
