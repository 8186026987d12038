// The CSV grammar over UTF-8 bytes. The text up to its first NUL is validated in a pass of
// its own; the structure scan then only looks for the ASCII bytes the grammar stops at,
// since no byte of a multi-byte sequence is ASCII. It reads 64 bytes at a time as bit
// masks: the quotes' running parity marks the quoted bytes, and the commas and CRs outside
// them end the fields. A field without a quote is a slice of the sheet's bytes as it
// stands; only a field with quotes is walked byte by byte, checked against the grammar
// and, when its text is not contiguous, gathered in text of its own.
//
// A large text is scanned in segments side by side. A first pass counts each segment's
// quotes, so every segment knows whether it starts inside quotes; a segment then stores the
// fields that follow the field ends inside it (the first segment the text's first field
// too), reading on past its own end to finish the last of them. Their cells are taken in
// order, exactly as one scan would store them.

#include <cstring>
#include <vector>

#include "sheet/block_masks.h"
#include "sheet/csv_table.h"
#include "sheet/utf8_validation.h"
#include "tasks/tasks.h"

namespace korvane {

namespace {

// The bits of a block from `from` on, for a block starting at `block`.
inline uint64_t bitsFrom(const uint8_t* from, const uint8_t* block) {
  if (from <= block) return ~uint64_t{0};
  const uint64_t k = static_cast<uint64_t>(from - block);
  return k >= 64 ? 0 : ~uint64_t{0} << k;
}

// The masks of the 64 bytes at `block`, of which those from `end` on are not read.
template <bool kLf = false>
inline BlockMasks masksUpTo(const uint8_t* block, const uint8_t* end) {
  if (end - block >= 64) return blockMasks<kLf>(block);
  // The last bytes, padded with NULs, which the scan never stops at.
  uint8_t tail[64] = {};
  std::memcpy(tail, block, static_cast<size_t>(end - block));
  return blockMasks<kLf>(tail);
}

// Texts from this size on are scanned side by side, in up to this many segments.
constexpr uint64_t kSideBySide = uint64_t{1} << 23;
constexpr size_t kMaxSegments = 8;

}  // namespace

uint64_t CsvTable::segmentedFrom = kSideBySide;

struct CsvTable::Utf8Segment {
  // The stretch [from, limit) of the text [.., end) whose fields this segment stores;
  // `inside` when it starts inside quotes; `first` for the text's first segment, which
  // starts with a field of its own.
  Utf8Segment(const uint8_t* base, uint64_t textBase, const uint8_t* from, const uint8_t* limit,
              const uint8_t* end, bool inside, bool first, bool lfRecords)
      : base_(base),
        textBase_(textBase),
        from_(from),
        limit_(limit),
        end_(end),
        inside_(inside ? ~uint64_t{0} : 0),
        first_(first),
        lfRecords_(lfRecords) {}

  // Scans the segment; false at the first field that breaks the grammar (the cells before
  // it are kept).
  bool scan() { return lfRecords_ ? scanAs<true>() : scanAs<false>(); }
  // Room for the cells of `fieldsPerByte` times the segment's bytes, and a tenth more.
  void reserve(double fieldsPerByte) {
    const auto guess =
        static_cast<size_t>(fieldsPerByte * static_cast<double>(limit_ - from_) * 1.1);
    cells.reserve(guess + 16);
  }

  std::vector<CellSpan> cells;
  std::vector<uint32_t> recordEnds;  // the number of cells up to each record's end
  std::string text;                  // the cells gathered rather than sliced
  std::vector<uint32_t> gathered;    // the indices of those cells

 private:
  bool addField(const uint8_t* from, const uint8_t* to, bool quoted, bool ends);
  // The scan of a sheet whose records end with CR LF only, or (`kLf`) with LF too.
  template <bool kLf>
  bool scanAs();

