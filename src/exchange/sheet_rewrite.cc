// The rewrite walks the sheet's bytes by the sheet grammar (readers/csv/csv_grammar.h), so
// that it meets the records and fields the table was read from, and knows where each field's
// bytes begin and end. Bytes are copied in runs from one changed cell to the next; a change
// beyond a short record's last field adds the fields up to it before the record's end.
// Shift_JIS needs no care of its own: the bytes that end and quote fields (below 0x40) are
// never the trail byte of a double-byte character.

#include "exchange/sheet_rewrite.h"

#include "readers/csv/csv_grammar.h"
#include "text/shift_jis.h"

namespace korvane {

namespace {

struct Unit {
  uint32_t value = 0;
  uint64_t offset = 0;
};

// The sheet's characters with their offsets: the grammar's input.
class Units {
 public:
  Units(std::string_view bytes, const CsvLayout& layout) : layout_(layout) {
    reader_.data = reinterpret_cast<const uint8_t*>(bytes.data());
    reader_.size = bytes.size();
    reader_.encoding = layout.encoding;
    reader_.position = layout.textStart;
  }
  Unit read() {
    previous_ = last_;
    last_.offset = reader_.position;
    if (!layout_.shiftJis) {
      last_.value = readCodePoint(reader_);
    } else if (reader_.position >= reader_.size) {
      last_.value = 0;
    } else {
      uint32_t codePoint = 0;
      const uint8_t* at = reader_.data + reader_.position;
      const int length = decodeShiftJis(at, reader_.data + reader_.size, codePoint);
      last_.value = length == 0 ? (InvalidCharacter | *at) : codePoint;
      reader_.position += length == 0 ? 1 : static_cast<uint64_t>(length);
    }
    return last_;
  }
  uint64_t position() const { return reader_.position; }
  // Where the field just ended stops: before its separator or line end.
  uint64_t fieldEnd(bool endsRecord) const {
    if (endsRecord && last_.value == kCsvLf && previous_.value == kCsvCr) return previous_.offset;
    return last_.offset;
  }

 private:
  const CsvLayout& layout_;
  CharacterReader reader_;
  Unit last_;
  Unit previous_;
};

// Appends a code point in the sheet's encoding; false when it has no form there.
bool appendEncoded(std::string& out, uint32_t cp, const CsvLayout& layout) {
  auto unit16 = [&](uint32_t u, bool big) {
    out.push_back(static_cast<char>(big ? u >> 8 : u & 0xFF));
    out.push_back(static_cast<char>(big ? u & 0xFF : u >> 8));
  };
  if (layout.shiftJis) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
      out.push_back(static_cast<char>(cp - 0xFF61 + 0xA1));
    } else {
      const uint16_t code = shiftJisCode(cp);
      if (code == 0) return false;
      unit16(code, true);
    }
    return true;
  }
  switch (layout.encoding) {
    case TextEncoding::Utf8:
      appendUtf8(out, cp);
      break;
    case TextEncoding::Utf16BE:
    case TextEncoding::Utf16LE: {
      const bool big = layout.encoding == TextEncoding::Utf16BE;
      if (cp < 0x10000) {
        unit16(cp, big);
      } else {
        unit16(0xD800 + ((cp - 0x10000) >> 10), big);
        unit16(0xDC00 + ((cp - 0x10000) & 0x3FF), big);
      }
      break;
    }
    case TextEncoding::Utf32BE:
    case TextEncoding::Utf32LE:
      for (int k = 0; k < 4; ++k) {
        const int shift = layout.encoding == TextEncoding::Utf32BE ? 24 - 8 * k : 8 * k;
        out.push_back(static_cast<char>((cp >> shift) & 0xFF));
      }
      break;
  }
  return true;
}

// Whether a field of `text` needs quotes under `separator` and line ends of `lfRecords`.
bool needsQuotes(std::string_view text, char separator, bool lfRecords) {
  for (const char c : text) {
    if (c == separator || c == '"' || c == '\r' || (c == '\n' && lfRecords)) return true;
  }
  return false;
}

// Appends `text` (UTF-8) as a field; false with the character the encoding cannot hold.
bool appendField(std::string& out, std::string_view text, const CsvLayout& layout,
                 uint32_t& refused) {
  const bool quoted = needsQuotes(text, layout.separator, layout.lfRecords);
  if (quoted) appendEncoded(out, '"', layout);
  CharacterReader reader;
  reader.data = reinterpret_cast<const uint8_t*>(text.data());
  reader.size = text.size();
  while (reader.position < reader.size) {
    const uint32_t cp = readCodePoint(reader);
    if (cp == '"') appendEncoded(out, '"', layout);
    if (!appendEncoded(out, cp, layout)) {
      refused = cp;
      return false;
    }
  }
  if (quoted) appendEncoded(out, '"', layout);
  return true;
}

