// The CSV grammar over UTF-8 bytes. The structure scan only looks for the ASCII bytes the
// grammar stops at, since no byte of a multi-byte sequence is ASCII. It reads 64 bytes at a
// time as bit masks: the quotes' running parity marks the quoted bytes, and the separators
// and CRs outside them end the fields. A field without a quote is a slice of the sheet's bytes
// as it stands; only a field with quotes is searched quote by quote, checked against the
// grammar and, when its text is not contiguous, gathered in text of its own.
//
// The text is scanned in segments, side by side once it is large. A first pass over each
// segment counts its quotes and, for either state at its start (inside quotes or not), its
// field ends and record ends. From these every segment knows whether it starts inside
// quotes and where its cells and records go in the table's arrays, which are allocated
// whole: a segment stores the fields that follow the field ends inside it (the first
// segment the text's first field too), reading on past its own end to finish the last of
// them, and the records that end inside it. The segment validates its own bytes as UTF-8
// a few kilobytes ahead of its scan, while they are in the cache.
//
// This is the one copy of the grammar of csv_grammar.h, and it stays a copy for speed: a
// UTF-8 sheet is read at well over a gigabyte a second this way, several times what the
// grammar one decoded character at a time gives, and every run reads the whole sheet
// first. Its rules are the same (a quote opens a section anywhere in a field, a closing
// quote is followed only by a quote or the field's end, CR ends a record only with its LF,
// the first NUL ends the text), and csv_differential_test.cc holds its tables and verdicts
// equal to the grammar's over every case, separator, encoding and boundary.

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "readers/csv/block_masks.h"
#include "readers/csv/csv_parse.h"
#include "readers/csv/utf8_validation.h"
#include "tasks/ranges.h"
#include "tasks/tasks.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace korvane {

namespace {

// The bits of a block from `from` on, for a block starting at `block`.
inline uint64_t bitsFrom(const uint8_t* from, const uint8_t* block) {
  if (from <= block) return ~uint64_t{0};
  const uint64_t k = static_cast<uint64_t>(from - block);
  return k >= 64 ? 0 : ~uint64_t{0} << k;
}

// The masks of the 64 bytes at `block`, in the wide form (`kWide`) or not, and the running
// parity of quotes.
#if defined(KORVANE_HAS_WIDE)
template <bool kLf, bool kWide>
inline BlockMasks masksAt(const uint8_t* block, uint8_t separator) {
  if constexpr (kWide) {
    return blockMasksWide<kLf>(block, separator);
  } else {
    return blockMasks<kLf>(block, separator);
  }
}
template <bool kWide>
inline uint64_t parityOf(uint64_t quotes) {
  if constexpr (kWide) {
    return prefixXorWide(quotes);
  } else {
    return prefixXor(quotes);
  }
}
#else
template <bool kLf, bool>
inline BlockMasks masksAt(const uint8_t* block, uint8_t separator) {
  return blockMasks<kLf>(block, separator);
}
template <bool>
inline uint64_t parityOf(uint64_t quotes) {
  return prefixXor(quotes);
}
#endif

// The masks of the 64 bytes at `block`, of which those from `end` on are not read.
template <bool kLf, bool kWide>
inline BlockMasks masksUpTo(const uint8_t* block, const uint8_t* end, uint8_t separator) {
  if (end - block >= 64) return masksAt<kLf, kWide>(block, separator);
  // The last bytes, padded with NULs, which the scan never stops at (no separator is NUL).
  uint8_t tail[64] = {};
  std::memcpy(tail, block, static_cast<size_t>(end - block));
  return masksAt<kLf, kWide>(tail, separator);
}

// The first quote in [p, to), or null. The stretches between the quotes of a field are
// short, too short to pay for a library call each.
inline const uint8_t* findQuote(const uint8_t* p, const uint8_t* to) {
#if defined(__x86_64__)
  const __m128i quote = _mm_set1_epi8('"');
  for (; to - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(v, quote));
    if (found != 0) return p + __builtin_ctz(static_cast<unsigned>(found));
  }
#endif
  for (; p < to; ++p) {
    if (*p == '"') return p;
  }
  return nullptr;
}