  const uint8_t* base_;
  uint64_t textBase_;
  const uint8_t* from_;
  const uint8_t* limit_;
  const uint8_t* end_;
  uint64_t inside_;
  bool first_;
  bool lfRecords_;
};

bool CsvTable::Utf8Segment::addField(const uint8_t* from, const uint8_t* to, bool quoted,
                                     bool ends) {
  CellSpan span{static_cast<uint32_t>(from - base_), static_cast<uint32_t>(to - from)};
  if (quoted) {
    // Text before the quote, then the quoted section to the field's end, in which "" is one
    // quote. The field is one slice while its pieces follow each other in the sheet.
    const uint8_t* sliceBegin = nullptr;
    const uint8_t* sliceEnd = nullptr;
    bool copied = false;
    const size_t textStart = text.size();
    auto add = [&](const uint8_t* a, const uint8_t* b) {
      if (a == b) return;
      if (!copied) {
        if (sliceBegin == nullptr || sliceEnd == a) {
          if (sliceBegin == nullptr) sliceBegin = a;
          sliceEnd = b;
          return;
        }
        copied = true;
        text.append(reinterpret_cast<const char*>(sliceBegin),
                    static_cast<size_t>(sliceEnd - sliceBegin));
      }
      text.append(reinterpret_cast<const char*>(a), static_cast<size_t>(b - a));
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
      gathered.push_back(static_cast<uint32_t>(cells.size()));
      span = {static_cast<uint32_t>(textBase_ + textStart),
              static_cast<uint32_t>(text.size() - textStart)};
    } else if (sliceBegin == nullptr) {
      span = {0, 0};
    } else {
      span = {static_cast<uint32_t>(sliceBegin - base_),
              static_cast<uint32_t>(sliceEnd - sliceBegin)};
    }
  }
  cells.push_back(span);
  if (ends) recordEnds.push_back(static_cast<uint32_t>(cells.size()));
  return true;
}

template <bool kLf>
bool CsvTable::Utf8Segment::scanAs() {
  // Until its first field end, a later segment is in a field an earlier one stores.
  const uint8_t* field = first_ ? from_ : nullptr;
  bool fieldQuoted = false;  // the field holds a quote in an earlier block
  uint64_t inside = inside_;
  // An LF right after a CR belongs to the CR's record end, also across blocks and segments.
  uint64_t crBefore = kLf && from_ > base_ && from_[-1] == '\r' ? 1 : 0;
  for (const uint8_t* block = from_; block < end_; block += 64) {
    const BlockMasks m = masksUpTo<kLf>(block, end_);
    uint64_t ends = m.ends;
    if (kLf) {
      ends |= m.lfs & ~((m.crs << 1) | crBefore);
      crBefore = m.crs >> 63;
    }
    if ((m.quotes | inside) != 0) {
      const uint64_t quoted = prefixXor(m.quotes) ^ inside;
      inside = static_cast<uint64_t>(static_cast<int64_t>(quoted) >> 63);
      ends &= ~quoted;
    }
    while (ends != 0) {
      const int bit = __builtin_ctzll(ends);
      ends &= ends - 1;
      const uint8_t* stop = block + bit;
      const bool cr = *stop == '\r';
      const bool endsRecord = kLf ? *stop != ',' : cr;
      if (field != nullptr) {
        const uint64_t before = bitsFrom(field, block) & ((uint64_t{1} << bit) - 1);
        const bool quoted = fieldQuoted || (m.quotes & before) != 0;
        // CR ends a record only together with the LF after it; a lone CR is an error.
        if (cr && (end_ - stop < 2 || stop[1] != '\n')) return false;
        if (!addField(field, stop, quoted, endsRecord)) return false;
      }
      // A segment stores the fields that follow the field ends inside it (the text's first
      // field too, in the first segment): the field after this end belongs to the next.
      if (stop >= limit_) return true;
      field = stop + (cr ? 2 : 1);
      fieldQuoted = false;
    }
    if (field != nullptr && (m.quotes & bitsFrom(field, block)) != 0) fieldQuoted = true;
  }
  if (field == nullptr) return true;  // the text's last field started before the segment
  if (inside != 0) return false;      // the text ends inside quotes
  return addField(field, end_, fieldQuoted, true);
}

void CsvTable::takeSegments(std::vector<Utf8Segment>& segments, size_t last) {
  size_t records = 0;
  for (size_t s = 0; s <= last; ++s) records += segments[s].recordEnds.size();
  records_.reserve(records);
  uint64_t textSize = 0;
  // The cells of the record that runs on from one segment into the next.
  std::vector<CellSpan> pending;
  for (size_t s = 0; s <= last; ++s) {
    Utf8Segment& segment = segments[s];
    // Gathered cells point into the segment's own text, now a piece of the table's.
    for (uint32_t k : segment.gathered) {
      segment.cells[k].offset += static_cast<uint32_t>(textSize);
    }
    textStarts_.push_back(textSize);
    textSize += segment.text.size();
    texts_.push_back(std::move(segment.text));
    chunks_.push_back(std::move(segment.cells));
    const CellSpan* cells = chunks_.back().data();
    const size_t count = chunks_.back().size();
    size_t start = 0;
    for (uint32_t end : segment.recordEnds) {
      if (pending.empty()) {
        records_.push_back({cells + start, static_cast<uint32_t>(end - start)});
      } else {
        // A record's cells lie together: its beginning in the segment before is joined to
        // the rest in a chunk of their own.
        pending.insert(pending.end(), cells + start, cells + end);
        chunks_.push_back(std::move(pending));
        pending = {};
        records_.push_back({chunks_.back().data(), static_cast<uint32_t>(chunks_.back().size())});
      }
      start = end;
    }
    pending.insert(pending.end(), cells + start, cells + count);
  }
  rowCount = static_cast<int32_t>(records_.size());
  // The first record's fields, or those a failure left of it.
  columnCount = static_cast<int32_t>(records_.empty() ? pending.size() : records_[0].count);
}

bool CsvTable::parseUtf8(CharacterReader reader) {
  const uint8_t* const begin = reader.data + reader.position;
  const uint8_t* end = reader.data + reader.size;
  const uint64_t size = reader.size - reader.position;
  const bool large = size >= kSideBySide;
  // The first quarter megabyte tells how dense the fields are, so the segments' cells are
  // seldom regrown; reserved room that is never used costs no memory.
  const size_t sample = size < (uint64_t{1} << 18) ? static_cast<size_t>(size) : size_t{1} << 18;
  size_t sampleFields = 0;
  for (size_t k = 0; k < sample; ++k) sampleFields += begin[k] == ',' || begin[k] == '\r';
  const double fieldsPerByte =
      sample == 0 ? 0 : static_cast<double>(sampleFields) / static_cast<double>(sample);

  // Segment boundaries at whole blocks from the text's start, so every segment's blocks
  // line up with one scan's. The text ends at its first NUL; each segment looks for one
  // and counts its quotes before it, side by side, before any is scanned.
  const size_t blocks = static_cast<size_t>((end - begin + 63) / 64);
  size_t count = size >= segmentedFrom ? kMaxSegments : 1;
  if (count > blocks) count = blocks == 0 ? 1 : blocks;
  std::vector<const uint8_t*> starts(count + 1);
  for (size_t s = 0; s <= count; ++s) starts[s] = begin + 64 * (blocks * s / count);
  starts[count] = end;
  std::vector<uint8_t> oddQuotes(count, 0);
  std::vector<const uint8_t*> nuls(count, nullptr);
  if (count == 1) {
    nuls[0] = static_cast<const uint8_t*>(std::memchr(begin, 0, static_cast<size_t>(size)));
  } else {
    runTasks(count, large ? count : 1, [&](size_t s) {
      uint64_t quotes = 0;
      for (const uint8_t* block = starts[s]; block < starts[s + 1]; block += 64) {
        const BlockMasks m = masksUpTo(block, end);
        // The padding of the last block reads as NULs; only one before the end counts.
        const int bit = m.nuls != 0 ? __builtin_ctzll(m.nuls) : 64;
        if (bit < 64 && block + bit < end) {
          nuls[s] = block + bit;
          quotes +=
              static_cast<uint64_t>(__builtin_popcountll(m.quotes & ((uint64_t{1} << bit) - 1)));
          break;
        }
        quotes += static_cast<uint64_t>(__builtin_popcountll(m.quotes));
      }
      oddQuotes[s] = static_cast<uint8_t>(quotes & 1);
    });
  }
  // Nothing from the first NUL on counts: the segments after it have no bytes.
  for (size_t s = 0; s < count; ++s) {
    if (nuls[s] == nullptr) continue;
    end = nuls[s];
    count = s + 1;
    starts[count] = end;
    break;
  }
  std::vector<Utf8Segment> segments;
  segments.reserve(count);
  bool inside = false;
  for (size_t s = 0; s < count; ++s) {
    segments.emplace_back(source_.data(), textBase_, starts[s], starts[s + 1], end, inside, s == 0,
                          lfRecords_);
    segments.back().reserve(fieldsPerByte);
    inside = inside != (oddQuotes[s] != 0);
  }

  // The text is validated in as many pieces as it has segments, side by side with them.
  std::vector<uint8_t> wellFormed(count, 1);
  std::vector<uint8_t> scanned(count, 1);
  runTasks(2 * count, large ? 2 * count : 1, [&](size_t task) {
    if (task >= count) {
      const size_t s = task - count;
      const uint8_t* from = s == 0 ? begin : utf8PieceStart(starts[s], end);
      wellFormed[s] = isWellFormedUtf8(from, utf8PieceStart(starts[s + 1], end)) ? 1 : 0;
    } else {
      scanned[task] = segments[task].scan() ? 1 : 0;
    }
  });
  for (uint8_t piece : wellFormed) {
    if (piece == 0) return false;  // text that is not UTF-8 has no cells at all
  }
  // Stored in order up to the first field that breaks the grammar, as one scan would.
  size_t last = 0;
  while (last + 1 < count && scanned[last] != 0) ++last;
  takeSegments(segments, last);
  return scanned[last] != 0;
}

}  // namespace korvane