// The grammar's listener: copies the bytes and writes the changed fields.
class Rewrite {
 public:
  Rewrite(std::string_view bytes, const CsvLayout& layout, const std::vector<CellChange>& changes,
          Units& units, std::string& out, RewriteFault& fault)
      : bytes_(bytes),
        layout_(layout),
        changes_(changes),
        units_(units),
        out_(out),
        fault_(fault) {}

  bool startField() {
    start_ = units_.position();
    return !failed_;
  }
  void append(uint32_t) {}
  void endField(bool endsRecord) {
    const uint64_t end = units_.fieldEnd(endsRecord);
    if (next_ < changes_.size() && changes_[next_].row == row_ &&
        changes_[next_].column == column_) {
      copyTo(start_);
      write(changes_[next_++]);
      copied_ = end;
    }
    if (endsRecord) {
      // Cells beyond the record's last field: the fields up to each are added.
      for (int32_t last = column_; next_ < changes_.size() && changes_[next_].row == row_;) {
        copyTo(end);
        for (; last < changes_[next_].column; ++last)
          appendEncoded(out_, layout_.separator, layout_);
        write(changes_[next_++]);
      }
      ++row_;
      column_ = 0;
    } else {
      ++column_;
    }
  }
  template <class Any>
  void fault(SheetFault, const Any&) {
    fault_.grammar = true;
    failed_ = true;
  }
  // Copies the bytes not yet copied up to `offset`.
  void copyTo(uint64_t offset) {
    if (offset > copied_) out_.append(bytes_.data() + copied_, offset - copied_);
    if (offset > copied_) copied_ = offset;
  }
  bool done() const { return !failed_ && next_ == changes_.size(); }

 private:
  void write(const CellChange& change) {
    uint32_t refused = 0;
    if (!failed_ && !appendField(out_, change.text, layout_, refused)) {
      fault_.change = static_cast<size_t>(&change - changes_.data());
      fault_.codePoint = refused;
      failed_ = true;
    }
  }

  std::string_view bytes_;
  const CsvLayout& layout_;
  const std::vector<CellChange>& changes_;
  Units& units_;
  std::string& out_;
  RewriteFault& fault_;
  size_t next_ = 0;
  int32_t row_ = 0;
  int32_t column_ = 0;
  uint64_t start_ = 0;
  uint64_t copied_ = 0;
  bool failed_ = false;
};

}  // namespace

bool rewriteCsv(std::string_view bytes, const CsvLayout& layout,
                const std::vector<CellChange>& changes, std::string& out, RewriteFault& fault) {
  out.clear();
  out.reserve(bytes.size() + bytes.size() / 8);
  Units units(bytes, layout);
  Rewrite rewrite(bytes, layout, changes, units, out, fault);
  rewrite.copyTo(0);
  CsvSyntax syntax;
  syntax.separator = static_cast<unsigned char>(layout.separator);
  syntax.lfRecords = layout.lfRecords;
  const bool walked = walkCsv(units, syntax, rewrite);
  if (!walked || !rewrite.done()) {
    if (!walked || fault.codePoint == 0) fault.grammar = true;
    return false;
  }
  rewrite.copyTo(bytes.size());
  return true;
}

void writeCsvTable(const CsvTable& table, const TeamColumns& team,
                   const std::vector<CellChange>& changes, std::string& out) {
  // Where each of the sheet's columns stands: a table column (k), a kept one (-1 - k), or
  // none (an empty column).
  constexpr int32_t kNone = INT32_MIN;
  std::vector<int32_t> from;
  auto place = [&](int32_t sheetColumn, int32_t source) {
    if (sheetColumn < 0) return;
    if (static_cast<size_t>(sheetColumn) >= from.size())
      from.resize(static_cast<size_t>(sheetColumn) + 1, kNone);
    from[static_cast<size_t>(sheetColumn)] = source;
  };
  for (int32_t column = 0; column < table.columnCount; ++column) {
    if (column != team.pseudoColumn || column == 0) place(table.sheetColumn(column), column);
  }
  for (const TeamColumn& kept : team.columns) place(kept.sheetColumn, -1 - kept.kept);
  size_t next = 0;
  for (int32_t row = 0; row < table.rowCount; ++row) {
    for (size_t column = 0; column < from.size(); ++column) {
      if (column > 0) out.push_back(',');
      const int32_t source = from[column];
      std::string_view text;
      if (source != kNone) {
        text = source >= 0 ? table.cell(row, source) : table.keptCell(row, -1 - source);
      }
      if (next < changes.size() && changes[next].row == row &&
          changes[next].column == static_cast<int32_t>(column)) {
        text = changes[next++].text;
      }
      const bool quoted = needsQuotes(text, ',', true);
      if (quoted) out.push_back('"');
      for (const char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
      }
      if (quoted) out.push_back('"');
    }
    out.append("\r\n");
  }
}

}  // namespace korvane