// Texts from this size on are scanned side by side, in segments of at least kMinSegment
// bytes, kSegmentsPerThread for each processor the process may use: a segment held up by
// other work on the machine then leaves the rest to the others. Smaller texts (only tests
// scan them in segments) are cut into kSmallSegments, whatever the machine.
constexpr uint64_t kSideBySide = uint64_t{1} << 20;
constexpr uint64_t kMinSegment = uint64_t{1} << 17;
constexpr size_t kSegmentsPerThread = 2;
constexpr size_t kSmallSegments = 8;
// A segment is validated in pieces of this many bytes, each just before it is scanned.
constexpr uint64_t kCheckPiece = uint64_t{1} << 13;

// What the first pass finds in a segment. Indexed by the segment's start state (0 outside
// quotes, 1 inside): its field ends and, among them, its record ends.
struct Tally {
  uint64_t stops[2] = {0, 0};
  uint64_t recordEnds[2] = {0, 0};
  bool oddQuotes = false;
  const uint8_t* nul = nullptr;  // its first NUL, where the text ends
};

#if defined(__x86_64__)
#define KORVANE_POPCNT __attribute__((target("popcnt")))
#else
#define KORVANE_POPCNT
#endif

// The tally of the blocks [from, to) of a text that ends at `end` and separates its fields
// by `separator`; `crBefore` when the byte before `from` is a CR. Inlined into a copy for
// processors with the wide masks, one for those that count bits in one instruction, and
// one for the others.
template <bool kLf, bool kWide>
__attribute__((always_inline)) inline Tally tallyOf(const uint8_t* from, const uint8_t* to,
                                                    const uint8_t* end, bool crBefore,
                                                    uint8_t separator) {
  Tally tally;
  uint64_t quotedSoFar = 0;
  uint64_t cr = crBefore ? 1 : 0;
  uint64_t stops = 0;
  uint64_t stopsQuoted = 0;
  uint64_t records = 0;
  uint64_t recordsQuoted = 0;
  for (const uint8_t* block = from; block < to; block += 64) {
    const BlockMasks m = masksUpTo<true, kWide>(block, end, separator);
    uint64_t valid = ~uint64_t{0};
    // The padding of the last block reads as NULs; only one before the end counts.
    const int nul = m.nuls != 0 ? __builtin_ctzll(m.nuls) : 64;
    if (nul < 64 && block + nul < end) {
      tally.nul = block + nul;
      valid = (uint64_t{1} << nul) - 1;
    }
    uint64_t ends = m.ends;
    uint64_t recordEnds = m.crs;
    if (kLf) {
      // An LF ends a record unless it finishes a CR LF, whose CR did.
      const uint64_t lfs = m.lfs & ~((m.crs << 1) | cr);
      cr = m.crs >> 63;
      ends |= lfs;
      recordEnds |= lfs;
    }
    ends &= valid;
    recordEnds &= valid;
    // The bytes inside quotes for a segment that starts outside them.
    const uint64_t quoted = parityOf<kWide>(m.quotes & valid) ^ quotedSoFar;
    quotedSoFar = static_cast<uint64_t>(static_cast<int64_t>(quoted) >> 63);
    stops += static_cast<uint64_t>(__builtin_popcountll(ends));
    stopsQuoted += static_cast<uint64_t>(__builtin_popcountll(ends & quoted));
    records += static_cast<uint64_t>(__builtin_popcountll(recordEnds));
    recordsQuoted += static_cast<uint64_t>(__builtin_popcountll(recordEnds & quoted));
    if (tally.nul != nullptr) break;
  }
  tally.stops[0] = stops - stopsQuoted;
  tally.stops[1] = stopsQuoted;
  tally.recordEnds[0] = records - recordsQuoted;
  tally.recordEnds[1] = recordsQuoted;
  tally.oddQuotes = quotedSoFar != 0;
  return tally;
}

#if defined(KORVANE_HAS_WIDE)
template <bool kLf>
KORVANE_WIDE __attribute__((flatten)) Tally tallyWide(const uint8_t* from, const uint8_t* to,
                                                      const uint8_t* end, bool crBefore,
                                                      uint8_t separator) {
  return tallyOf<kLf, true>(from, to, end, crBefore, separator);
}
#endif

