// The sheet grammar walked one character at a time with the place of every character in
// hand. The fast parsers know no lines or columns, and should not: counting them would
// slow every clean run for the sake of the rare report. So a report walks the text again
// here, by the same rules (a quote anywhere in a field opens a quoted section; after the
// closing quote only a quote, a comma, a line end or the end of the text may follow), and
// the first fault it meets is the one the parser stopped at, or one before it: the
// parser's UTF-8 form checks the whole text's encoding before its grammar.

#include "readers/csv/sheet_locator.h"

#include <algorithm>

#include "console/messages.h"

namespace korvane {

namespace {

constexpr uint32_t kQuote = '"';
constexpr uint32_t kComma = ',';
constexpr uint32_t kCr = '\r';
constexpr uint32_t kLf = '\n';

// One character read, with where it stands.
struct Character {
  uint32_t value = 0;
  uint64_t offset = 0;
  SheetPlace place;
};

// A reader that counts lines and columns as it goes.
class Cursor {
 public:
  explicit Cursor(CharacterReader text) : reader_(text) {}

  Character read() {
    Character c;
    c.offset = reader_.position;
    c.place = next_;
    c.value = readCodePoint(reader_);
    if (c.value == kLf) {
      ++next_.line;
      next_.column = 1;
    } else if (c.value != 0 && (c.value & InvalidCharacter) == 0) {
      ++next_.column;
    }
    return c;
  }
  // The place of the character about to be read.
  const SheetPlace& next() const { return next_; }
  uint64_t position() const { return reader_.position; }
  const CharacterReader& reader() const { return reader_; }

