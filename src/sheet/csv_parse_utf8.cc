// The CSV grammar over UTF-8 bytes. The text up to its first NUL is validated in a pass of
// its own; the structure scan that follows then only looks for the ASCII bytes the
// grammar stops at, since no byte of a multi-byte sequence is ASCII. It reads 64 bytes at
// a time as bit masks: the quotes' running parity marks the quoted bytes, and the commas
// and CRs outside them end the fields. A field without a quote is a slice of the sheet's
// bytes as it stands; only a field with quotes is walked byte by byte, checked against the
// grammar and, when its text is not contiguous, gathered in text_.

#include <cstring>

#include "driver/tasks.h"
#include "sheet/block_masks.h"
#include "sheet/csv_table.h"
#include "sheet/utf8_validation.h"

namespace korvane {

namespace {

// The bits of a block from `from` on, for a block starting at `block`.
inline uint64_t bitsFrom(const uint8_t* from, const uint8_t* block) {
  if (from <= block) return ~uint64_t{0};
  const uint64_t k = static_cast<uint64_t>(from - block);
  return k >= 64 ? 0 : ~uint64_t{0} << k;
}

}  // namespace

void CsvTable::reserveCells(const uint8_t* begin, const uint8_t* end) {
  // The first quarter megabyte tells how dense the fields are; a tenth more than that
  // guess keeps a uniform sheet from ever regrowing its table, and reserved room that is
  // never used costs no memory.
  constexpr size_t kSample = size_t{1} << 18;
  const size_t size = static_cast<size_t>(end - begin);
  const size_t sample = size < kSample ? size : kSample;
  size_t fields = 0;
  size_t records = 0;
  for (size_t k = 0; k < sample; ++k) {
    fields += begin[k] == ',' || begin[k] == '\r';
    records += begin[k] == '\r';
  }
  if (sample == 0) return;
  const double scale = static_cast<double>(size) / static_cast<double>(sample) * 1.1;
  cells_.reserve(static_cast<size_t>(static_cast<double>(fields) * scale) + 16);
  recordStart_.reserve(static_cast<size_t>(static_cast<double>(records) * scale) + 16);
}

bool CsvTable::addUtf8Field(const uint8_t* from, const uint8_t* to, bool quoted, bool endsRecord) {
  const uint8_t* const base = source_.data();
  startCell(endsRecord);
  if (!quoted) {
    cells_.push_back({static_cast<uint32_t>(from - base), static_cast<uint32_t>(to - from)});
    return true;
  }
  // Text before the quote, then the quoted section to the field's end, in which "" is one
  // quote. The field is one slice while its pieces follow each other in the sheet.
  const uint8_t* sliceBegin = nullptr;
  const uint8_t* sliceEnd = nullptr;
  bool copied = false;
  const size_t textStart = text_.size();
  auto add = [&](const uint8_t* a, const uint8_t* b) {
    if (a == b) return;
    if (!copied) {
      if (sliceBegin == nullptr || sliceEnd == a) {
        if (sliceBegin == nullptr) sliceBegin = a;
        sliceEnd = b;
        return;
      }
      copied = true;
      text_.append(reinterpret_cast<const char*>(sliceBegin),
                   static_cast<size_t>(sliceEnd - sliceBegin));
    }
    text_.append(reinterpret_cast<const char*>(a), static_cast<size_t>(b - a));
  };
  auto findQuote = [&](const uint8_t* p) {
    return static_cast<const uint8_t*>(std::memchr(p, '"', static_cast<size_t>(to - p)));
  };
  const uint8_t* quote = findQuote(from);
  add(from, quote);
  const uint8_t* p = quote + 1;
  for (;;) {
    const uint8_t* close = findQuote(p);
    if (close == nullptr) return false;  // the quote is never closed
    if (close + 1 == to) {
      add(p, close);
      break;
    }
    // After a closing quote only another quote (the pair stands for one) or the field's
    // end may follow.
    if (close[1] != '"') return false;
    add(p, close + 1);
    p = close + 2;
  }
  if (copied) {
    cells_.push_back({static_cast<uint32_t>(textBase_ + textStart),
                      static_cast<uint32_t>(text_.size() - textStart)});
  } else if (sliceBegin == nullptr) {
    cells_.push_back({0, 0});
  } else {
    cells_.push_back(
        {static_cast<uint32_t>(sliceBegin - base), static_cast<uint32_t>(sliceEnd - sliceBegin)});
  }
  return true;
}

bool CsvTable::parseUtf8(CharacterReader reader) {
  const uint8_t* const begin = reader.data + reader.position;
  const uint8_t* const stored = reader.data + reader.size;
  // The validation and the structure scan are independent passes over the same bytes, so
  // they run side by side; each finds the text's end, its first NUL, for itself.
  bool wellFormed = true;
  bool scanned = true;
  // A small text is done before a thread would have started.
  constexpr uint64_t kSideBySide = uint64_t{1} << 20;
  runTasks(2, reader.size - reader.position >= kSideBySide ? 2 : 1, [&](size_t task) {
    if (task == 0) {
      scanned = scanUtf8(begin, stored);
      return;
    }
    const void* nul = std::memchr(begin, 0, static_cast<size_t>(stored - begin));
    wellFormed = isWellFormedUtf8(begin, nul ? static_cast<const uint8_t*>(nul) : stored);
  });
  if (!wellFormed) {
    // Text that is not UTF-8 has no cells at all, whatever the scan made of its bytes.
    cells_.clear();
    recordStart_.clear();
    text_.clear();
    columnCount = 0;
    rowCount = 0;
    return false;
  }
  return scanned;
}

bool CsvTable::scanUtf8(const uint8_t* begin, const uint8_t* end) {
  reserveCells(begin, end);
  const uint8_t* field = begin;  // where the field being scanned begins
  bool fieldQuoted = false;      // it holds a quote in an earlier block
  uint64_t inside = 0;           // all ones while a block starts inside quotes
  uint8_t tail[64];
  for (const uint8_t* block = begin; block < end; block += 64) {
    BlockMasks m;
    if (end - block >= 64) {
      m = blockMasks(block);
    } else {
      // The last bytes, padded with NULs: the text ends there anyway.
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, block, static_cast<size_t>(end - block));
      m = blockMasks(tail);
    }
    if (m.nuls != 0) {
      // The text ends at its first NUL: nothing from there on counts.
      const int bit = __builtin_ctzll(m.nuls);
      end = block + bit;
      const uint64_t before = (uint64_t{1} << bit) - 1;
      m.quotes &= before;
      m.ends &= before;
    }
    uint64_t ends = m.ends;
    if ((m.quotes | inside) != 0) {
      const uint64_t quoted = prefixXor(m.quotes) ^ inside;
      inside = static_cast<uint64_t>(static_cast<int64_t>(quoted) >> 63);
      ends &= ~quoted;
    }
    while (ends != 0) {
      const int bit = __builtin_ctzll(ends);
      ends &= ends - 1;
      const uint8_t* stop = block + bit;
      const uint64_t before = bitsFrom(field, block) & ((uint64_t{1} << bit) - 1);
      const bool quoted = fieldQuoted || (m.quotes & before) != 0;
      const bool endsRecord = *stop == '\r';
      // CR ends a record only together with the LF after it; a lone CR is an error.
      if (endsRecord && (end - stop < 2 || stop[1] != '\n')) return false;
      if (!addUtf8Field(field, stop, quoted, endsRecord)) return false;
      field = stop + (endsRecord ? 2 : 1);
      fieldQuoted = false;
    }
    if ((m.quotes & bitsFrom(field, block)) != 0) fieldQuoted = true;
  }
  if (inside != 0) return false;  // the text ends inside quotes
  return addUtf8Field(field, end, fieldQuoted, true);
}

}  // namespace korvane