template <bool kLf>
KORVANE_POPCNT Tally tallyCounting(const uint8_t* from, const uint8_t* to, const uint8_t* end,
                                   bool crBefore, uint8_t separator) {
  return tallyOf<kLf, false>(from, to, end, crBefore, separator);
}

template <bool kLf>
Tally tallyPlain(const uint8_t* from, const uint8_t* to, const uint8_t* end, bool crBefore,
                 uint8_t separator) {
  return tallyOf<kLf, false>(from, to, end, crBefore, separator);
}

Tally tally(const uint8_t* from, const uint8_t* to, const uint8_t* end, bool crBefore,
            bool lfRecords, uint8_t separator) {
#if defined(__x86_64__)
  static const bool counts = __builtin_cpu_supports("popcnt");
#else
  const bool counts = false;
#endif
#if defined(KORVANE_HAS_WIDE)
  if (hasWideMasks()) {
    return lfRecords ? tallyWide<true>(from, to, end, crBefore, separator)
                     : tallyWide<false>(from, to, end, crBefore, separator);
  }
#endif
  if (counts) {
    return lfRecords ? tallyCounting<true>(from, to, end, crBefore, separator)
                     : tallyCounting<false>(from, to, end, crBefore, separator);
  }
  return lfRecords ? tallyPlain<true>(from, to, end, crBefore, separator)
                   : tallyPlain<false>(from, to, end, crBefore, separator);
}

}  // namespace

uint64_t utf8SegmentedFrom = kSideBySide;

namespace {

using CellSpan = CsvTable::CellSpan;
using Record = CsvTable::Record;

struct Utf8Segment {
  // Set before the scan. The segment stores the fields after the field ends in [from,
  // limit) of the text [begin, end) (`first`: the text's first field too), and the records
  // that end there; `inside` when it starts inside quotes.
  const uint8_t* base;  // the sheet's bytes, where span offsets count from
  const uint8_t* begin;
  const uint8_t* from;
  const uint8_t* limit;
  const uint8_t* end;
  bool inside;
  bool first;
  bool lfRecords;
  uint8_t separator;     // the byte that separates the fields
  CellSpan* cells;       // the table's cells
  Record* records;       // the table's records
  char* gathered;        // the table's gathered text, a byte for each of the text's
  uint64_t textBase;     // the span offset of gathered[0]
  uint64_t cell;         // the index of the field that ends at the next field end
  uint64_t record;       // the index of the record that ends at the next record end
  uint64_t firstRecord;  // the index of the first record the segment stores
  // The cell the record being read starts at. Unknown for a later segment's first record:
  // that one is stored as starting at cell 0, so that its count is where it ends, and put
  // right once the segments before are done.
  uint64_t recordStart = 0;

  // Left by the scan.
  bool wellFormed = true;  // its bytes are UTF-8
  bool scanned = true;     // false at the first field that breaks the grammar

  // Validates and scans the segment.
  void run() {
    checked = from;
#if defined(KORVANE_HAS_WIDE)
    if (hasWideMasks()) {
      scanned = lfRecords ? scanWide<true>() : scanWide<false>();
    } else {
      scanned = lfRecords ? scanNarrow<true>() : scanNarrow<false>();
    }
#else
    scanned = lfRecords ? scanNarrow<true>() : scanNarrow<false>();
#endif
    while (checked < limit) checkPiece();
  }

 private:
  // Validates the next piece of the segment.
  void checkPiece() {
    const uint8_t* to =
        static_cast<uint64_t>(limit - checked) > kCheckPiece ? checked + kCheckPiece : limit;
    // Cut where no sequence continues, the pieces are each well-formed exactly when the
    // text is; the text's first byte starts a piece even so.
    const uint8_t* a = checked == begin ? begin : utf8PieceStart(checked, end);
    const uint8_t* b = utf8PieceStart(to, end);
    if (a < b && !isWellFormedUtf8(a, b)) wellFormed = false;
    checked = to;
  }
  // Stores the field [a, b) as the cell `cell`.
  bool storeField(const uint8_t* a, const uint8_t* b, bool quoted) {
    if (quoted) return storeQuoted(a, b);
    cells[cell] = {static_cast<uint32_t>(a - base), static_cast<uint32_t>(b - a)};
    return true;
  }
  bool storeQuoted(const uint8_t* fieldBegin, const uint8_t* fieldEnd);
  // The scan of a sheet whose records end with CR LF only, or (`kLf`) with LF too, inlined
  // into a copy for processors with the wide masks (`kWide`) and one for the others.
  template <bool kLf, bool kWide>
  __attribute__((always_inline)) bool scanAs();
#if defined(KORVANE_HAS_WIDE)
  template <bool kLf>
  KORVANE_WIDE __attribute__((flatten)) bool scanWide() {
    return scanAs<kLf, true>();
  }
#endif
  template <bool kLf>
  bool scanNarrow() {
    return scanAs<kLf, false>();
  }