 private:
  CharacterReader reader_;
  SheetPlace next_;
};

bool fail(SheetFaultReport* report, SheetFault fault, const Character& at, const CellIndex& cell,
          const Cursor& cursor) {
  if (report == nullptr) return false;
  report->fault = fault;
  report->offset = at.offset;
  report->place = at.place;
  report->cell = cell;
  report->byteCount = 0;
  if (fault == SheetFault::IllFormed) {
    // The bytes the decoder took as one attempt at a character; a unit cut off by the end
    // of the data is not consumed, so it is what remains.
    const CharacterReader& r = cursor.reader();
    uint64_t end = cursor.position() > at.offset ? cursor.position() : r.size;
    end = std::min(end, at.offset + 4);
    for (uint64_t k = at.offset; k < end; ++k) report->bytes[report->byteCount++] = r.data[k];
  }
  return false;
}

// Walks the grammar, calling onField(cell, place) where every field starts (false from it
// stops the walk). True at the end of the text or when stopped; false at a fault, which
// goes into `report` when one is given.
template <class OnField>
bool walkSheet(CharacterReader text, bool lfRecords, OnField onField, SheetFaultReport* report) {
  Cursor cursor(text);
  CellIndex cell;
  // The first record's texts, kept for a report.
  auto keep = [&](uint32_t c) {
    if (report == nullptr || cell.row != 0) return;
    appendUtf8(report->header.back(), c);
  };
  auto endField = [&](bool endsRecord) {
    if (endsRecord) {
      ++cell.row;
      cell.column = 0;
    } else {
      ++cell.column;
    }
  };
  // A line end after a CR, at `cr`: a record's end, or a lone CR.
  auto afterCr = [&](const Character& cr) {
    const Character lf = cursor.read();
    if (lf.value != kLf) return fail(report, SheetFault::LoneCr, cr, cell, cursor);
    return true;
  };
  for (;;) {
    if (!onField(cell, cursor.next())) return true;
    if (report != nullptr && cell.row == 0) report->header.emplace_back();
    for (;;) {
      const Character c = cursor.read();
      if (c.value & InvalidCharacter) return fail(report, SheetFault::IllFormed, c, cell, cursor);
      if (c.value == 0) return true;
      if (c.value == kComma) {
        endField(false);
        break;
      }
      if (c.value == kCr) {
        if (!afterCr(c)) return false;
        endField(true);
        break;
      }
      if (c.value == kLf && lfRecords) {
        endField(true);
        break;
      }
      if (c.value != kQuote) {
        keep(c.value);
        continue;
      }
      const Character open = c;
      bool fieldEnded = false;
      while (!fieldEnded) {
        const Character q = cursor.read();
        if (q.value & InvalidCharacter) {
          return fail(report, SheetFault::IllFormed, q, cell, cursor);
        }
        if (q.value == 0) return fail(report, SheetFault::UnclosedQuote, open, cell, cursor);
        if (q.value != kQuote) {
          keep(q.value);
          continue;
        }
        const Character after = cursor.read();
        if (after.value & InvalidCharacter) {
          return fail(report, SheetFault::IllFormed, after, cell, cursor);
        }
        if (after.value == kQuote) {
          keep(kQuote);
          continue;
        }
        if (after.value == 0) return true;
        if (after.value == kComma) {
          endField(false);
        } else if (after.value == kCr) {
          if (!afterCr(after)) return false;
          endField(true);
        } else if (after.value == kLf && lfRecords) {
          endField(true);
        } else {
          return fail(report, SheetFault::TextAfterQuote, after, cell, cursor);
        }
        fieldEnded = true;
      }
      break;
    }
  }
}

}  // namespace

std::string cellReference(int32_t row, int32_t column) {
  // Bijective base 26: A is 1, Z is 26, AA is 27.
  std::string letters;
  for (int64_t n = static_cast<int64_t>(column) + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters + std::to_string(static_cast<int64_t>(row) + 1);
}

bool locateCells(CharacterReader text, bool lfRecords, const std::vector<CellIndex>& cells,
                 std::vector<SheetPlace>& places) {
  // One walk for all cells: they are visited in sheet order, whatever order they were
  // asked for in.
  std::vector<size_t> order(cells.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  auto before = [](const CellIndex& a, const CellIndex& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return before(cells[a], cells[b]); });
  places.assign(cells.size(), SheetPlace{});
  std::vector<bool> found(cells.size(), false);
  size_t next = 0;
  SheetPlace last;
  walkSheet(
      text, lfRecords,
      [&](const CellIndex& cell, const SheetPlace& place) {
        last = place;
        while (next < order.size() && before(cells[order[next]], cell)) ++next;  // not a field
        while (next < order.size() && !before(cell, cells[order[next]])) {
          places[order[next]] = place;
          found[order[next]] = true;
          ++next;
        }
        return next < order.size();
      },
      nullptr);
  bool all = true;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (found[k]) continue;
    places[k] = last;
    all = false;
  }
  return all;
}

SheetPlace placeOfOffset(CharacterReader text, uint64_t offset) {
  Cursor cursor(text);
  while (cursor.position() < offset && cursor.position() < text.size) {
    const uint64_t at = cursor.position();
    cursor.read();
    if (cursor.position() == at) break;  // a unit cut off by the end: nothing follows it
  }
  return cursor.next();
}

bool findSheetFault(CharacterReader text, bool lfRecords, SheetFaultReport& report) {
  report = SheetFaultReport{};
  return !walkSheet(
      text, lfRecords, [](const CellIndex&, const SheetPlace&) { return true; }, &report);
}

bool endsRecordsWithLf(CharacterReader text) {
  bool quoted = false;
  if (text.encoding == TextEncoding::Utf8) {
    // The bytes the question turns on are ASCII, which no multi-byte sequence holds.
    for (uint64_t k = text.position; k < text.size; ++k) {
      const uint8_t b = text.data[k];
      if (b == '"') quoted = !quoted;
      if (quoted) continue;
      if (b == '\r' || b == 0) return false;
      if (b == '\n') return true;
    }
    return false;
  }
  for (;;) {
    const uint32_t c = readCodePoint(text);
    if (c == 0 || (c & InvalidCharacter)) return false;
    if (c == kQuote) quoted = !quoted;
    if (quoted) continue;
    if (c == kCr) return false;
    if (c == kLf) return true;
  }
}

std::string messageText(int number, const std::vector<FormatArg>& args) {
  // Code page 65001 asks for no conversion: the line that holds this text converts it.
  return getMessage(number, args, japaneseMessages == 1, 65001);
}

std::string locatedLine(std::string_view file, const SheetPlace& place, std::string_view reason) {
  return getMessage(kMsgLocated, {argString(file), argUInt(place.line), argUInt(place.column),
                                  argString(reason)});
}

std::string withCell(std::string_view reason, const CellIndex& cell, std::string_view language) {
  return messageText(
      kMsgWithCell,
      {argString(reason), argString(cellReference(cell.row, cell.column)), argString(language)});
}

}  // namespace korvane