  const uint8_t* checked = nullptr;  // validated up to here
  char* text = nullptr;              // where the next gathered cell goes, once there is one
};

// The segments' gathered text shares one buffer as large as the text: a segment's text
// starts where its first gathered field starts in the text and is never longer than the
// fields it is made of, so it stays behind the fields it has read and before the fields of
// the next segment.
__attribute__((noinline)) bool Utf8Segment::storeQuoted(const uint8_t* fieldBegin,
                                                        const uint8_t* fieldEnd) {
  // Text before the quote, then the quoted section to the field's end, in which "" is one
  // quote. The field is one slice while its pieces follow each other in the sheet.
  const uint8_t* sliceBegin = nullptr;
  const uint8_t* sliceEnd = nullptr;
  char* copy = nullptr;  // where the field's text is gathered, once it is not one slice
  auto add = [&](const uint8_t* a, const uint8_t* b) {
    if (a == b) return;
    if (copy == nullptr) {
      if (sliceBegin == nullptr || sliceEnd == a) {
        if (sliceBegin == nullptr) sliceBegin = a;
        sliceEnd = b;
        return;
      }
      if (text == nullptr) text = gathered + (fieldBegin - begin);
      copy = text;
      std::memcpy(text, sliceBegin, static_cast<size_t>(sliceEnd - sliceBegin));
      text += sliceEnd - sliceBegin;
    }
    std::memcpy(text, a, static_cast<size_t>(b - a));
    text += b - a;
  };
  const uint8_t* quote = findQuote(fieldBegin, fieldEnd);
  add(fieldBegin, quote);
  const uint8_t* p = quote + 1;
  for (;;) {
    const uint8_t* close = findQuote(p, fieldEnd);
    if (close == nullptr) return false;  // the quote is never closed
    if (close + 1 == fieldEnd) {
      add(p, close);
      break;
    }
    // After a closing quote only another quote (the pair stands for one) or the field's
    // end may follow.
    if (close[1] != '"') return false;
    add(p, close + 1);
    p = close + 2;
  }
  CellSpan span{0, 0};
  if (copy != nullptr) {
    span = {static_cast<uint32_t>(textBase + static_cast<uint64_t>(copy - gathered)),
            static_cast<uint32_t>(text - copy)};
  } else if (sliceBegin != nullptr) {
    span = {static_cast<uint32_t>(sliceBegin - base), static_cast<uint32_t>(sliceEnd - sliceBegin)};
  }
  cells[cell] = span;
  return true;
}

template <bool kLf, bool kWide>
inline bool Utf8Segment::scanAs() {
  // Until its first field end, a later segment is in a field an earlier one stores.
  const uint8_t* field = first ? from : nullptr;
  bool fieldQuoted = false;  // the field holds a quote in an earlier block
  uint64_t quotedSoFar = inside ? ~uint64_t{0} : 0;
  // An LF right after a CR belongs to the CR's record end, also across blocks and segments.
  uint64_t crBefore = kLf && from > base && from[-1] == '\r' ? 1 : 0;
  // The counts live in registers while the loop runs; every way out leaves them.
  const uint8_t sep = separator;
  CellSpan* const out = cells;
  uint64_t next = cell;
  uint64_t nextRecord = record;
  uint64_t start = recordStart;
  const auto leave = [&](bool result) {
    cell = next;
    record = nextRecord;
    recordStart = start;
    return result;
  };
  const auto endRecordHere = [&] {
    records[nextRecord++] = {static_cast<uint32_t>(start), static_cast<uint32_t>(next + 1 - start)};
    start = next + 1;
  };
  for (const uint8_t* block = from; block < end; block += 64) {
    if (block == checked && checked < limit) checkPiece();
    const BlockMasks m = masksUpTo<kLf, kWide>(block, end, sep);
    uint64_t ends = m.ends;
    if (kLf) {
      ends |= m.lfs & ~((m.crs << 1) | crBefore);
      crBefore = m.crs >> 63;
    }
    if ((m.quotes | quotedSoFar) != 0) {
      const uint64_t quoted = parityOf<kWide>(m.quotes) ^ quotedSoFar;
      quotedSoFar = static_cast<uint64_t>(static_cast<int64_t>(quoted) >> 63);
      ends &= ~quoted;
    }
    while (ends != 0) {
      const int bit = __builtin_ctzll(ends);
      ends &= ends - 1;
      const uint8_t* stop = block + bit;
      const bool cr = *stop == '\r';
      if (field != nullptr) {
        const uint64_t before = bitsFrom(field, block) & ((uint64_t{1} << bit) - 1);
        // CR ends a record only together with the LF after it; a lone CR is an error.
        if (cr && (end - stop < 2 || stop[1] != '\n')) return leave(false);
        if (fieldQuoted || (m.quotes & before) != 0) {
          cell = next;
          if (!storeQuoted(field, stop)) return leave(false);
        } else {
          out[next] = {static_cast<uint32_t>(field - base), static_cast<uint32_t>(stop - field)};
        }
      }
      // The field after this end, and the record it ends, belong to the next segment.
      if (stop >= limit) return leave(true);
      if (kLf ? *stop != sep : cr) endRecordHere();
      ++next;
      field = stop + (cr ? 2 : 1);
      fieldQuoted = false;
    }
    if (field != nullptr && (m.quotes & bitsFrom(field, block)) != 0) fieldQuoted = true;
  }
  if (field == nullptr) return leave(true);   // the text's last field started before the segment
  if (quotedSoFar != 0) return leave(false);  // the text ends inside quotes
  cell = next;
  if (!storeField(field, end, fieldQuoted)) return leave(false);
  endRecordHere();
  return leave(true);
}

// The segments of the text [begin, end): segment s is [starts[s], starts[s + 1]), cut at
// whole blocks from the text's start, so every segment's blocks line up with one scan's.
std::vector<const uint8_t*> cutSegments(const uint8_t* begin, const uint8_t* end, bool large) {
  const uint64_t size = static_cast<uint64_t>(end - begin);
  const size_t blocks = static_cast<size_t>((size + 63) / 64);
  size_t count = 1;
  if (size >= utf8SegmentedFrom) {
    count = kSmallSegments;
    if (large) {
      count = taskThreadCount() * kSegmentsPerThread;
      if (count < kSmallSegments) count = kSmallSegments;
      if (count > size / kMinSegment) count = static_cast<size_t>(size / kMinSegment);
    }
  }
  if (count > blocks) count = blocks == 0 ? 1 : blocks;
  std::vector<const uint8_t*> starts(count + 1);
  for (size_t s = 0; s < count; ++s) starts[s] = begin + 64 * partRange(blocks, count, s).begin;
  starts[count] = end;
  return starts;
}

// The first pass: the tally of every segment. Nothing from the first NUL on counts, so
// the segments after it are dropped and the text (starts.back()) ends there.
std::vector<Tally> tallySegments(std::vector<const uint8_t*>& starts, const uint8_t* base,
                                 const CsvSyntax& syntax, bool large) {
  size_t count = starts.size() - 1;
  const uint8_t* const end = starts[count];
  std::vector<Tally> tallies(count);
  runTasks(count, large ? count : 1, [&](size_t s) {
    const uint8_t* from = starts[s];
    tallies[s] = tally(from, starts[s + 1], end, from > base && from[-1] == '\r', syntax.lfRecords,
                       static_cast<uint8_t>(syntax.separator));
  });
  for (size_t s = 0; s < count; ++s) {
    if (tallies[s].nul == nullptr) continue;
    count = s + 1;
    starts.resize(count + 1);
    starts[count] = tallies[s].nul;
    tallies.resize(count);
    break;
  }
  return tallies;
}

// Where each segment's cells and records go, from the tallies: every field end starts a
// field, and the text's end ends the last record. The total of cells and of records.
struct Totals {
  uint64_t cells;
  uint64_t records;
};
Totals placeSegments(const std::vector<Tally>& tallies, std::vector<Utf8Segment>& segments) {
  uint64_t stops = 0;
  uint64_t recordEnds = 0;
  bool inside = false;
  for (size_t s = 0; s < tallies.size(); ++s) {
    Utf8Segment& segment = segments[s];
    segment.inside = inside;
    segment.cell = stops;
    segment.record = recordEnds;
    segment.firstRecord = recordEnds;
    stops += tallies[s].stops[inside];
    recordEnds += tallies[s].recordEnds[inside];
    inside = inside != tallies[s].oddQuotes;
  }
  return {stops + 1, recordEnds + 1};
}

// After the scans: puts right the records that start in an earlier segment, up to the
// first field that breaks the grammar (stored in order as one scan would), and counts the
// table's rows and columns; false when the text breaks the grammar.
bool countRecords(const std::vector<Utf8Segment>& segments, Record* records, uint64_t recordCount,
                  int32_t& rows, int32_t& columns) {
  size_t last = 0;
  while (last + 1 < segments.size() && segments[last].scanned) ++last;
  uint64_t recordStart = 0;
  for (size_t s = 0; s <= last; ++s) {
    const Utf8Segment& segment = segments[s];
    if (segment.record == segment.firstRecord) continue;
    Record& record = records[segment.firstRecord];
    const uint64_t recordEnd = record.count;
    record = {static_cast<uint32_t>(recordStart), static_cast<uint32_t>(recordEnd - recordStart)};
    recordStart = segment.recordStart;
  }
  const Utf8Segment& stopped = segments[last];
  rows = static_cast<int32_t>(stopped.scanned ? recordCount : stopped.record);
  // The first record's fields, or those a failure left of it.
  columns = static_cast<int32_t>(rows > 0 ? records[0].count : stopped.cell);
  return stopped.scanned;
}

}  // namespace

bool parseUtf8Masks(CsvTable& table, uint64_t position, const CsvSyntax& syntax) {
  const uint8_t* const base = table.bytes().data();
  const uint64_t size = table.bytes().size() - position;
  const uint8_t* const begin = base + position;
  const bool large = size >= kSideBySide;
  std::vector<const uint8_t*> starts = cutSegments(begin, begin + size, large);
  const std::vector<Tally> tallies = tallySegments(starts, base, syntax, large);
  const size_t count = tallies.size();
  // The text ends at the first NUL, or with the bytes.
  if (!tallies.empty() && tallies.back().nul != nullptr) {
    table.setNulOffset(static_cast<uint64_t>(tallies.back().nul - base));
  }

  std::vector<Utf8Segment> segments(count);
  const Totals totals = placeSegments(tallies, segments);
  std::unique_ptr<CellSpan[]> cells(new CellSpan[totals.cells]);
  std::unique_ptr<Record[]> records(new Record[totals.records]);
  // Both are filled whole (the gathered text seldom is: it is left to small pages).
  adviseLargePages(cells.get(), totals.cells * sizeof(CellSpan));
  adviseLargePages(records.get(), totals.records * sizeof(Record));
  std::unique_ptr<char[]> gathered(new char[size == 0 ? 1 : size]);
  for (size_t s = 0; s < count; ++s) {
    Utf8Segment& segment = segments[s];
    segment.base = base;
    segment.begin = begin;
    segment.from = starts[s];
    segment.limit = starts[s + 1];
    segment.end = starts[count];
    segment.first = s == 0;
    segment.lfRecords = syntax.lfRecords;
    segment.separator = static_cast<uint8_t>(syntax.separator);
    segment.cells = cells.get();
    segment.records = records.get();
    segment.gathered = gathered.get();
    segment.textBase = table.bytes().size();
  }
  runTasks(count, large ? count : 1, [&](size_t s) { segments[s].run(); });

  // Text that is not UTF-8 has no cells at all.
  for (const Utf8Segment& segment : segments) {
    if (!segment.wellFormed) return false;
  }
  int32_t rows = 0;
  int32_t columns = 0;
  const bool parsed = countRecords(segments, records.get(), totals.records, rows, columns);
  table.setCells(std::move(cells), std::move(records), std::move(gathered), rows, columns);
  return parsed;
}

}  // namespace korvane
